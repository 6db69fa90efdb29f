// A receiver's answer to "GET /status", and the redirect it may answer with
// instead: the first line of the input is the Location, the rest the page.
#include "core/base/peertext.h"
#include "fuzzinput.h"
#include "core/link/receiverstatus.h"
#include "core/link/statusanswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    const int lineEnd = input.indexOf('\n');
    const QString location = QString::fromUtf8(input.left(lineEnd < 0 ? 0 : lineEnd));
    const ReceiverStatus status = parseReceiverStatus(input.mid(lineEnd + 1));
    for (const QString &line : receiverFactsText(status).split(QLatin1Char('\n')))
        if (!isSafePeerText(line))
            __builtin_trap();
    receiverStatusLines(status.name, status.grid);
    statusStopText(status);
    const ReceiverAddress from{QStringLiteral("21abc.proxy.kiwisdr.com"), 8073};
    for (const int code : {200, 307, 404})
        judgeStatusAnswer(from, 8073, 0, code, location, status);
    followRedirect(from, location, 8073, 1);
    return 0;
}
