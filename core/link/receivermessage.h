#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The name=value pairs of a receiver's "MSG " frame, values URL-decoded; a
// name without "=" maps to an empty value. Any other frame gives no pairs.
// Names and values are safe peer text (app/peertext.h), fit for any log
// line, window or file.
QMap<QString, QString> parseReceiverMessage(const QByteArray &frame);

// The receiver's true audio rate as its messages report it. "sample_rate"
// is the rate its ADC clock really gives; "audio_rate" is only the nominal
// one, so it counts only until a "sample_rate" has arrived.
class ReceiverRate
{
public:
    static constexpr double nominal = 12000.0;

    double samplesPerSecond() const { return rate; }
    bool reportedExactly() const { return fromSampleRate; }

    // Takes the rate from one message's pairs; true when the rate changed.
    // Values that are no plausible audio rate are ignored.
    bool take(const QMap<QString, QString> &pairs);

private:
    double rate = nominal;
    bool fromSampleRate = false;
};
