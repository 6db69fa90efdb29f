// What a user does, with real parts only: a simulated KiwiSDR plays FT8
// audio made by ft8sim as live receiver audio on the wall clock, the program
// connects to it through its receiver dialog, the real jt9 decodes two whole
// slots, and a local bridge client attached over TCP sees them too, as do
// ALL.TXT and a local PSK Reporter collector. It runs in real time, under a
// minute.

#include "gui/mainwindow.h"
#include "gui/statuslogwindow.h"
#include "core/outputs/pskreporterformat.h"
#include "core/outputs/psksettings.h"
#include "core/outputs/remoteline.h"
#include "core/decode/sender.h"
#include "core/decode/slot.h"
#include "core/link/receiversettings.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "core/base/clock.h"
#include "core/base/duration.h"
#include "core/decode/slottiming.h"
#include "support/activitycapture.h"
#include "support/bridgeclient.h"
#include "support/filecontent.h"
#include "support/ft8audio.h"
#include "support/manualclock.h"
#include "support/simulatedstream.h"
#include "support/ipfixcollector.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/receiverdialogview.h"
#include "support/sampleband.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include "kiwisim/simulatedkiwi.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTime>
#include <memory>

namespace {

// A current receiver's true audio rate, and a network that hears each
// sample this much later than the moment it belongs to.
constexpr double receiverRate = 11999.028;
constexpr int networkDelayMs = 300;
constexpr double dialMhz = 7.074;

// Up to 17.5 s until the first whole slot starts, two slots, their decoding.
constexpr int twoSlotsTimeoutMs = 90000;

QByteArray step(int number, const QString &what)
{
    return QStringLiteral("step %1: %2").arg(number).arg(what).toUtf8();
}

// The simulated receiver plays recording n in every quarter minute whose
// number since the epoch is n modulo the recordings; a day holds a whole
// number of rounds of three, so the time of day tells which one.
int recordingOf(const QString &label, int recordings)
{
    const QTime start = QTime::fromString(label, QStringLiteral("HH:mm:ss"));
    return start.msecsSinceStartOfDay() / int(Slot::lengthMs) % recordings;
}

// The slot labels of the table in order of appearance.
QStringList tableLabels(const QTableWidget &table)
{
    QStringList labels;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString label = table.item(row, 0)->text();
        if (!labels.contains(label))
            labels << label;
    }
    return labels;
}

QStringList tableMessages(const QTableWidget &table, const QString &label)
{
    QStringList messages;
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.item(row, 0)->text() == label)
            messages << table.item(row, 4)->text();
    messages.sort();
    return messages;
}

// "HHMMSS message" for each decode, sorted: what a decode is to the bridge.
QStringList bridgeKeys(const QList<RemoteDecode> &decodes)
{
    QStringList keys;
    for (const RemoteDecode &decode : decodes)
        keys << decode.time + QLatin1Char(' ') + decode.message;
    keys.sort();
    return keys;
}

QStringList tableKeys(const QTableWidget &table)
{
    QStringList keys;
    for (int row = 0; row < table.rowCount(); ++row)
        keys << table.item(row, 0)->text().remove(QLatin1Char(':')) + QLatin1Char(' ')
                    + table.item(row, 4)->text();
    keys.sort();
    return keys;
}

