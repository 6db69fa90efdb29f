#include "core/engine/receiverchannel_p.h"

#include "core/base/timings.h"
#include "core/engine/receiverseats.h"
#include "core/link/refusal.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// A receiver's status page is a few hundred bytes; anything far longer is
// not one, and is not read into memory.
constexpr qint64 maxStatusBytes = 64 * 1024;

// The status page in one line for the activity log.
QString statusLine(const ReceiverStatus &status)
{
    QString line = receiverFactsText(status);
    return line.replace(QLatin1Char('\n'), QStringLiteral(", "));
}

} // namespace

void ReceiverChannelPrivate::fetchReceiverStatus()
{
    if (!isProbing || socket || statusReply)
        return;
    if (!statusNetwork)
        statusNetwork = new QNetworkAccessManager(q);
    const QUrl url(QStringLiteral("http://%1:%2/status").arg(linkHostName, QString::number(linkPortNumber)),
                   QUrl::TolerantMode);
    QNetworkRequest request(url);
    // Redirects are followed by hand: only those the receiver rule allows.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = statusNetwork->get(request);
    statusReply = reply;
    // The limit is for the whole answer: one on silence alone would let a
    // server that drips its bytes hold the attempt for hours.
    QTimer::singleShot(Timings::current().link.statusTimeoutMs, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::readyRead, q, [reply] {
        if (reply->bytesAvailable() > maxStatusBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply] { onStatusAnswer(reply); });
    tell(QStringLiteral("Kiwi receiver status requested: %1").arg(url.toString()));
}

void ReceiverChannelPrivate::onStatusAnswer(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != statusReply)
        return;
    statusReply = nullptr;
    const bool answered =
        reply->error() != QNetworkReply::OperationCanceledError && reply->error() != QNetworkReply::TimeoutError;
    const int httpCode = answered ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    const ReceiverStatus status =
        httpCode == 200 ? parseReceiverStatus(reply->read(maxStatusBytes)) : ReceiverStatus();
    if (status.present)
        takeReceiverStatus(status);
    const ReceiverAddress from{linkHostName, linkPortNumber};
    const StatusVerdict verdict = judgeStatusAnswer(from, config.port, statusRedirects, httpCode,
                                                    QString::fromLatin1(reply->rawHeader("Location")), status);
    switch (verdict.kind) {
    case StatusVerdict::Follow:
        ++statusRedirects;
        tell(QStringLiteral("Kiwi receiver status at %1:%2 redirected (HTTP %3) to %4:%5; following.")
                 .arg(from.host, QString::number(from.port), QString::number(httpCode), verdict.target.host,
                      QString::number(verdict.target.port)));
        linkHostName = verdict.target.host;
        linkPortNumber = verdict.target.port;
        fetchReceiverStatus();
        return;
    case StatusVerdict::Stop:
        endRefusedAttempt(verdict.text, statusStopCause(status));
        return;
    case StatusVerdict::Probe:
        if (status.present)
            tell(QStringLiteral("Kiwi receiver status: %1.").arg(statusLine(status)));
        else
            tell(QStringLiteral("No Kiwi receiver status from %1:%2 (%3); probing its endpoints.")
                     .arg(from.host, QString::number(from.port),
                          httpCode ? QStringLiteral("HTTP %1").arg(httpCode) : reply->errorString()));
        if (!frequencyTunable(status) || !seatFree(status))
            return;
        probeNextEndpoint();
        return;
    }
}

// A frequency the receiver cannot tune ends the attempt with the reason;
// trying again would not help until the user picks another.
bool ReceiverChannelPrivate::frequencyTunable(const ReceiverStatus &status)
{
    const QString text = tuningRangeText(config.frequencyMhz, status.present ? status.bands : std::nullopt);
    if (text.isEmpty())
        return true;
    endAttempt(text);
    return false;
}

bool ReceiverChannelPrivate::seatFree(const ReceiverStatus &status)
{
    if (!services.seats)
        return true;
    if (ReceiverSeats::mayOpen(status, services.seats->heldByOthers(config.receiverKey(), q)))
        return true;
    // The channel was asked to connect and only waits its turn: it tries
    // again as a full receiver is tried, whether or not reconnection is on.
    const QString text = ReceiverSeats::waitingText(status);
    Q_EMIT q->waiting(text);
    endAttempt(text);
    retryLater(LinkEnd::of(Refusal::Full));
    return false;
}

void ReceiverChannelPrivate::dropStatusRequest()
{
    QNetworkReply *reply = std::exchange(statusReply, nullptr);
    if (!reply)
        return;
    QObject::disconnect(reply, nullptr, q, nullptr);
    reply->abort();
    reply->deleteLater();
}

void ReceiverChannelPrivate::takeReceiverStatus(const ReceiverStatus &status)
{
    receiverStatus = status;
    Q_EMIT q->receiverStatusChanged(status);
}
