#pragma once

#include "core/decode/decodelines.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// The audio, 16-bit little-endian samples at 12000 samples/s, as a WAV file
// at path; a file that cannot be written fails the test.
void writeWav(const QString &path, const QByteArray &audio);

// What /usr/bin/jt9 prints when run with the arguments in folder (where it
// keeps its plans and work files), every line read as a line of the mode;
// nothing when it does not end normally.
QList<Ft8Decode> realJt9Decodes(const QString &folder, const QStringList &arguments, Mode mode);

// The decodes' marks: their AP type ("a1" to "a7"), one per decode that
// has one.
QStringList aprioriMarks(const QList<Ft8Decode> &decodes);

// The messages of the decodes.
QSet<QString> decodedMessages(const QList<Ft8Decode> &decodes);