// A JSON array or object on one line, for failure messages.
template<typename Json>
QString compact(const Json &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

QString statusText(bool kiwi, bool bridge, qint64 decodes)
{
    const auto state = [](bool connected) {
        return connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected");
    };
    return QStringLiteral("Kiwi %1 | Bridge %2 | TDecodes %3").arg(state(kiwi), state(bridge)).arg(decodes);
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void receiverAudioBecomesDecodesOnScreenAndBridge()
    {
        // Each step needs the ones before it to have worked.
        const QList<void (EndToEndTest::*)()> steps{
            &EndToEndTest::playSampleBandLive,
            &EndToEndTest::startProgramWithBridgeClient,
            &EndToEndTest::connectThroughDialog,
            &EndToEndTest::checkTwoSlotsOnScreen,
            &EndToEndTest::checkBridgeAndStatus,
            &EndToEndTest::checkDecodeLog,
            &EndToEndTest::disconnectAndCheckHistory,
            &EndToEndTest::closeAndCheckSpots,
        };
        for (const auto run : steps) {
            (this->*run)();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // An FT8 slot is decoded early from its first 11.8 s, then whole: each
    // of its messages (none in the slices' overlaps, which a slice's records
    // repeat) reaches the listeners once, from the early pass,
    // though the whole pass finds them all again (and the delay correction
    // learns from what it found). The simulated receiver runs on the
    // program clock.
    void eachMessageOnceThoughBothPassesFindIt()
    {
        const QList<Ft8Signal> sent{{QStringLiteral("CQ K1ABC FN42"), 600, 0.0, -8},
                                    {QStringLiteral("W9XYZ K1ABC -11"), 1600, 0.1, -8},
                                    {QStringLiteral("DL1AA G4ABC JO22"), 2400, -0.1, -8}};
        const QByteArray audio = ft8SlotAudio(sent);
        QCOMPARE(audio.size(), Slot::byteCount);
        qint64 clockMs = quarterMinuteMs - 4000;
        Clock::setSource([&clockMs] { return clockMs; });
        writeProfileWithFreeBridgePort();
        engine = std::make_unique<Engine>();
        QString failure;
        QVERIFY2(engine->start(StartOptions(), &failure), qPrintable(failure));
        // The decoder is found, and early decodes are what the program starts with.
        QVERIFY(runQueuedWork());
        QVERIFY(engine->decodeSettings().earlyDecodes);
        SimulatedKiwi receiver;
        receiver.audio().addRecording(slotSamples(audio));
        QVERIFY(connectOnProgramClock(*engine, receiver, work.filePath(QStringLiteral("early-capture"))));
        ReceiverChannel &channel = *engine->channels().first();
        QStringList sliceMessages;
        QStringList slotMessages;
        const auto keep = [](QStringList &messages) {
            return [&messages](qint64 slotStartMs, const QList<Ft8Decode> &decodes) {
                QCOMPARE(slotStartMs, quarterMinuteMs);
                for (const Ft8Decode &decode : decodes)
                    messages << decode.message;
                messages.sort();
            };
        };
        connect(&channel, &ReceiverChannel::sliceDecoded, this, keep(sliceMessages));
        connect(&channel, &ReceiverChannel::slotDecoded, this, keep(slotMessages));

        // The first part is cut 11.8 s into the slot, the slot at its end.
        QVERIFY(runStreamUntil(receiver, channel, clockMs, quarterMinuteMs + 13000));
        QTRY_COMPARE_WITH_TIMEOUT(slotMessages, sortedMessages(sent), 60000);
        QCOMPARE(sliceMessages, sortedMessages(sent));
        QCOMPARE(channel.slotTiming().delay.decodeCount(), 0);
        QVERIFY(runStreamUntil(receiver, channel, clockMs, quarterMinuteMs + Slot::lengthMs + 1000));
        QTRY_COMPARE_WITH_TIMEOUT(channel.slotTiming().delay.decodeCount(), int(sent.size()), 60000);
        QVERIFY(!channel.decoding());
        QVERIFY(runQueuedWork());
        QCOMPARE(sliceMessages, sortedMessages(sent));
        QCOMPARE(slotMessages, sortedMessages(sent));
    }

    void cleanup()
    {
        client.reset();
        window.reset();
        engine.reset();
        Clock::setSource({});
    }

private:
    const QTableWidget &decodeTable() const { return *window->findChild<QTableWidget *>(); }
    QString statusLine() const { return window->statusBar()->findChild<QLabel *>()->text(); }

    // 1 and 2: three slots of FT8 audio, played live on the wall clock by a
    // receiver with a real one's rate and a network's delay.
    void playSampleBandLive()
    {
        for (int period = 0; period < periods.size(); ++period) {
            const QByteArray audio = sampleBandAudio(period);
            QVERIFY2(audio.size() == Slot::byteCount, step(1, QStringLiteral("ft8sim made no audio")));
            kiwi.audio().addRecording(slotSamples(audio));
        }
        SndProducer::Settings stream;
        stream.sampleRate = receiverRate;
        stream.networkDelayMs = networkDelayMs;
        kiwi.setStreamSettings(stream);
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::WallClock);
        QVERIFY2(kiwi.listen(), step(2, QStringLiteral("the simulated receiver could not listen")));
        port = QString::number(kiwi.port());
    }

    // 3: the program as it starts, finding jt9 itself, and a local client;
    // it spots to a local collector.
    void startProgramWithBridgeClient()
    {
        qunsetenv("TORV_JT9_PATH");
        QVERIFY2(collector.listen(), step(3, QStringLiteral("the spot collector could not listen")));
        PskReporterSettings spotting;
        spotting.enabled = true;
        spotting.call = QStringLiteral("N0CALL");
        spotting.grid = QStringLiteral("FN42hn");
        spotting.server = QStringLiteral("127.0.0.1:%1").arg(collector.port());
        QSettings store(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
        spotting.write(store);
        ActivityCapture activity;
        const quint16 bridgePort = writeProfileWithFreeBridgePort();
        engine = std::make_unique<Engine>();
        QString failure;
        QVERIFY2(engine->start(StartOptions(), &failure), step(3, failure));
        // The program's own folder is the build tree, shared with other tests.
        DecodeSettings decoding = engine->decodeSettings();
        decoding.captureFolder = work.filePath(QStringLiteral("capture"));
        engine->setDecodeSettings(decoding);
        window = std::make_unique<MainWindow>(*engine);
        window->show();
        ModalWatcher unexpected;
        // Wherever WSJT-X is installed; on Debian it is /usr/bin/jt9.
        const QRegularExpression ready(QStringLiteral("^JT9 decoder ready: "));
        const auto decoderFound = [&] { return !activity.lines().filter(ready).isEmpty(); };
        QVERIFY2(QTest::qWaitFor(decoderFound),
                 step(3, QStringLiteral("the program found no jt9; it said: %1")
                             .arg(activity.lines().join(QLatin1String(" / ")))));
        QVERIFY2(unexpected.seen.isEmpty(), step(3, QStringLiteral("a box appeared at start-up: %1")
                                                        .arg(unexpected.titles().join(", "))));
        client = std::make_unique<BridgeClient>();
        QVERIFY2(client->attach(bridgePort),
                 step(3, QStringLiteral("no ready line from the bridge on port %1").arg(bridgePort)));
        QVERIFY2(QTest::qWaitFor([&] { return engine->bridgeClientCount() == 1; }),
                 step(3, QStringLiteral("the bridge did not take the client")));
    }

    // 3: Settings > Kiwi Receiver..., the receiver and band, Apply and Connect.
    void connectThroughDialog()
    {
        bool connected = false;
        QString dialogText;
        appliedMs = QDateTime::currentMSecsSinceEpoch();
        runReceiverDialog(
            *window,
            [&](const DialogView &view) {
                view.host()->setText(QStringLiteral("127.0.0.1"));
                view.port()->setText(port);
                view.bands()->setCurrentIndex(bandListIndex(dialMhz));
                view.apply();
                connected = labelReaches(view, QStringLiteral("Connected \u2014 7.074000 MHz"), 15000);
                dialogText = view.connection()->text();
            },
            [&] { menuCommand(*window, QStringLiteral("Kiwi Receiver..."))->trigger(); });
        QVERIFY2(!QTest::currentTestFailed(), step(3, QStringLiteral("the receiver dialog did not run")));
        connectedMs = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(connected, step(3, QStringLiteral("the dialog never showed Connected; it showed \"%1\"")
                                        .arg(dialogText)));
    }

    // 4: two whole neighbouring slots, each with what was sent in it, once.
    void checkTwoSlotsOnScreen()
    {
        const QTableWidget &table = decodeTable();
        const bool twoSlots =
            QTest::qWaitFor([&] { return tableLabels(table).size() >= 2; }, twoSlotsTimeoutMs);
        const QStringList labels = tableLabels(table);
        QVERIFY2(twoSlots, step(4, QStringLiteral("after %1 s the table shows the slots [%2]")
                                       .arg(twoSlotsTimeoutMs / 1000)
                                       .arg(labels.join(", "))));
        qDebug("slots %s shown %.1f s after connecting", qPrintable(labels.join(", ")),
               (QDateTime::currentMSecsSinceEpoch() - connectedMs) / 1000.0);
        QVERIFY2(labels.size() == 2,
                 step(4, QStringLiteral("the table shows more than two slots: %1").arg(labels.join(", "))));
        const int apart = QTime::fromString(labels.at(0)).secsTo(QTime::fromString(labels.at(1)));
        QVERIFY2((apart + 86400) % 86400 == 15,
                 step(4, QStringLiteral("the slots %1 are not neighbours").arg(labels.join(", "))));
        for (const QString &label : labels) {
            const QStringList sent = sortedMessages(periods.at(recordingOf(label, periods.size())));
            const QStringList shown = tableMessages(table, label);
            QVERIFY2(shown == sent, step(4, QStringLiteral("slot %1 shows [%2], but [%3] was sent")
                                                .arg(label, shown.join(", "), sent.join(", "))));
        }
        decodes = table.rowCount();
    }

    // 4: the bridge client, the status line and the good receivers file.
    void checkBridgeAndStatus()
    {
        // Everything the bridge wrote before it has come with a sentinel.
        const QStringList remote = bridgeKeys(client->decodesUpToSentinel(*engine));
        QVERIFY2(client->received().startsWith(bridgeReadyLine()),
                 step(4, QStringLiteral("the bridge client's first line is not the ready line")));
        const QStringList shown = tableKeys(decodeTable());
        QVERIFY2(remote == shown, step(4, QStringLiteral("the bridge sent [%1] for the table's [%2]")
                                              .arg(remote.join(", "), shown.join(", "))));

        QVERIFY2(statusLine() == statusText(true, true, decodes),
                 step(4, QStringLiteral("the status line reads \"%1\"").arg(statusLine())));

        const QJsonArray good = QJsonDocument::fromJson(readFile(DataPaths::goodReceivers())).array();
        const QJsonObject entry = good.at(0).toObject();
        QVERIFY2(good.size() == 1 && entry[QStringLiteral("Host")] == QStringLiteral("127.0.0.1")
                     && entry[QStringLiteral("Port")].toInt() == kiwi.port()
                     && entry[QStringLiteral("FrequencyMhz")].toDouble() == dialMhz,
                 step(4, QStringLiteral("the good receivers file holds %1").arg(compact(good))));
    }

    // 4: ALL.TXT holds each decode of the table once, in WSJT-X's form.
    void checkDecodeLog()
    {
        QVERIFY2(QFile::exists(DataPaths::decodeLog()), step(4, QStringLiteral("there is no ALL.TXT")));
        const QStringList logged =
            QString::fromUtf8(readFile(DataPaths::decodeLog())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QTableWidget &table = decodeTable();
        QStringList expected;
        for (int row = 0; row < table.rowCount(); ++row) {
            const auto cell = [&](int column) { return table.item(row, column)->text(); };
            expected << cell(0).remove(QLatin1Char(':'))
                            + QString::asprintf("     7.074 Rx FT8%7d%5.1f%5d ", cell(1).toInt(), cell(2).toDouble(),
                                                cell(3).toInt())
                            + cell(4);
        }
        QStringList shown;
        // The date is the slot's UTC day, whichever that was.
        for (const QString &line : logged)
            shown << line.mid(7);
        QVERIFY2(shown == expected, step(4, QStringLiteral("ALL.TXT holds [%1] for the table's [%2]")
                                                .arg(logged.join(" / "), expected.join(" / "))));
        const QString today = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyMMdd_"));
        const QString yesterday = QDateTime::currentDateTimeUtc().addDays(-1).toString(QStringLiteral("yyMMdd_"));
        for (const QString &line : logged)
            QVERIFY2(line.startsWith(today) || line.startsWith(yesterday),
                     step(4, QStringLiteral("ALL.TXT's line \"%1\" has the wrong date").arg(line)));
    }

    // 6: closing sends the spots still held: the senders of the two slots'
    // messages, each once, from the receiver on the dial frequency.
    void closeAndCheckSpots()
    {
        const QStringList labels = tableLabels(decodeTable());
        window.reset();
        engine.reset();
        QVERIFY2(collector.waitFor(1), step(6, QStringLiteral("the collector received no spots")));
        QStringList expected;
        QSet<QString> calls;
        for (const QString &label : labels) {
            QList<Ft8Signal> sent = periods.at(recordingOf(label, periods.size()));
            std::sort(sent.begin(), sent.end(),
                      [](const Ft8Signal &a, const Ft8Signal &b) { return a.frequencyHz < b.frequencyHz; });
            for (const Ft8Signal &signal : sent) {
                const std::optional<Sender> sender = senderOf(signal.message);
                if (!calls.contains(sender->call))
                    expected << sender->call + QLatin1Char(' ') + sender->locator;
                calls.insert(sender->call);
            }
        }
        QStringList received;
        for (const IpfixCollector::Message &message : collector.messages) {
            QVERIFY2(message.valid, step(6, QStringLiteral("a datagram is not IPFIX: %1").arg(message.error)));
            QCOMPARE(message.recordsOf(PskReporter::receiverTemplateId).size(), 1);
            // PSK Reporter's elements: 2 receiverCallsign, 1 senderCallsign,
            // 3 senderLocator, 5 frequency.
            QCOMPARE(message.recordsOf(PskReporter::receiverTemplateId).at(0).text(2), QStringLiteral("N0CALL"));
            for (const IpfixCollector::Record &spot : message.recordsOf(PskReporter::spotTemplateId)) {
                received << spot.text(1) + QLatin1Char(' ') + spot.text(3);
                const quint64 hz = spot.number(5);
                QVERIFY2(hz >= 7074000 && hz <= 7077000,
                         step(6, QStringLiteral("%1 was spotted on %2 Hz").arg(spot.text(1)).arg(hz)));
            }
        }
        QVERIFY2(received == expected, step(6, QStringLiteral("the collector received [%1] for [%2]")
                                                   .arg(received.join(", "), expected.join(", "))));
    }

    // 5: Disconnect Receiver records the session; View > Status Log shows it.
    void disconnectAndCheckHistory()
    {
        menuCommand(*window, QStringLiteral("Disconnect Receiver"))->trigger();
        const qint64 disconnectedMs = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(statusLine() == statusText(false, true, 0),
                 step(5, QStringLiteral("after disconnecting the status line reads \"%1\"")
                             .arg(statusLine())));

        const QJsonDocument log = QJsonDocument::fromJson(readFile(DataPaths::statusLog()));
        const QJsonArray sessions = log[QStringLiteral("Sessions")].toArray();
        QVERIFY2(sessions.size() == 1,
                 step(5, QStringLiteral("the status log holds %1 sessions").arg(sessions.size())));
        const QJsonObject session = sessions.at(0).toObject();
        const qint64 seconds = session[QStringLiteral("DurationSeconds")].toVariant().toLongLong();
        // The session runs from the first audio, between applying and seeing Connected.
        const qint64 longest = (disconnectedMs - appliedMs) / 1000;
        const qint64 shortest = (disconnectedMs - connectedMs) / 1000 - 1;
        QVERIFY2(session[QStringLiteral("Host")] == QStringLiteral("127.0.0.1")
                     && session[QStringLiteral("Port")].toInt() == kiwi.port()
                     && session[QStringLiteral("FrequencyMhz")].toDouble() == dialMhz
                     && session[QStringLiteral("Decodes")].toInt() == decodes && seconds >= shortest
                     && seconds <= longest,
                 step(5, QStringLiteral("the status log recorded %1 for %2 decodes in %3 to %4 s")
                             .arg(compact(session))
                             .arg(decodes)
                             .arg(shortest)
                             .arg(longest)));

        menuCommand(*window, QStringLiteral("Status Log"))->trigger();
        auto *statusLog = window->findChild<StatusLogWindow *>();
        QVERIFY2(statusLog, step(5, QStringLiteral("View > Status Log opened no window")));
        const QString history = statusLog->findChild<QPlainTextEdit *>()->toPlainText();
        const QString duration = formatDuration(seconds);
        const QStringList expectedLines{
            QStringLiteral("CURRENT CONNECTION\nDisconnected\n"),
            QStringLiteral("\n127.0.0.1:%1 | Sessions: 1 | Time: %2 | Decodes: %3 | Last UTC: ")
                .arg(port, duration)
                .arg(decodes),
            QStringLiteral("\n%1 | 127.0.0.1:%2 | 7.074000 MHz | %3 | %4 decodes")
                .arg(session[QStringLiteral("StartUtc")].toString(), port, duration)
                .arg(decodes),
        };
        for (const QString &line : expectedLines)
            QVERIFY2(history.contains(line), step(5, QStringLiteral("the history lacks \"%1\"; it reads:\n%2")
                                                         .arg(line.trimmed(), history)));
        statusLog->close();
    }

    const QList<QList<Ft8Signal>> &periods = sampleBandPeriods();
    SimulatedKiwi kiwi;
    QString port;
    QTemporaryDir work;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<BridgeClient> client;
    IpfixCollector collector;
    qint64 appliedMs = 0;
    qint64 connectedMs = 0;
    int decodes = 0;
};

FARLISTEN_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
