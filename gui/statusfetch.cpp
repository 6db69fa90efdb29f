#include "gui/mainwindow.h"
#include "core/base/timings.h"
#include "core/link/statusanswer.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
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

void MainWindow::fetchReceiverStatus()
{
    if (!probing || kiwiSocket || statusReply)
        return;
    if (!statusNetwork)
        statusNetwork = new QNetworkAccessManager(this);
    const QUrl url(QStringLiteral("http://%1:%2/status").arg(linkHost, QString::number(linkPort)),
                   QUrl::TolerantMode);
    QNetworkRequest request(url);
    // Redirects are followed by hand: only those the receiver rule allows.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = statusNetwork->get(request);
    statusReply = reply;
    // The limit is for the whole answer: one on silence alone would let a
    // server that drips its bytes hold the attempt for hours.
    QTimer::singleShot(Timings::current().link.statusTimeoutMs, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::readyRead, this, [reply] {
        if (reply->bytesAvailable() > maxStatusBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onStatusAnswer(reply); });
    logActivity(QStringLiteral("Kiwi receiver status requested: %1").arg(url.toString()));
}

void MainWindow::onStatusAnswer(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != statusReply)
        return;
    statusReply = nullptr;
    const bool answered = reply->error() != QNetworkReply::OperationCanceledError
                          && reply->error() != QNetworkReply::TimeoutError;
    const int httpCode = answered ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    const ReceiverStatus status =
        httpCode == 200 ? parseReceiverStatus(reply->read(maxStatusBytes)) : ReceiverStatus();
    if (status.present)
        takeReceiverStatus(status);
    const ReceiverAddress from{linkHost, linkPort};
    const StatusVerdict verdict =
        judgeStatusAnswer(from, kiwiPort, statusRedirects, httpCode,
                          QString::fromLatin1(reply->rawHeader("Location")), status);
    switch (verdict.kind) {
    case StatusVerdict::Follow:
        ++statusRedirects;
        logActivity(QStringLiteral("Kiwi receiver status at %1:%2 redirected (HTTP %3) to %4:%5; following.")
                        .arg(from.host, QString::number(from.port), QString::number(httpCode),
                             verdict.target.host, QString::number(verdict.target.port)));
        linkHost = verdict.target.host;
        linkPort = verdict.target.port;
        fetchReceiverStatus();
        return;
    case StatusVerdict::Stop:
        endRefusedAttempt(verdict.text, statusStopCause(status));
        return;
    case StatusVerdict::Probe:
        if (status.present)
            logActivity(QStringLiteral("Kiwi receiver status: %1.").arg(statusLine(status)));
        else
            logActivity(QStringLiteral("No Kiwi receiver status from %1:%2 (%3); probing its endpoints.")
                            .arg(from.host, QString::number(from.port),
                                 httpCode ? QStringLiteral("HTTP %1").arg(httpCode) : reply->errorString()));
        probeNextEndpoint();
        return;
    }
}

void MainWindow::dropStatusRequest()
{
    QNetworkReply *reply = statusReply;
    statusReply = nullptr;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void MainWindow::takeReceiverStatus(const ReceiverStatus &status)
{
    receiverStatus = status;
    if (receiverFactsLabel)
        receiverFactsLabel->setText(receiverFactsText(status));
    refreshStationDisplay();
    refreshStatusLogView();
}
