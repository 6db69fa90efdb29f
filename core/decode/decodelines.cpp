#include "core/decode/decodelines.h"

#include <QRegularExpression>
#include <QSet>
#include <QtMath>

#include <algorithm>

namespace {

// The same signal seen by two neighbouring slices may be reported a few Hz
// apart.
constexpr int sameSignalHz = 12;

bool betterThan(const Ft8Decode &candidate, const Ft8Decode &kept)
{
    if (candidate.snr != kept.snr)
        return candidate.snr > kept.snr;
    return qAbs(kept.dt) > qAbs(candidate.dt);
}

void mergeDecode(QList<Ft8Decode> &decodes, const Ft8Decode &decode)
{
    for (Ft8Decode &kept : decodes) {
        if (kept.messageKey == decode.messageKey && qAbs(kept.df - decode.df) <= sameSignalHz) {
            if (betterThan(decode, kept))
                kept = decode;
            return;
        }
    }
    decodes.append(decode);
}

// A jt9 decode line: time, SNR, DT, DF, the mode's marker and the text.
QRegularExpression decodePatternFor(Mode mode)
{
    return QRegularExpression(
        QStringLiteral("^\\s*(\\d{6})\\s+([+-]?\\d+)\\s+([+-]?\\d+(?:\\.\\d+)?)\\s+([+-]?\\d+)\\s+%1\\s+(.+?)\\s*$")
            .arg(QRegularExpression::escape(Modes::lineMarker(mode))));
}

const QRegularExpression &decodePattern(Mode mode)
{
    static const QRegularExpression ft8 = decodePatternFor(Mode::Ft8);
    static const QRegularExpression ft4 = decodePatternFor(Mode::Ft4);
    return mode == Mode::Ft4 ? ft4 : ft8;
}

// The fields of a line that reads as a decode; false, leaving the record
// as it is, when it does not.
bool fillFromMatch(Ft8Decode &decode, const QRegularExpressionMatch &match)
{
    bool snrOk = false, dtOk = false, dfOk = false;
    const int snr = match.captured(2).toInt(&snrOk);
    const double dt = match.captured(3).toDouble(&dtOk);
    const int df = match.captured(4).toInt(&dfOk);
    const QString text = match.captured(5).simplified();
    if (!match.hasMatch() || !snrOk || !dtOk || !dfOk || text.isEmpty())
        return false;
    decode.valid = true;
    decode.snr = snr;
    decode.shownSnr = snr;
    decode.dt = dt;
    decode.df = df;
    decode.messageKey = text.toUpper();
    decode.time = match.captured(1);
    decode.snrText = match.captured(2);
    decode.dtText = match.captured(3);
    decode.dfText = match.captured(4);
    decode.text = text;
    const DecodeMarks marks = splitDecodeMarks(text);
    decode.message = marks.message;
    decode.aprioriMark = marks.aprioriMark;
    decode.lowConfidence = marks.lowConfidence;
    return true;
}

// The table's reading of a line that is not a decode: its whitespace
// parts taken as they are.
void fillFromParts(Ft8Decode &decode)
{
    const QStringList parts = decode.line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 6)
        return;
    decode.snrText = parts.at(1);
    decode.dtText = parts.at(2);
    decode.dfText = parts.at(3);
    decode.text = parts.mid(5).join(QLatin1Char(' '));
    bool isNumber = false;
    const int snr = decode.snrText.toInt(&isNumber);
    if (isNumber)
        decode.shownSnr = snr;
}

} // namespace

DecodeMarks splitDecodeMarks(const QString &text)
{
    static const QRegularExpression aprioriPattern(QStringLiteral("^a[1-7]$"));
    QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    DecodeMarks marks;
    // The marks follow the message; a message is never only marks.
    while (words.size() > 1) {
        const QString &last = words.last();
        if (last == QLatin1String("?") && !marks.lowConfidence)
            marks.lowConfidence = true;
        else if (aprioriPattern.match(last).hasMatch() && marks.aprioriMark.isEmpty())
            marks.aprioriMark = last;
        else
            break;
        words.removeLast();
    }
    marks.message = words.join(QLatin1Char(' '));
    return marks;
}

Ft8Decode parseDecodeLine(const QString &raw, Mode mode)
{
    Ft8Decode decode;
    decode.line = raw.trimmed();
    if (!fillFromMatch(decode, decodePattern(mode).match(decode.line)))
        fillFromParts(decode);
    return decode;
}

QList<Ft8Decode> parseDecodeLines(const QStringList &raw, Mode mode)
{
    QList<Ft8Decode> decodes;
    for (const QString &line : raw)
        decodes << parseDecodeLine(line, mode);
    return decodes;
}

QList<Ft8Decode> mergeSlotDecodes(const QList<Ft8Decode> &slices)
{
    QList<Ft8Decode> decodes;
    QList<Ft8Decode> others;
    QSet<QString> otherKeys;
    for (const Ft8Decode &decode : slices) {
        if (decode.valid) {
            mergeDecode(decodes, decode);
            continue;
        }
        const QString key = decode.line.simplified().toUpper();
        if (!key.isEmpty() && !otherKeys.contains(key)) {
            otherKeys.insert(key);
            others << decode;
        }
    }
    std::stable_sort(decodes.begin(), decodes.end(), [](const Ft8Decode &a, const Ft8Decode &b) {
        return a.df != b.df ? a.df < b.df : a.messageKey < b.messageKey;
    });
    return decodes + others;
}

QStringList decodeLinesOf(const QList<Ft8Decode> &decodes)
{
    QStringList lines;
    for (const Ft8Decode &decode : decodes)
        lines << decode.line;
    return lines;
}

QList<Ft8Decode> validDecodes(const QList<Ft8Decode> &decodes)
{
    QList<Ft8Decode> valid;
    for (const Ft8Decode &decode : decodes)
        if (decode.valid)
            valid << decode;
    return valid;
}

QVector<double> decodeDts(const QList<Ft8Decode> &decodes)
{
    QVector<double> dts;
    for (const Ft8Decode &decode : validDecodes(decodes))
        dts.append(decode.dt);
    return dts;
}
