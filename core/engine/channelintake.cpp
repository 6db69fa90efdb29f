#include "core/engine/receiverchannel_p.h"

#include "core/base/clock.h"
#include "core/base/peertext.h"
#include "core/base/savefile.h"
#include "core/base/timings.h"
#include "core/link/evidencereport.h"
#include "core/link/framerules.h"
#include "core/link/receivercommands.h"
#include "core/link/receivermessage.h"
#include "core/link/refusal.h"
#include "core/link/sndaudio.h"

#include <QCoreApplication>
#include <QWebSocket>

void ReceiverChannelPrivate::onBinaryFrame(QWebSocket *from, const QByteArray &message)
{
    if (!from || from != socket)
        return;
    ++counts.rxFrames;
    counts.rxBytes += message.size();
    counts.lastFrameSize = message.size();

    // A frame too short to hold audio proves nothing about the stream.
    if (SndAudio::carriesAudio(message)) {
        if (!activeSession)
            beginSession();
        ++counts.sndFrames;
        const qint64 now = Clock::nowMs();
        if (FrameRules::keepaliveDue(now, lastKeepaliveMs)) {
            from->sendTextMessage(ReceiverCommands::keepalive());
            lastKeepaliveMs = now;
        }
        feedCapture(message);
        if (!sndVerified) {
            takeLinkEvent(LinkEvent::FirstAudio);
            tell(QStringLiteral("REAL KIWI SND DATA VERIFIED at %1.").arg(endpointPath));
        }
        // From here on the timer watches for a stream whose audio stops.
        probeTimer.start(Timings::current().link.stallTimeoutMs);
        if (FrameRules::writesEvidence(counts.sndFrames))
            writeSndEvidence();
    } else {
        ++counts.otherFrames;
        takeReceiverMessage(message);
        // A refusal has ended the attempt and shown its own text.
        if (from != socket)
            return;
    }

    logReceiverFrame(FrameRules::logsBinaryMessage(counts.rxFrames)
                         ? QStringLiteral("RX binary frame %1: size=%2, ascii=%3")
                               .arg(QString::number(counts.rxFrames), QString::number(message.size()),
                                    FrameRules::asciiPreview(message))
                         : QString());
    showStatus();
}

void ReceiverChannelPrivate::onTextFrame(QWebSocket *from, const QString &text)
{
    if (!from || from != socket)
        return;
    const int length = text.toUtf8().size();
    ++counts.rxFrames;
    counts.rxBytes += length;
    counts.lastFrameSize = length;
    logReceiverFrame(QStringLiteral("RX text frame %1: %2")
                         .arg(QString::number(counts.rxFrames), safePeerText(FrameRules::shortenedText(text))));
    showStatus();
}

void ReceiverChannelPrivate::feedCapture(const QByteArray &sndFrame)
{
    const SndAudioTaken taken = capture.takeSndFrame(sndFrame, Clock::nowMs());
    if (!taken.armError.isEmpty()) {
        if (!std::exchange(captureFailing, true)) {
            tell(QStringLiteral("Slot capture could not start: %1").arg(taken.armError));
            Q_EMIT q->captureFailed(taken.armError);
        }
        return;
    }
    captureFailing = false;
    if (!taken.lostFrames.isEmpty())
        logReceiverFrame(taken.lostFrames);
    for (const QString &text : taken.corrections)
        tell(text);
}

void ReceiverChannelPrivate::logReceiverFrame(const QString &line)
{
    const qint64 now = Clock::nowMs();
    if (!line.isEmpty() && frameLogLimit.admit(now))
        tell(line);
    tellHeldFrames(now);
}

// With the frames that come after, or on its own once they stop: a flood
// that ends leaves no count untold.
void ReceiverChannelPrivate::tellHeldFrames(qint64 nowMs)
{
    const QString heldBack = frameLogLimit.summaryDue(nowMs);
    if (!heldBack.isEmpty())
        tell(heldBack);
    const qint64 waitMs = frameLogLimit.msUntilSummary(nowMs);
    if (waitMs >= 0 && !frameLogTimer.isActive())
        frameLogTimer.start(int(qMax<qint64>(1, waitMs)));
}

void ReceiverChannelPrivate::takeReceiverMessage(const QByteArray &message)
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
    if (capture.takeReceiverMessage(pairs))
        logReceiverFrame(QStringLiteral("Receiver audio rate %1: converted to 12000 samples/s.")
                             .arg(trueRateText(capture.timing().rate())));
}

void ReceiverChannelPrivate::writeSndEvidence()
{
    if (evidencePath.isEmpty() || counts.sndFrames <= 0)
        return;
    const QString executable = QCoreApplication::applicationFilePath();
    const EvidenceFacts facts{Clock::now(),        config.host,          config.port,
                              endpointPath,        config.frequencyMhz,  counts.rxFrames,
                              counts.sndFrames,    counts.otherFrames,   counts.rxBytes,
                              counts.lastFrameSize, executable,          fileDigestText(executable)};

    // The report is written every few seconds: a folder that takes none is
    // told once for each kind of failure, and again after a write worked.
    const FileSave save = saveWholeFile(evidencePath, evidenceReportText(facts).toUtf8(), QIODevice::Text);
    switch (save.stage) {
    case FileSave::Stage::Open:
    case FileSave::Stage::Write:
        if (evidenceWrites.begins())
            tell(QStringLiteral("Could not write live SND evidence: %1").arg(save.failure()));
        return;
    case FileSave::Stage::Commit:
        if (evidenceCommits.begins())
            tell(QStringLiteral("Could not commit live SND evidence: %1").arg(save.failure()));
        return;
    case FileSave::Stage::Saved:
        evidenceWrites.ended();
        evidenceCommits.ended();
        tell(QStringLiteral("Live SND evidence updated: %1").arg(evidencePath));
        return;
    }
}
