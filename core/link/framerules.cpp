#include "core/link/framerules.h"

#include "core/base/peertext.h"

namespace {

// Less-than, greater-than and ampersand as HTML entities. A double quote
// stays as it came: it can neither start markup nor an entity, and a dump
// that shows "&quot;" for it misleads whoever reads the frame.
QString withMarkupEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        if (character == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (character == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else if (character == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else
            escaped += character;
    }
    return escaped;
}

} // namespace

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
    return safePeerText(withMarkupEscaped(QString::fromLatin1(head)));
}

QString shortenedText(const QString &text)
{
    constexpr int longest = 180;
    return text.size() > longest ? text.left(longest) + QStringLiteral("...") : text;
}

} // namespace FrameRules
