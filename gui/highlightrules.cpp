#include "gui/highlightrules.h"

#include <QRegularExpression>

std::optional<QString> highlightCall(const QString &entry)
{
    const QRegularExpression callPattern(QStringLiteral("^[A-Z0-9/]{1,15}$"));
    const QString call = entry.trimmed().toUpper();
    if (!callPattern.match(call).hasMatch())
        return std::nullopt;
    return call;
}

QStringList loadedHighlightCalls(const QStringList &stored)
{
    QStringList calls;
    for (const QString &entry : stored) {
        const std::optional<QString> call = highlightCall(entry);
        if (call && !calls.contains(*call, Qt::CaseInsensitive))
            calls << *call;
        if (calls.size() == maxHighlightCalls)
            break;
    }
    return calls;
}

HighlightEntry parseHighlightEntry(const QString &text)
{
    const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    HighlightEntry result;
    for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString entry = line.trimmed().toUpper();
        if (entry.isEmpty())
            continue;
        const std::optional<QString> call = highlightCall(entry);
        if (!call) {
            result.badEntry = entry;
            break;
        }
        if (!result.calls.contains(*call, Qt::CaseInsensitive))
            result.calls << *call;
    }
    return result;
}

bool messageHasCall(const QString &message, const QStringList &calls)
{
    if (message.trimmed().isEmpty())
        return false;
    for (const QString &call : calls) {
        const QRegularExpression pattern(
            QStringLiteral("(^|[^A-Z0-9/])%1(?=$|[^A-Z0-9/])").arg(QRegularExpression::escape(call)),
            QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(message).hasMatch())
            return true;
    }
    return false;
}

QColor highlightBackgroundColour()
{
    return QColor(255, 255, 0);
}

QColor highlightTextColour()
{
    return QColor(0, 0, 0);
}
