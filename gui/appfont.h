#pragma once

#include <QFont>
#include <QStringList>

// The families tried, in order, for the application font.
QStringList preferredFontFamilies();

// The application font: the first preferred family that is installed
// (compared without regard to case), else the system font's family; always
// 12 px, normal weight and style.
QFont chooseApplicationFont(const QFont &systemFont, const QStringList &installedFamilies);

// The largest point size, stepping down by 0.25 from the font's own size
// (9 when it has none), at which the reference text fits the width; the
// steps stop at 6.5 points.
qreal fittedPointSize(const QFont &font, const QString &reference, int availableWidth);

// The font families installed on this system.
QStringList installedFontFamilies();
