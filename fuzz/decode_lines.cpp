// jt9's output lines: parsed one by one, merged as a slot, and formed into
// the bridge's lines, the WSJT-X decodes and the decode log's lines.
#include "core/outputs/decodefields.h"
#include "core/outputs/decodelog.h"
#include "core/outputs/remoteline.h"
#include "core/outputs/wsjtxmessage.h"
#include "core/decode/decodelines.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(fuzzBytes(data, size)).split(QLatin1Char('\n'));
    const QList<Ft8Decode> merged = mergeSlotDecodes(parseDecodeLines(lines));
    decodeLinesOf(merged);
    decodeDts(merged);
    for (const Ft8Decode &decode : validDecodes(merged)) {
        if (const auto wsjtx = Wsjtx::decodeOf(1797588915000, decode, Mode::Ft8, true))
            Wsjtx::decodeMessage(Wsjtx::initialSchema, QStringLiteral("TORV Farlisten"), *wsjtx);
        decodeLogLine(1797588915000, 14.074, Mode::Ft4, decode);
    }
    for (const RemoteDecode &decode : bridgeDecodes(QStringLiteral("12:00:15"), merged))
        remoteLine(decode);
    return 0;
}
