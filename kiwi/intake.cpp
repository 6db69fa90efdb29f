#include "app/clock.h"
#include "app/mainwindow.h"
#include "decode/capture.h"
#include "kiwi/framerules.h"
#include "kiwi/linkstate.h"
#include "kiwi/receivercommands.h"

#include <QTimer>
#include <QWebSocket>

void MainWindow::onBinaryFrame(QWebSocket *socket, const QByteArray &message)
{
    if (!socket || socket != kiwiSocket)
        return;
    ++rxFrames;
    rxBytes += message.size();
    lastFrameSize = message.size();

    if (FrameRules::isSnd(message)) {
        if (!sessionActive)
            beginReceiverSession();
        ++sndFrames;
        const qint64 now = Clock::nowMs();
        if (FrameRules::keepaliveDue(now, lastKeepaliveMs)) {
            socket->sendTextMessage(ReceiverCommands::keepalive());
            lastKeepaliveMs = now;
        }
        feedCapture(message);
        if (!sndVerified) {
            sndVerified = true;
            logActivity(QStringLiteral("REAL KIWI SND DATA VERIFIED at %1.").arg(currentEndpointPath));
        }
        // From here on the timer watches for a stream whose audio stops.
        probeTimer->start(LinkTimings::current().stallTimeoutMs);
        if (FrameRules::writesEvidence(sndFrames))
            writeSndEvidence();
    } else {
        ++otherFrames;
    }

    if (FrameRules::logsBinaryMessage(rxFrames))
        logActivity(QStringLiteral("RX binary frame %1: size=%2, ascii=%3")
                        .arg(QString::number(rxFrames), QString::number(message.size()),
                             FrameRules::asciiPreview(message)));
    showReceiverStatus(QString());
}

void MainWindow::onTextFrame(QWebSocket *socket, const QString &text)
{
    if (!socket || socket != kiwiSocket)
        return;
    const int length = text.toUtf8().size();
    ++rxFrames;
    rxBytes += length;
    lastFrameSize = length;
    logActivity(QStringLiteral("RX text frame %1: %2")
                    .arg(QString::number(rxFrames), FrameRules::shortenedText(text)));
    showReceiverStatus(QString());
}

void MainWindow::feedCapture(const QByteArray &sndFrame)
{
    if (sndFrame.size() < FrameRules::sndHeaderSize)
        return;
    if (!capture->armed) {
        QString error;
        if (!capture->arm(&error)) {
            const QString failedTitle = QStringLiteral("TORV Farlisten (ADPCM WAV Failed)");
            if (windowTitle() != failedTitle) {
                setWindowTitle(failedTitle);
                logActivity(QStringLiteral("Slot capture could not start: %1").arg(error));
            }
            return;
        }
    }
    capture->checkAlignment();
    // The decoder runs over every code, kept or not, to stay in step.
    const bool keep = capture->armed && capture->aligned;
    const auto *bytes = reinterpret_cast<const uchar *>(sndFrame.constData());
    if (FrameRules::isCompressed(sndFrame)) {
        for (int i = FrameRules::sndHeaderSize; i < sndFrame.size(); ++i) {
            const qint16 first = capture->decodeAdpcmNibble(bytes[i]);
            const qint16 second = capture->decodeAdpcmNibble(bytes[i] >> 4);
            if (keep) {
                capture->appendSample(first);
                capture->appendSample(second);
            }
        }
    } else if (keep) {
        for (int i = FrameRules::sndHeaderSize; i + 1 < sndFrame.size(); i += 2)
            capture->appendSample(qint16(bytes[i] | (bytes[i + 1] << 8)));
    }
}
