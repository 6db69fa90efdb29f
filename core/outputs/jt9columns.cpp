#include "core/outputs/jt9columns.h"

#include <QRegularExpression>

QString messageColumns(const Ft8Decode &decode)
{
    if (!decode.valid)
        return {};
    // Time, SNR, DT and DF, the mode's marker, then up to two spaces.
    static const QRegularExpression start(QStringLiteral("^\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s+[~+] {0,2}"));
    const QRegularExpressionMatch match = start.match(decode.line);
    if (!match.hasMatch())
        return {};
    // The record's line is trimmed already, as WSJT-X trims it.
    return decode.line.mid(match.capturedEnd());
}
