#include "core/base/peertext.h"

namespace {

// Characters that reorder the text around them, so that what a window shows
// is not what was sent.
bool reordersText(char16_t unit)
{
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E)
           || (unit >= 0x2066 && unit <= 0x2069);
}

bool isUnsafe(QChar character)
{
    switch (character.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return reordersText(character.unicode());
    }
}

} // namespace

QString safePeerText(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        if (character.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe += character;
            safe += text.at(++i);
        } else if (character == QLatin1Char('\\')) {
            safe += QStringLiteral("\\\\");
        } else if (character.isSurrogate() || isUnsafe(character)) {
            safe += QStringLiteral("\\u")
                    + QStringLiteral("%1").arg(character.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            safe += character;
        }
    }
    return safe;
}

QString loggedSettingText(const QString &value)
{
    if (value.size() <= longestLoggedSetting)
        return safePeerText(value);
    int cut = longestLoggedSetting;
    // Never half a character: a pair of surrogates stays whole or goes.
    if (value.at(cut - 1).isHighSurrogate())
        --cut;
    return safePeerText(value.left(cut)) + QStringLiteral("\u2026 (%1 characters)").arg(value.size());
}
