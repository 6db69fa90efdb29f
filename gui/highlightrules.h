#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

// At most this many calls are highlighted.
constexpr int maxHighlightCalls = 10;

// The call an entry stands for: trimmed and upper-cased, 1 to 15 of A-Z,
// 0-9 and "/"; empty when the entry is no call.
std::optional<QString> highlightCall(const QString &entry);

// The stored list as loaded: valid calls in order, without repeats (compared
// without regard to case), the first ten only. Bad entries are dropped.
QStringList loadedHighlightCalls(const QStringList &stored);

// What the user typed in the highlight dialog, one call per line.
struct HighlightEntry
{
    QStringList calls;      // valid calls without repeats, in order
    QString badEntry;       // the first line that is no call, trimmed and upper-cased
};

HighlightEntry parseHighlightEntry(const QString &text);

// True when the message holds one of the calls as a whole call: not directly
// preceded or followed by a letter, digit or "/".
bool messageHasCall(const QString &message, const QStringList &calls);

// What shows a highlighted call wherever a decode is shown: black on yellow.
QColor highlightBackgroundColour();
QColor highlightTextColour();
