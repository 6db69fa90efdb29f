#pragma once

#include <QString>

// Text a peer sent (a receiver's frames and messages, a bridge client's
// address, a datagram's fields), made fit for a log line, a window or a
// file. Every control character, line or paragraph separator, direction
// override and unpaired surrogate becomes "\u" and four hex digits, so that
// the text can neither begin a line of its own nor reach a terminal as an
// escape sequence, and a backslash becomes two, so that no text can pass
// for such an escape; all other characters stay as they are.
QString safePeerText(const QString &text);

// The longest text from the settings file a log line shows whole.
constexpr int longestLoggedSetting = 200;

// A text read from the settings file, for a log line: made safe as a peer's
// text is, since anyone who could write the file could forge a line or send
// the terminal an escape through it, and cut after longestLoggedSetting
// characters with its length told, as in "abc… (1048576 characters)", so
// that a huge value cannot flood the log.
QString loggedSettingText(const QString &value);
