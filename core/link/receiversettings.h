#pragma once

#include "core/base/mode.h"

#include <QString>
#include <QStringList>
#include <QVector>

// One dial frequency of a mode offered in the band list.
struct BandPreset
{
    QString band;
    double mhz = 0;
    Mode mode = Mode::Ft8;

    // "20 m FT8 — 14.074000", "20 m FT4 — 14.080000"
    QString text() const;
};

// The presets in list order; the band list ends with one more item,
// "Custom frequency", that carries no frequency.
const QVector<BandPreset> &bandPresets(Mode mode = Mode::Ft8);
QString customFrequencyText();

// Frequencies typed or stored with six decimals must find their preset
// despite binary rounding.
bool frequenciesMatch(double a, double b);

// The band list index for a frequency: the first matching preset, else the
// "Custom frequency" item after the presets.
int bandListIndex(double mhz, Mode mode = Mode::Ft8);

// A receiver and dial frequency as the user applies them.
struct ReceiverSettings
{
    QString host;
    int port = 0;
    double frequencyMhz = 0;
};

// The outcome of checking the dialog's three fields: the message to show,
// or an empty message and the settings.
struct ReceiverSettingsCheck
{
    QString message;
    ReceiverSettings settings;
};

// Whether the text names a receiver as the link addresses it: a host name
// (letters, digits, "-" and "_" in dot-separated labels) or an IP address,
// an IPv6 one also in brackets. A URL or "host:port" is not one.
bool isReceiverHost(const QString &host);

// What the dialog says to a host field holding a URL or "host:port",
// before any probe is made: "Enter the receiver's host name; the port goes
// in Port".
QString receiverHostHint();

// What the dialog says to a frequency it cannot read: "Enter a valid
// frequency in MHz.", with a hint for a decimal comma that would otherwise
// give a valid frequency ("14,074": "... The decimal mark is a point:
// 14.074").
QString frequencyFieldText(const QString &mhz);

// Checks host, port and frequency in that order; only the first fault is
// reported. Surrounding white space is ignored in all three.
ReceiverSettingsCheck checkReceiverSettings(const QString &host, const QString &port,
                                            const QString &mhz);

// The removed receivers list once a receiver is applied again: every entry
// equal to key without regard to letter case is gone, the rest keep their
// order.
QStringList withoutReceiverKey(const QStringList &keys, const QString &key);
