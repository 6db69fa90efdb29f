// One MSG frame of a receiver: its pairs, the rate they may set, the
// refusal they may carry, and the log preview.
#include "core/base/peertext.h"
#include "fuzzinput.h"
#include "core/link/framerules.h"
#include "core/link/receivermessage.h"
#include "core/link/refusal.h"
#include "core/link/statusanswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame = fuzzBytes(data, size);
    const QMap<QString, QString> pairs = parseReceiverMessage(frame);
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        if (!isSafePeerText(it.key()) || !isSafePeerText(it.value()))
            __builtin_trap();
    }
    for (const bool admitted : {false, true}) {
        const Refusal reason = readRefusal(pairs, admitted);
        if (reason != Refusal::None)
            refusalText(reason, pairs);
    }
    namedReceiver(pairs.value(QStringLiteral("redirect")), 8073);
    ReceiverRate rate;
    rate.take(pairs);
    if (!(rate.samplesPerSecond() >= 4000.0 && rate.samplesPerSecond() <= 96000.0))
        __builtin_trap();
    const QString preview = FrameRules::asciiPreview(frame);
    if (!isSafePeerText(preview))
        __builtin_trap();
    safePeerText(QString::fromUtf8(frame));
    return 0;
}
