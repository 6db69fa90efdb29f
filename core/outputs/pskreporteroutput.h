#pragma once

#include "core/base/timings.h"
#include "core/outputs/pskreporterformat.h"
#include "core/outputs/psksettings.h"
#include "core/outputs/pskspots.h"
#include "core/decode/decodelines.h"
#include "core/base/repeatedfailure.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace PskReporter {

// The wait before the next send: the interval and up to the jitter on top,
// as far into the jitter as draw, a uniformly random 32-bit number, says.
int nextSendDelayMs(const Timings::PskReporter &timings, quint32 draw);

} // namespace PskReporter

// Sends reception reports to PSK Reporter from one UDP socket, whose source
// port stays the same for the object's life, since PSK Reporter tells
// reporters apart by it and by the observation domain.
class PskReporterOutput : public QObject
{
    Q_OBJECT

public:
    // A datagram never grows past this, so it is never fragmented.
    static constexpr int maxDatagramSize = 1400;

    explicit PskReporterOutput(const QString &software, QObject *parent = nullptr);
    // Sends what is pending.
    ~PskReporterOutput() override;

    // Starts spotting with these settings, or tells why it cannot. A running
    // output sends what it holds first.
    bool start(const PskReporterSettings &settings);
    // Sends what is pending and stops; nothing happens when stopped.
    void stop();
    bool isRunning() const;
    const PskReporterSettings &settings() const;

    // A finished slot's decodes, heard on this dial frequency in this mode;
    // slots of every channel come here, and one receiver record goes with
    // all their spots.
    void addSlot(qint64 slotStartMs, const QList<Ft8Decode> &decodes, double dialMhz, Mode mode);

    int spotsSent() const;
    // When the last spots went out (ms since the epoch), 0 before any.
    qint64 lastSentMs() const;
    int pendingSpots() const;
    quint16 sourcePort() const;

Q_SIGNALS:
    void activity(const QString &text);

private:
    enum class Sending { FullDatagrams, Everything };
    void scheduleSend();
    void send(Sending what);
    // How many of the first pending spots go into the next datagram.
    int spotsForNextDatagram(bool withTemplates) const;
    bool sendDatagram(int spots, bool withTemplates);
    void lookUpServer(Sending afterwards);
    void dropExpired();
    PskReporter::Receiver receiver() const;

    QString software;
    PskReporterSettings config;
    bool running = false;
    const quint32 observationDomain;
    quint32 sequence = 0;
    int datagramsSent = 0;
    qint64 lastTemplatesMs = 0;
    int sentSpots = 0;
    qint64 lastSendMs = 0;
    QList<PskReporter::Spot> pending;
    PskReporter::SpotRepeats repeats;
    QHostAddress server;
    int lookupId = -1;
    Sending afterLookup = Sending::FullDatagrams;
    // Each told once, until the name is found or a datagram goes again.
    RepeatedFailure lookupFailure;
    RepeatedFailure sendFailure;
    QUdpSocket socket;
    QTimer sendTimer;
};
