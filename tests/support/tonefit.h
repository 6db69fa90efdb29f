#pragma once

#include <QVector>
#include <QtGlobal>

#include <functional>

// A sine of the given frequency, sampled at rate for the given time.
QVector<qint16> toneSamples(double frequency, double rate, double seconds, double amplitude = 10000);

// A streaming converter: appends the output for count input samples.
using Converter = std::function<void(const qint16 *input, int count, QVector<qint16> &out)>;

// The input through the converter in receiver frames of 2048 samples.
QVector<qint16> convertInFrames(const Converter &converter, const QVector<qint16> &input, int frame = 2048);

struct ToneFit
{
    double amplitude;
    double delayMs; // how much later than its input the tone comes out
    double rms; // of the whole output, whatever its frequency
};

// Fits a sine of the given frequency, timed by output sample n = n / 12000 s,
// to the output from 1 s on (past the filter's start).
ToneFit fitTone(const QVector<qint16> &out, double frequency);
