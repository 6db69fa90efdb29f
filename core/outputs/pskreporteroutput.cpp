#include "core/outputs/pskreporteroutput.h"

#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/outputs/hostaddress.h"

#include <QHostInfo>
#include <QRandomGenerator>

using namespace PskReporter;

namespace {

// Templates go in this many datagrams after a start, in case one is lost.
constexpr int datagramsWithTemplates = 3;

// PSK Reporter's convention: field and square in capitals, subsquare small.
QString normalLocator(const QString &grid)
{
    return grid.left(4).toUpper() + grid.mid(4).toLower();
}

} // namespace

int PskReporter::nextSendDelayMs(const Timings::PskReporter &timings, quint32 draw)
{
    return timings.sendIntervalMs + int((quint64(draw) * quint64(timings.sendJitterMs + 1)) >> 32);
}

PskReporterOutput::PskReporterOutput(const QString &software, QObject *parent)
    : QObject(parent),
      software(software),
      observationDomain(QRandomGenerator::global()->generate()),
      repeats(Timings::current().pskReporter.spotRepeatMs)
{
    sendTimer.setSingleShot(true);
    connect(&sendTimer, &QTimer::timeout, this, [this] {
        send(Sending::Everything);
        scheduleSend();
    });
}

PskReporterOutput::~PskReporterOutput()
{
    stop();
}

bool PskReporterOutput::start(const PskReporterSettings &settings)
{
    stop();
    if (!settings.enabled)
        return false;
    const QString problem = settings.problem();
    if (!problem.isEmpty()) {
        Q_EMIT activity(QStringLiteral("PSK Reporter spotting not started: %1").arg(problem));
        return false;
    }
    if (socket.state() != QAbstractSocket::BoundState && !socket.bind(QHostAddress(QHostAddress::Any), 0)) {
        Q_EMIT activity(QStringLiteral("PSK Reporter spotting not started: %1").arg(socket.errorString()));
        return false;
    }
    config = settings;
    running = true;
    datagramsSent = 0;
    lookupFailure.ended();
    sendFailure.ended();
    // An address needs no lookup; a name is looked up now, so that it is
    // known by the first send.
    server = QHostAddress(config.host());
    if (server.isNull())
        lookUpServer(Sending::FullDatagrams);
    scheduleSend();
    Q_EMIT activity(QStringLiteral("PSK Reporter spotting as %1 from %2 to %3:%4")
                        .arg(config.call.toUpper(), config.grid, config.host())
                        .arg(config.port()));
    return true;
}

void PskReporterOutput::stop()
{
    if (!running)
        return;
    send(Sending::Everything);
    if (!pending.isEmpty())
        Q_EMIT activity(QStringLiteral("PSK Reporter: %1 spots not sent: the server %2 was not reached")
                .arg(pending.size())
                .arg(config.host()));
    if (lookupId != -1)
        QHostInfo::abortHostLookup(lookupId);
    lookupId = -1;
    pending.clear();
    sendTimer.stop();
    running = false;
    Q_EMIT activity(QStringLiteral("PSK Reporter spotting stopped; %1 spots sent").arg(sentSpots));
}

bool PskReporterOutput::isRunning() const
{
    return running;
}

const PskReporterSettings &PskReporterOutput::settings() const
{
    return config;
}

void PskReporterOutput::addSlot(qint64 slotStartMs, const QList<Ft8Decode> &decodes, double dialMhz, Mode mode)
{
    if (!running)
        return;
    for (const Spot &spot : repeats.fresh(spotsOf(slotStartMs, decodes, dialMhz, mode)))
        pending << fitted(spot);
    dropExpired();
    send(Sending::FullDatagrams);
}

int PskReporterOutput::spotsSent() const
{
    return sentSpots;
}

qint64 PskReporterOutput::lastSentMs() const
{
    return lastSendMs;
}

int PskReporterOutput::pendingSpots() const
{
    return pending.size();
}

quint16 PskReporterOutput::sourcePort() const
{
    return socket.localPort();
}

void PskReporterOutput::scheduleSend()
{
    sendTimer.start(nextSendDelayMs(Timings::current().pskReporter, QRandomGenerator::global()->generate()));
}

void PskReporterOutput::send(Sending what)
{
    dropExpired();
    if (pending.isEmpty())
        return;
    if (server.isNull())
        return lookUpServer(what);
    for (;;) {
        const bool withTemplates = datagramsSent < datagramsWithTemplates
                                || Clock::nowMs() - lastTemplatesMs >= Timings::current().pskReporter.templateRepeatMs;
        const int spots = spotsForNextDatagram(withTemplates);
        const bool full = spots < pending.size();
        if (pending.isEmpty() || (what == Sending::FullDatagrams && !full))
            return;
        if (!sendDatagram(spots, withTemplates))
            return;
    }
}

int PskReporterOutput::spotsForNextDatagram(bool withTemplates) const
{
    QList<QByteArray> records;
    for (const Spot &spot : pending) {
        records << spotRecord(spot);
        if (datagramSize(withTemplates, receiver(), records) > maxDatagramSize)
            return qMax(1, records.size() - 1);
    }
    return records.size();
}

bool PskReporterOutput::sendDatagram(int spots, bool withTemplates)
{
    QList<QByteArray> records;
    for (int i = 0; i < spots; ++i)
        records << spotRecord(pending.at(i));
    const qint64 nowMs = Clock::nowMs();
    const Datagram head{quint32(nowMs / 1000), sequence, observationDomain, withTemplates};
    const QByteArray bytes = datagram(head, receiver(), records);
    if (socket.writeDatagram(bytes, server, config.port()) != bytes.size()) {
        if (sendFailure.begins())
            Q_EMIT activity(QStringLiteral("PSK Reporter: sending to %1 failed: %2; the spots are kept")
                    .arg(config.host(), socket.errorString()));
        return false;
    }
    sendFailure.ended();
    ++sequence;
    ++datagramsSent;
    if (withTemplates)
        lastTemplatesMs = nowMs;
    pending.erase(pending.begin(), pending.begin() + spots);
    sentSpots += spots;
    lastSendMs = nowMs;
    return true;
}

// The name is looked up on Qt's own thread, so a slow resolver never holds
// the window; the spots wait meanwhile.
void PskReporterOutput::lookUpServer(Sending afterwards)
{
    afterLookup = qMax(afterLookup, afterwards);
    if (lookupId != -1)
        return;
    lookupId = QHostInfo::lookupHost(config.host(), this, [this](const QHostInfo &info) {
        lookupId = -1;
        const QHostAddress found = preferredAddress(info);
        if (found.isNull()) {
            if (lookupFailure.begins())
                Q_EMIT activity(QStringLiteral("PSK Reporter: the server %1 was not found: %2; the spots are kept")
                        .arg(config.host(), info.errorString()));
            return;
        }
        lookupFailure.ended();
        server = found;
        const Sending what = afterLookup;
        afterLookup = Sending::FullDatagrams;
        send(what);
    });
}

void PskReporterOutput::dropExpired()
{
    const qint64 oldestMs = Clock::nowMs() - Timings::current().pskReporter.keepSpotsMs;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const Spot &spot) { return qint64(spot.startSeconds) * 1000 < oldestMs; }),
                  pending.end());
}

Receiver PskReporterOutput::receiver() const
{
    return fitted(Receiver{config.call.toUpper(), normalLocator(config.grid), software, config.antenna});
}
