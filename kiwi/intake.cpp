#include "app/clock.h"
#include "app/mainwindow.h"
#include "app/peertext.h"
#include "app/timings.h"
#include "decode/capture.h"
#include "kiwi/framerules.h"
#include "kiwi/linkstate.h"
#include "kiwi/receivermessage.h"
#include "kiwi/receivercommands.h"
#include "kiwi/sndaudio.h"
#include "kiwi/refusal.h"

#include <QTimer>
#include <QWebSocket>

void MainWindow::onBinaryFrame(QWebSocket *socket, const QByteArray &message)
{
    // Frames from a socket that is no longer the current one are dropped, so they cannot count
    // towards the present connection.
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

    // A frame that is not logged still makes this call, with an empty line, because
    // logReceiverFrame also reports held lines that have come due.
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
    // Measured in UTF-8 bytes, not in QString characters, to match the byte counts of binary
    // frames.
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
    const std::optional<quint32> sequence = SndAudio::sequenceNumber(sndFrame);
    const SndAudio::Gap gap =
        SndAudio::gapBefore(lastSndSequence, *sequence, capture->slotTiming.rate().samplesPerSecond());
    lastSndSequence = sequence;
    const qint64 now = Clock::nowMs();
    if (capture->armed) {
        fillSequenceGap(gap, now);
    } else {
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
    const QVector<qint16> samples = SndAudio::decode(sndFrame, capture->adpcmStepIndex, capture->adpcmPredictor);
    for (const QString &text : capture->feedFrame(now, samples))
        logActivity(text);
}

// Lost frames would pull every later sample forward on the clock and put
// the slots off their quarter minutes, so silence of their length stands in
// for them. Past half a slot nothing can save the slot: it is dropped, and
// the next one starts on its quarter minute as after arming.
void MainWindow::fillSequenceGap(const SndAudio::Gap &gap, qint64 nowMs)
{
    if (gap.missingFrames == 0)
        return;
    if (gap.tooLong) {
        capture->skipSlot();
        logReceiverFrame(QStringLiteral("Kiwi SND frames lost: %1, more than half a slot; the slot is skipped.")
                             .arg(gap.missingFrames));
        return;
    }
    for (const QString &text : capture->feedFrame(nowMs, QVector<qint16>(int(gap.silenceSamples))))
        logActivity(text);
    logReceiverFrame(QStringLiteral("Kiwi SND frames lost: %1, filled with %2 s of silence.")
                         .arg(gap.missingFrames)
                         .arg(double(gap.silenceSamples) / capture->slotTiming.rate().samplesPerSecond(), 0, 'f', 2));
}

void MainWindow::logReceiverFrame(const QString &line)
{
    const qint64 now = Clock::nowMs();
    if (!line.isEmpty() && frameLogLimit.admit(now))
        logActivity(line);
    const QString heldBack = frameLogLimit.summaryDue(now);
    if (!heldBack.isEmpty())
        logActivity(heldBack);
}

void MainWindow::takeReceiverMessage(const QByteArray &message)
{
    const QMap<QString, QString> pairs = parseReceiverMessage(message);
    // Admission is noted before the refusal is read, so a message that carries badp=0 along with
    // other pairs is already judged as coming from a receiver that let the user in. Verified audio
    // counts as admission too.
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
