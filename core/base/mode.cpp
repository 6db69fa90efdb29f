#include "core/base/mode.h"

namespace Modes {

QString name(Mode mode)
{
    return mode == Mode::Ft4 ? QStringLiteral("FT4") : QStringLiteral("FT8");
}

std::optional<Mode> fromName(const QString &text)
{
    for (const Mode mode : {Mode::Ft8, Mode::Ft4})
        if (text.trimmed().compare(name(mode), Qt::CaseInsensitive) == 0)
            return mode;
    return std::nullopt;
}

qint64 slotLengthMs(Mode mode)
{
    return mode == Mode::Ft4 ? 7500 : 15000;
}

int slotSampleCount(Mode mode)
{
    return int(slotLengthMs(mode) * 12);
}

QChar lineMarker(Mode mode)
{
    return mode == Mode::Ft4 ? QLatin1Char('+') : QLatin1Char('~');
}

QString jt9Option(Mode mode)
{
    return mode == Mode::Ft4 ? QStringLiteral("--ft4") : QStringLiteral("--ft8");
}

} // namespace Modes
