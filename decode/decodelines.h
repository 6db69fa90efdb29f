#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

// A jt9 decode line: time, SNR, DT, DF, "~" and the message.
const QRegularExpression &decodePattern();

// One decode line, parsed.
struct Ft8Decode
{
    bool valid = false;
    // The line as jt9 printed it, trimmed: the text that is delivered.
    QString line;
    // The message with its spacing collapsed, in upper case: two lines with
    // the same key are the same message.
    QString messageKey;
    int snr = -99;
    double dt = 0;
    int df = 0;
};

Ft8Decode parseDecodeLine(const QString &raw);

// The slot's lines from all slices merged: one line per message within 12 Hz
// (the strongest, then the best timed), sorted by audio frequency, and the
// lines that do not parse kept once at the end.
QStringList parseDecodeLines(const QStringList &raw);

// The lines that read as decodes, in order.
QList<Ft8Decode> validDecodes(const QStringList &lines);

// The DT (s) of every line that parses as a decode.
QVector<double> decodeDts(const QStringList &lines);
