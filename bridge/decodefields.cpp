#include "bridge/decodefields.h"

#include "decode/decodelines.h"

#include <optional>

namespace {

// The texts of a decode line's fields; the numbers stay as jt9 printed them.
std::optional<RemoteDecode> decodeFields(const QString &line)
{
    const QRegularExpressionMatch match = decodePattern().match(line.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return RemoteDecode{match.captured(1), match.captured(2).trimmed(),
                        match.captured(3).trimmed(), match.captured(4).trimmed(),
                        match.captured(5).simplified()};
}

bool complete(const RemoteDecode &decode)
{
    return decode.time.size() == 6 && !decode.snr.isEmpty() && !decode.dt.isEmpty()
           && !decode.df.isEmpty() && !decode.message.isEmpty();
}

} // namespace

QList<RemoteDecode> bridgeDecodes(const QString &label, const QStringList &lines)
{
    QString slotTime = label.trimmed().remove(QLatin1Char(':'));
    QList<RemoteDecode> decodes;
    for (const QString &line : lines) {
        std::optional<RemoteDecode> decode = decodeFields(line);
        if (!decode)
            continue;
        if (slotTime.size() != 6)
            slotTime = decode->time;
        decode->time = slotTime;
        if (complete(*decode))
            decodes.append(*decode);
    }
    return decodes;
}

QString sentKey(const RemoteDecode &decode)
{
    return (decode.time + QLatin1Char('|') + decode.df + QLatin1Char('|') + decode.message)
        .toUpper();
}
