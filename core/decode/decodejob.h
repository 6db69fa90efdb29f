#pragma once

#include "core/decode/jt9rules.h"

#include "core/base/timings.h"
#include "core/decode/slot.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Everything a run of jt9 needs from the process, read on the GUI thread when
// a slot is queued: the pool threads never read the process environment or
// the timings, which the GUI thread may be changing at the same moment.
struct Jt9Setup
{
    // TORV_JT9_PATH, cleaned.
    QString program;
    QProcessEnvironment environment;
    // Where the FFT plans jt9 works out on its first run are kept, so that
    // later runs in fresh work folders do not plan them again.
    QString wisdomCachePath;
    Timings::Jt9Limits limits;

    static Jt9Setup fromProcess();
};

// What a decode slice could not write, each as "file: reason"; empty when
// the write worked or was not needed.
struct SliceWriteFailures
{
    QString slotAudio;
    QString plans;
};

// One jt9 run over one slice of one slot's audio (the whole slot, or for an
// early decode its first part).
struct SliceJob
{
    qint64 slotStartMs = 0;
    int slice = 0;
    Mode mode = Mode::Ft8;
    int depth = 2;
    bool early = false;
    // The listener's call for jt9's a-priori decoding; blank for none.
    QString myCall;
    // Where the slice's work folder is made.
    QString captureDir;
    // 16-bit little-endian samples at 12000 samples/s.
    QByteArray audio;
};

// Writes the audio as a WAV file in the job's own work folder, runs jt9 over
// the slice's range and removes the folder again. Every failure gives an
// empty list; writes that failed are told in failures when it is given.
QStringList decodeSlice(const Jt9Setup &decoder, const SliceJob &job, SliceWriteFailures *failures = nullptr);

// One jt9 run on the WAV file; the decode lines it printed, or nothing when it
// could not run, timed out, crashed or failed.
// cleanExit, when given, tells whether jt9 ended normally with code 0.
QStringList runJt9(const Jt9Setup &decoder, const Jt9Run &run, const QString &workDir, bool *cleanExit = nullptr);

// jt9's environment: the given one with the decoder's folder first on PATH
// and the home and application data folders inside the work folder.
QProcessEnvironment jt9Environment(QProcessEnvironment environment, const QString &decoderFolder,
                                   const QString &workDir, QChar pathListSeparator);

// The trimmed lines of jt9's output that carry a decode marker, "~" or "+".
QStringList decodeOutputLines(const QByteArray &output);
