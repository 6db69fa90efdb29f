// jt9's output lines: parsed one by one, merged as a slot, and formed into
// the bridge's lines.
#include "bridge/decodefields.h"
#include "bridge/remoteline.h"
#include "decode/decodelines.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(fuzzBytes(data, size)).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        parseDecodeLine(line);
    const QStringList merged = parseDecodeLines(lines);
    validDecodes(merged);
    decodeDts(merged);
    for (const RemoteDecode &decode : bridgeDecodes(QStringLiteral("12:00:15"), merged))
        remoteLine(decode);
    return 0;
}
