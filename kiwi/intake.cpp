#include "app/clock.h"
#include "app/mainwindow.h"
#include "decode/capture.h"
#include "kiwi/framerules.h"
#include "kiwi/linkstate.h"
#include "kiwi/receivermessage.h"
#include "kiwi/receivercommands.h"
#include "kiwi/refusal.h"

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
            takeLinkEvent(LinkEvent::FirstAudio);
            logActivity(QStringLiteral("REAL KIWI SND DATA VERIFIED at %1.").arg(currentEndpointPath));
        }
        // From here on the timer watches for a stream whose audio stops.
        probeTimer->start(LinkTimings::current().stallTimeoutMs);
        if (FrameRules::writesEvidence(sndFrames))
            writeSndEvidence();
    } else {
        ++otherFrames;
        takeReceiverMessage(message);
        // A refusal has ended the attempt and shown its own text.
        if (socket != kiwiSocket)
            return;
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
    const QStringList corrections = capture->feedFrame(Clock::nowMs(), decodeSndAudio(sndFrame));
    for (const QString &text : corrections)
        logActivity(text);
}

QVector<qint16> MainWindow::decodeSndAudio(const QByteArray &sndFrame)
{
    const auto *bytes = reinterpret_cast<const uchar *>(sndFrame.constData());
    const int audioBytes = sndFrame.size() - FrameRules::sndHeaderSize;
    if (!FrameRules::isCompressed(sndFrame)) {
        QVector<qint16> samples(audioBytes / 2);
        for (int i = 0; i < samples.size(); ++i) {
            const int at = FrameRules::sndHeaderSize + 2 * i;
            samples[i] = qint16(bytes[at] | (bytes[at + 1] << 8));
        }
        return samples;
    }
    QVector<qint16> samples(2 * audioBytes);
    for (int i = 0; i < audioBytes; ++i) {
        const uchar byte = bytes[FrameRules::sndHeaderSize + i];
        samples[2 * i] = capture->decodeAdpcmNibble(byte);
        samples[2 * i + 1] = capture->decodeAdpcmNibble(byte >> 4);
    }
    return samples;
}

void MainWindow::takeReceiverMessage(const QByteArray &message)
{
    const QMap<QString, QString> pairs = parseReceiverMessage(message);
    if (pairs.value(QStringLiteral("badp")) == QLatin1String("0"))
        receiverAdmitted = true;
    const Refusal reason = readRefusal(pairs, receiverAdmitted || sndVerified);
    if (reason == Refusal::Redirect) {
        followNamedReceiver(refusalText(reason, pairs), pairs.value(QStringLiteral("redirect")));
        return;
    }
    if (reason != Refusal::None) {
        endRefusedAttempt(refusalText(reason, pairs), LinkEnd::of(reason));
        return;
    }
    if (capture->slotTiming.takeMessage(pairs))
        logActivity(QStringLiteral("Receiver audio rate %1: converted to 12000 samples/s.")
                        .arg(trueRateText(capture->slotTiming.rate())));
}
