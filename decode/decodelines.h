#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

// A jt9 decode line: time, SNR, DT, DF, "~" and the message.
const QRegularExpression &decodePattern();

// One decode line, parsed once; every consumer (table, bridge, UDP output,
// logs) reads its fields from here.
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
    // jt9's own six-digit time and the numbers as it printed them.
    QString time;
    QString snrText;
    QString dtText;
    QString dfText;
    // Everything after "~" with single spaces, jt9's marks included: what
    // the table and the bridge show.
    QString text;
    // The message alone, without jt9's trailing marks: what listeners that
    // read calls and grids from it are given.
    QString message;
    // "a1" to "a7" when an a-priori hypothesis helped the decode, else empty.
    QString aprioriMark;
    // jt9 marked the decode "?": an a-priori decode of low confidence.
    bool lowConfidence = false;
};

Ft8Decode parseDecodeLine(const QString &raw);

// The message split from jt9's trailing marks ("?" and "a1" to "a7").
struct DecodeMarks
{
    QString message;
    QString aprioriMark;
    bool lowConfidence = false;
};
DecodeMarks splitDecodeMarks(const QString &text);

// The slot's lines from all slices merged: one line per message within 12 Hz
// (the strongest, then the best timed), sorted by audio frequency, and the
// lines that do not parse kept once at the end.
QStringList parseDecodeLines(const QStringList &raw);

// The lines that read as decodes, in order.
QList<Ft8Decode> validDecodes(const QStringList &lines);

// The DT (s) of every line that parses as a decode.
QVector<double> decodeDts(const QStringList &lines);
