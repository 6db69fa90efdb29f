#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/base/peertext.h"
#include "core/base/timings.h"
#include "core/decode/capture.h"
#include "core/link/framerules.h"
#include "core/link/linkstate.h"
#include "core/link/receivermessage.h"
#include "core/link/receivercommands.h"
#include "core/link/sndaudio.h"
#include "core/decode/sndintake.h"
#include "core/link/refusal.h"

#include <QTimer>
#include <QWebSocket>

void MainWindow::onBinaryFrame(QWebSocket *socket, const QByteArray &message)
{
    if (!socket || socket != kiwiSocket)
        return;
    ++rxFrames;
    rxBytes += message.size();
    lastFrameSize = message.size();

    // A frame too short to hold audio proves nothing about the stream.
    if (SndAudio::carriesAudio(message)) {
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
        probeTimer->start(Timings::current().link.stallTimeoutMs);
        if (FrameRules::writesEvidence(sndFrames))
            writeSndEvidence();
    } else {
        ++otherFrames;
        takeReceiverMessage(message);
        // A refusal has ended the attempt and shown its own text.
        if (socket != kiwiSocket)
            return;
    }

    logReceiverFrame(FrameRules::logsBinaryMessage(rxFrames)
                         ? QStringLiteral("RX binary frame %1: size=%2, ascii=%3")
                               .arg(QString::number(rxFrames), QString::number(message.size()),
                                    FrameRules::asciiPreview(message))
                         : QString());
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
    logReceiverFrame(QStringLiteral("RX text frame %1: %2")
                         .arg(QString::number(rxFrames), safePeerText(FrameRules::shortenedText(text))));
    showReceiverStatus(QString());
}

void MainWindow::feedCapture(const QByteArray &sndFrame)
{
    const SndAudioTaken taken = takeSndAudio(*capture, lastSndSequence, sndFrame, Clock::nowMs());
    if (!taken.armError.isEmpty()) {
        const QString failedTitle = QStringLiteral("TORV Farlisten (ADPCM WAV Failed)");
        if (windowTitle() != failedTitle) {
            setWindowTitle(failedTitle);
            logActivity(QStringLiteral("Slot capture could not start: %1").arg(taken.armError));
        }
        return;
    }
    if (!taken.lostFrames.isEmpty())
        logReceiverFrame(taken.lostFrames);
    for (const QString &text : taken.corrections)
        logActivity(text);
}

void MainWindow::logReceiverFrame(const QString &line)
{
    const qint64 now = Clock::nowMs();
    if (!line.isEmpty() && frameLogLimit.admit(now))
        logActivity(line);
    tellHeldFrames(now);
}

// With the frames that come after, or on its own once they stop: a flood
// that ends leaves no count untold.
void MainWindow::tellHeldFrames(qint64 nowMs)
{
    const QString heldBack = frameLogLimit.summaryDue(nowMs);
    if (!heldBack.isEmpty())
        logActivity(heldBack);
    const qint64 waitMs = frameLogLimit.msUntilSummary(nowMs);
    if (waitMs >= 0 && !frameLogTimer->isActive())
        frameLogTimer->start(int(qMax<qint64>(1, waitMs)));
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
        logReceiverFrame(QStringLiteral("Receiver audio rate %1: converted to 12000 samples/s.")
                             .arg(trueRateText(capture->slotTiming.rate())));
}
