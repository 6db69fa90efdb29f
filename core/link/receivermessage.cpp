#include "core/link/receivermessage.h"

#include "core/base/peertext.h"

#include <QList>
#include <cmath>

namespace {

const QByteArray messageTag = QByteArrayLiteral("MSG ");

// Receivers run at 12000 or 20250 samples/s; a figure far from any audio
// rate is a damaged message, and would make the resampler useless.
bool plausibleRate(double rate)
{
    return std::isfinite(rate) && rate >= 4000.0 && rate <= 96000.0;
}

} // namespace

QMap<QString, QString> parseReceiverMessage(const QByteArray &frame)
{
    QMap<QString, QString> pairs;
    if (!frame.startsWith(messageTag))
        return pairs;
    QByteArray body = frame.mid(messageTag.size());
    while (body.endsWith('\0'))
        body.chop(1);
    const QList<QByteArray> fields = body.split(' ');
    for (const QByteArray &field : fields) {
        if (field.isEmpty())
            continue;
        const int equals = field.indexOf('=');
        const QByteArray name = equals < 0 ? field : field.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : field.mid(equals + 1);
        pairs.insert(safePeerText(QString::fromLatin1(name)),
                     safePeerText(QString::fromUtf8(QByteArray::fromPercentEncoding(value))));
    }
    return pairs;
}

bool ReceiverRate::take(const QMap<QString, QString> &pairs)
{
    const bool exact = pairs.contains(QStringLiteral("sample_rate"));
    if (!exact && (fromSampleRate || !pairs.contains(QStringLiteral("audio_rate"))))
        return false;
    bool ok = false;
    const double reported =
        pairs.value(exact ? QStringLiteral("sample_rate") : QStringLiteral("audio_rate")).toDouble(&ok);
    if (!ok || !plausibleRate(reported))
        return false;
    fromSampleRate = fromSampleRate || exact;
    const bool changed = reported != rate;
    rate = reported;
    return changed;
}
