#include "core/link/framerules.h"

#include "core/base/peertext.h"

namespace FrameRules {

bool isSnd(const QByteArray &message)
{
    return message.startsWith("SND");
}

bool isCompressed(const QByteArray &sndFrame)
{
    return sndFrame.size() > 3 && (sndFrame.at(3) & compressedFlag);
}

bool logsBinaryMessage(qint64 messageNumber)
{
    return messageNumber <= 10 || messageNumber % 50 == 0;
}

bool writesEvidence(qint64 sndFrames)
{
    return sndFrames == 1 || (sndFrames > 0 && sndFrames % 20 == 0);
}

bool keepaliveDue(qint64 nowMs, qint64 lastKeepaliveMs)
{
    return nowMs - lastKeepaliveMs > 4999;
}

QString asciiPreview(const QByteArray &message)
{
    QByteArray head = message.left(8);
    const int zero = head.indexOf('\0');
    if (zero >= 0)
        head.truncate(zero);
    return safePeerText(QString::fromLatin1(head).toHtmlEscaped());
}

QString shortenedText(const QString &text)
{
    constexpr int longest = 180;
    return text.size() > longest ? text.left(longest) + QStringLiteral("...") : text;
}

} // namespace FrameRules
