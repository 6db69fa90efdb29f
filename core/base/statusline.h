#pragma once

#include <QDateTime>
#include <QString>

// The status bar text "Kiwi %1 | Bridge %2 | TDecodes %3".
QString statusLineText(bool sndVerified, int bridgeClientCount, qint64 sessionDecodes);

// With several channels: "Kiwi %1/%2 | Bridge %3 | TDecodes %4", the
// channels streaming of all, the decodes summed over them.
QString channelsStatusLineText(int streaming, int channels, int bridgeClientCount, qint64 sessionDecodes);

// The text the status bar font is fitted to.
QString statusReferenceText();

// The activity line: local time "HH:mm:ss", one space, the text unchanged.
QString activityLine(const QDateTime &localTime, const QString &text);
