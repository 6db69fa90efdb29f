#include "decode/decodelines.h"

#include <QSet>
#include <QtMath>

#include <algorithm>

namespace {

// The same signal seen by two neighbouring slices may be reported a few Hz
// apart.
constexpr int sameSignalHz = 12;

// A full tie returns false, so the record already kept stays. With equal SNR, a candidate at DT
// -0.1 beats a kept one at 0.3, since only the distance from 0 counts.
bool betterThan(const Ft8Decode &candidate, const Ft8Decode &kept)
{
    if (candidate.snr != kept.snr)
        return candidate.snr > kept.snr;
    return qAbs(kept.dt) > qAbs(candidate.dt);
}

void mergeDecode(QList<Ft8Decode> &decodes, const Ft8Decode &decode)
{
    for (Ft8Decode &kept : decodes) {
        // The distance is measured from the record kept now, and a replacement moves it. With 1000
        // Hz kept, 1012 merges and 1013 does not; once a stronger 1010 has replaced it, 1020
        // merges too.
        if (kept.messageKey == decode.messageKey && qAbs(kept.df - decode.df) <= sameSignalHz) {
            if (betterThan(decode, kept))
                kept = decode;
            return;
        }
    }
    decodes.append(decode);
}

} // namespace

// A jt9 decode line: time, SNR, DT, DF, "~" and the text.
const QRegularExpression &decodePattern()
{
    // Static, so the expression is built once and not for every line. The lazy text group leaves
    // trailing spaces to the end of the pattern.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{6})\\s+([+-]?\\d+)\\s+([+-]?\\d+(?:\\.\\d+)?)\\s+([+-]?\\d+)\\s+~\\s+(.+?)\\s*$"));
    return pattern;
}

Ft8Decode parseDecodeLine(const QString &raw)
{
    Ft8Decode decode;
    decode.line = raw.trimmed();
    const QRegularExpressionMatch match = decodePattern().match(decode.line);
    if (!match.hasMatch())
        return decode;
    bool snrOk = false, dtOk = false, dfOk = false;
    decode.snr = match.captured(2).toInt(&snrOk);
    decode.dt = match.captured(3).toDouble(&dtOk);
    decode.df = match.captured(4).toInt(&dfOk);
    const QString message = match.captured(5).simplified();
    decode.valid = snrOk && dtOk && dfOk && !message.isEmpty();
    if (decode.valid)
        decode.messageKey = message.toUpper();
    else
        decode.snr = -99;
    return decode;
}

QStringList parseDecodeLines(const QStringList &raw)
{
    QList<Ft8Decode> decodes;
    QStringList others;
    QSet<QString> otherKeys;
    for (const QString &line : raw) {
        const Ft8Decode decode = parseDecodeLine(line);
        if (decode.valid) {
            mergeDecode(decodes, decode);
            continue;
        }
        const QString key = line.simplified().toUpper();
        if (!key.isEmpty() && !otherKeys.contains(key)) {
            otherKeys.insert(key);
            others << line.trimmed();
        }
    }
    std::stable_sort(decodes.begin(), decodes.end(), [](const Ft8Decode &a, const Ft8Decode &b) {
        return a.df != b.df ? a.df < b.df : a.messageKey < b.messageKey;
    });
    QStringList lines;
    for (const Ft8Decode &decode : decodes)
        lines << decode.line;
    return lines + others;
}

QList<Ft8Decode> validDecodes(const QStringList &lines)
{
    QList<Ft8Decode> decodes;
    for (const QString &line : lines) {
        const Ft8Decode decode = parseDecodeLine(line);
        if (decode.valid)
            decodes << decode;
    }
    return decodes;
}

QVector<double> decodeDts(const QStringList &lines)
{
    QVector<double> dts;
    for (const Ft8Decode &decode : validDecodes(lines))
        dts.append(decode.dt);
    return dts;
}
