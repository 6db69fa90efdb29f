#pragma once

#include "core/base/mode.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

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
    // Everything after the mode's marker ("~" for FT8, "+" for FT4) with
    // single spaces, jt9's marks included: what the table and the bridge
    // show.
    QString text;
    // The SNR the table shows, when it reads as a whole number. Of a line
    // that is no decode, the SNR, DT and DF texts and the text are its
    // parts, kept only for the table.
    std::optional<int> shownSnr;
    // The message alone, without jt9's trailing marks: what listeners that
    // read calls and grids from it are given.
    QString message;
    // "a1" to "a7" when an a-priori hypothesis helped the decode, else empty.
    QString aprioriMark;
    // jt9 marked the decode "?": an a-priori decode of low confidence.
    bool lowConfidence = false;
};

Q_DECLARE_METATYPE(Ft8Decode)

// A line of a jt9 run in the mode. It reads as a decode only with the
// marker jt9 prints in that mode, so a line of the other mode is no decode
// of this one and FT8 lines read as they always have. A line that
// does not read as a decode but has six parts or more ("time snr dt df ~
// message...") still fills the SNR, DT and DF texts and the text from its
// parts, unchecked, so the table can show it; a shorter one leaves the text
// empty.
Ft8Decode parseDecodeLine(const QString &raw, Mode mode = Mode::Ft8);

// Every line as its record, in order.
QList<Ft8Decode> parseDecodeLines(const QStringList &raw, Mode mode = Mode::Ft8);

// The message split from jt9's trailing marks ("?" and "a1" to "a7").
struct DecodeMarks
{
    QString message;
    QString aprioriMark;
    bool lowConfidence = false;
};
DecodeMarks splitDecodeMarks(const QString &text);

// The slot's records from all slices merged: one per message within 12 Hz
// (the strongest, then the best timed), sorted by audio frequency, and the
// lines that do not parse kept once at the end.
QList<Ft8Decode> mergeSlotDecodes(const QList<Ft8Decode> &slices);

// The line of each record, in order.
QStringList decodeLinesOf(const QList<Ft8Decode> &decodes);

// The records that read as decodes, in order.
QList<Ft8Decode> validDecodes(const QList<Ft8Decode> &decodes);

// The DT (s) of every record that reads as a decode.
QVector<double> decodeDts(const QList<Ft8Decode> &decodes);
