#pragma once

#include <QDateTime>
#include <QString>

// The status bar text "Kiwi %1 | Bridge %2 | TDecodes %3".
QString statusLineText(bool sndVerified, int bridgeClientCount, qint64 sessionDecodes);

// The text the status bar font is fitted to.
QString statusReferenceText();

// The activity line: local time "HH:mm:ss", one space, the text unchanged.
QString activityLine(const QDateTime &localTime, const QString &text);
