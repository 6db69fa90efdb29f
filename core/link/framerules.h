#pragma once

#include <QByteArray>
#include <QString>

// Rules for the messages a receiver sends.
namespace FrameRules {

// Bytes before the audio of an SND frame.
constexpr int sndHeaderSize = 10;

// The largest frame and message a receiver may send: an SND frame is 1034
// bytes and its configuration messages reach tens of kB.
constexpr int largestMessageSize = 1 << 20;

// Flag bit of an SND frame whose audio is IMA ADPCM.
constexpr char compressedFlag = 0x10;

// A binary message is audio only when it begins with "SND".
bool isSnd(const QByteArray &message);

bool isCompressed(const QByteArray &sndFrame);

// Binary messages are logged for the first ten and every 50th after them.
bool logsBinaryMessage(qint64 messageNumber);

// The evidence report follows the first SND frame and every 20th.
bool writesEvidence(qint64 sndFrames);

// "SET keepalive" goes out at most once per 5 s.
bool keepaliveDue(qint64 nowMs, qint64 lastKeepaliveMs);

// The first 8 bytes up to the first zero byte, Latin-1, with less-than,
// greater-than and ampersand as HTML entities and a double quote as it is,
// its control characters shown as escapes.
QString asciiPreview(const QByteArray &message);

// Texts longer than 180 characters are cut and marked with "...".
QString shortenedText(const QString &text);

} // namespace FrameRules
