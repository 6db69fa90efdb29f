#include "gui/appfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>

QStringList preferredFontFamilies()
{
    return {QStringLiteral("Segoe UI Variable Small"), QStringLiteral("Segoe UI Variable"),
            QStringLiteral("Segoe UI")};
}

QFont chooseApplicationFont(const QFont &systemFont, const QStringList &installedFamilies)
{
    QFont font = systemFont;
    for (const QString &family : preferredFontFamilies()) {
        if (installedFamilies.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

qreal fittedPointSize(const QFont &font, const QString &reference, int availableWidth)
{
    qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    QFont probe = font;
    while (size > 6.5) {
        probe.setPointSizeF(size);
        if (QFontMetricsF(probe).horizontalAdvance(reference) <= availableWidth)
            break;
        size -= 0.25;
    }
    return size;
}

QStringList installedFontFamilies()
{
    // Qt 6 made the font database's functions static and its instance deprecated.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QFontDatabase::families();
#else
    return QFontDatabase().families();
#endif
}
