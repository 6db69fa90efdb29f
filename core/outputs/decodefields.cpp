#include "core/outputs/decodefields.h"

namespace {

bool complete(const RemoteDecode &decode)
{
    return decode.time.size() == 6 && !decode.snr.isEmpty() && !decode.dt.isEmpty()
           && !decode.df.isEmpty() && !decode.message.isEmpty();
}

} // namespace

QList<RemoteDecode> bridgeDecodes(const QString &label, const QList<Ft8Decode> &decodes)
{
    QString slotTime = label.trimmed().remove(QLatin1Char(':'));
    QList<RemoteDecode> remote;
    for (const Ft8Decode &decode : decodes) {
        if (!decode.valid)
            continue;
        if (slotTime.size() != 6)
            slotTime = decode.time;
        const RemoteDecode fields{slotTime, decode.snrText, decode.dtText, decode.dfText, decode.text};
        if (complete(fields))
            remote.append(fields);
    }
    return remote;
}

QString sentKey(const RemoteDecode &decode)
{
    return (decode.time + QLatin1Char('|') + decode.message.simplified()).toUpper();
}
