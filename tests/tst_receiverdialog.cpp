#include "gui/mainwindow.h"
#include "core/base/settingsstore.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "core/store/goodreceiverfile.h"
#include "core/store/passwordstore.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/modalwatcher.h"
#include "support/receiverdialogview.h"
#include "support/receiverlink.h"
#include "support/testenv.h"
#include "support/profilefile.h"
#include "support/windowrun.h"

#include "kiwisim/simulatedkiwi.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <functional>

namespace {

// Holds a string list of "host:port" entries, for example "localhost:8073", naming receivers the
// user removed. Removing writes the host in lower case, but applying has to match entries in other
// spellings too.
const QString removedKeys = QStringLiteral("receivers/removedKeys");

// Builds just the steady start of the connected label. It stops after "SND: " because the counts
// that follow change while audio streams, so no fixed text could match the whole label.
QString connectedText(const QString &mhz)
{
    return QStringLiteral("Connected \u2014 %1 MHz\nEndpoint: /kiwi/0/SND\nSND: ").arg(mhz);
}

// The first channel on the receiver at host:port, the others as they are.
void pointFirstChannel(Engine &engine, const QString &host, int port)
{
    QList<ChannelConfig> channels = engine.channelConfigs();
    channels.first().host = host;
    channels.first().port = port;
    engine.setChannels(channels);
}

// A button beside the channel list.
QPushButton *channelButton(const DialogView &view, const QString &text)
{
    for (QPushButton *button : view.dialog->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class ReceiverDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
        writeSetting(removedKeys, QStringList());
        // Each case opens the dialog at its first size, not where the last one left it.
        openSettings().remove(QStringLiteral("receiverdialog/geometry"));
    }

    // At the dialog's smallest, each field shows its longest value whole:
    // the text as drawn fits inside the field's frame and margins.
    void fieldsShowTheirWholeValue()
    {
        const WindowRun run;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            view.dialog->resize(view.dialog->minimumSize());
            view.dialog->grab();
            const QList<QPair<QLineEdit *, QString>> fields{
                {view.host(), QStringLiteral("20417.proxy2.kiwisdr.com")},
                {view.port(), QStringLiteral("65535")},
                {view.mhz(), QStringLiteral("144.174000")},
                {view.password(), QStringLiteral("sixteen-letters!")},
                {view.iplPassword(), QStringLiteral("sixteen-letters!")},
            };
            for (const auto &[field, text] : fields) {
                field->setEnabled(true);
                field->setText(text);
                field->grab();
                QStyleOptionFrame option;
                option.initFrom(field);
                const QRect inside = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field)
                                         .marginsRemoved(field->textMargins());
                const QString drawn = field->echoMode() == QLineEdit::Password
                                          ? QString(text.size(), QChar(field->style()->styleHint(
                                                                      QStyle::SH_LineEdit_PasswordCharacter, &option,
                                                                      field)))
                                          : text;
                // QLineEdit keeps 2 px of its own on each side of the text.
                QVERIFY2(field->fontMetrics().horizontalAdvance(drawn) <= inside.width() - 4,
                         qPrintable(QStringLiteral("%1: %2 px of text in %3 px")
                                        .arg(text)
                                        .arg(field->fontMetrics().horizontalAdvance(drawn))
                                        .arg(inside.width() - 4)));
            }
        });
    }

    void layout()
    {
        const WindowRun run;
        MainWindow &window = run.window();
        runReceiverDialog(window, [&](const DialogView &view) {
            QCOMPARE(view.dialog->parentWidget(), &window);
            // The channel list above the fields makes it taller than the
            // one receiver's box it was.
            QCOMPARE(view.dialog->minimumSize().width(), 700);
            QVERIFY(view.dialog->minimumSize().height() >= 295);
            QCOMPARE(view.dialog->size(), QSize(760, qMax(315, view.dialog->minimumSize().height())));
            const QList<QPair<QPoint, QString>> captions{
                {{0, 0}, QStringLiteral("Receiver:")}, {{0, 2}, QStringLiteral("Port:")},
                {{1, 0}, QStringLiteral("Band:")},     {{1, 2}, QStringLiteral("MHz:")},
                {{2, 0}, QStringLiteral("Good receivers:")},
                {{3, 0}, QStringLiteral("Password:")}, {{3, 2}, QStringLiteral("Time limit password:")},
            };
            for (const auto &caption : captions) {
                auto *label = view.widgetAt<QLabel>(caption.first.x(), caption.first.y());
                QVERIFY(label);
                QCOMPARE(label->text(), caption.second);
            }
            auto *grid = view.dialog->findChild<QGridLayout *>(QStringLiteral("receiverGrid"));
            int row, column, rows, columns;
            grid->getItemPosition(grid->indexOf(view.connection()), &row, &column, &rows, &columns);
            QCOMPARE(QList<int>({row, column, rows, columns}), QList<int>({0, 4, 2, 1}));
            grid->getItemPosition(grid->indexOf(view.goodReceivers()), &row, &column, &rows, &columns);
            QCOMPARE(QList<int>({row, column, rows, columns}), QList<int>({2, 1, 1, 3}));
            QVERIFY(view.connection()->wordWrap());
            QCOMPARE(view.connection()->minimumSize(), QSize(270, 68));
            QCOMPARE(view.connection()->frameShape(), QFrame::StyledPanel);
            QCOMPARE(view.connection()->margin(), 7);
            QCOMPARE(view.password()->echoMode(), QLineEdit::Password);
            QCOMPARE(view.iplPassword()->echoMode(), QLineEdit::Password);
            QVERIFY(view.facts() && view.facts()->wordWrap());
            auto *help = view.widgetAt<QLabel>(5, 0);
            QVERIFY(help && help->wordWrap());
            QCOMPARE(help->text(), QStringLiteral("Choose a preset or type any frequency. Connected is "
                                                  "shown only after real Kiwi SND audio data arrives."));
            QCOMPARE(view.removeSelected()->text(), QStringLiteral("Remove Selected"));
            QVERIFY(!view.removeSelected()->isEnabled());
            QCOMPARE(view.buttons()->buttonRole(view.button(QStringLiteral("Apply and Connect"))),
                     QDialogButtonBox::AcceptRole);
            QCOMPARE(view.buttons()->buttonRole(view.button(QStringLiteral("Disconnect"))),
                     QDialogButtonBox::ActionRole);
            QVERIFY(view.buttons()->button(QDialogButtonBox::Close));
            QCOMPARE(view.bands()->count(), 13);
            QCOMPARE(view.bands()->itemText(0), QStringLiteral("160 m FT8 \u2014 1.840000"));
            QCOMPARE(view.bands()->itemData(11).toDouble(), 144.174);
            QCOMPARE(view.bands()->itemText(12), QStringLiteral("Custom frequency"));
            QVERIFY(!view.bands()->itemData(12).isValid());
            QCOMPARE(view.goodReceivers()->count(), 1);
            QCOMPARE(view.goodReceivers()->itemText(0), QStringLiteral("Select a saved good receiver"));
            QCOMPARE(view.channels()->count(), 1);
            QCOMPARE(view.channels()->currentRow(), 0);
            QCOMPARE(view.channels()->item(0)->checkState(), Qt::Checked);
            QCOMPARE(view.channelName()->placeholderText(), QStringLiteral("the band"));
            QCOMPARE(view.channelMode()->currentText(), QStringLiteral("FT8"));
            QCOMPARE(view.channelMode()->count(), 2);
        });
    }

    // An empty byte array stands for a missing file. A missing or unreadable frequency falls back
    // to 14.074, which also selects the matching band. "14.075" shows that the field is padded to
    // six decimals and that a value off the presets selects the custom entry.
    void opensWithCurrentSettings_data()
    {
        QTest::addColumn<QByteArray>("frequencyFile");
        QTest::addColumn<QString>("mhz");
        QTest::addColumn<QString>("band");
        QTest::newRow("preset") << QByteArray("14.074000") << "14.074000" << "20 m FT8 \u2014 14.074000";
        QTest::newRow("custom") << QByteArray("14.075") << "14.075000" << "Custom frequency";
        QTest::newRow("no file") << QByteArray() << "14.074000" << "20 m FT8 \u2014 14.074000";
        QTest::newRow("damaged file") << QByteArray("fourteen") << "14.074000"
                                      << "20 m FT8 \u2014 14.074000";
    }

    void opensWithCurrentSettings()
    {
        QFETCH(QByteArray, frequencyFile);
        QFETCH(QString, mhz);
        QFETCH(QString, band);
        // The frequency file is read as the run starts.
        if (!frequencyFile.isEmpty())
            writeFile(DataPaths::frequencyFile(), frequencyFile);
        const WindowRun run;
        pointFirstChannel(run.engine(), QStringLiteral("Rx.Example.org"), 8074);
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            QCOMPARE(view.host()->text(), QStringLiteral("Rx.Example.org"));
            QCOMPARE(view.port()->text(), QStringLiteral("8074"));
            QCOMPARE(view.mhz()->text(), mhz);
            QCOMPARE(view.bands()->currentText(), band);
            QCOMPARE(view.connection()->text(), run.channel().statusText());
        });
    }

    // The rows fix the order of validation: host, then port, then frequency, with the first
    // failure supplying the message. 65536 is one above the highest port. 3000.5 lies above the
    // accepted 3000, and 0.0009 is too low. In the last row " 8073 " passes once trimmed, so the
    // frequency is what gets reported.
    void invalidFieldsChangeNothing_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("mhz");
        QTest::addColumn<QString>("message");
        QTest::newRow("all three") << " " << "abc" << "0" << "Receiver host is required.";
        QTest::newRow("port and frequency") << "h" << "65536" << "3000.5"
                                            << "Port must be 1 through 65535.";
        QTest::newRow("frequency") << "h" << " 8073 " << "0.0009" << "Enter a valid frequency in MHz.";
    }

    void invalidFieldsChangeNothing()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, mhz);
        QFETCH(QString, message);
        const WindowRun run;
        // The decoder search runs once the event loop starts and may save the profile.
        QVERIFY(runQueuedWork());
        const QByteArray profile = readFile(DataPaths::defaultProfile());
        writeSetting(removedKeys, QStringList{QStringLiteral("h:8073")});
        ActivityCapture activity;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            view.fill(host, port, mhz);
            view.apply();
            QCOMPARE(view.connection()->text(), message);
            QVERIFY(view.dialog->isVisible());
        });
        const ChannelConfig config = run.channel().config();
        QCOMPARE(config.host, QStringLiteral("20417.proxy.kiwisdr.com"));
        QCOMPARE(config.port, 8073);
        QCOMPARE(config.frequencyMhz, 14.074);
        QVERIFY(linkAtRest(run.engine()));
        QCOMPARE(readFile(DataPaths::defaultProfile()), profile);
        QVERIFY(!QFile::exists(DataPaths::frequencyFile()));
        QCOMPARE(readSetting(removedKeys).toStringList(), QStringList{QStringLiteral("h:8073")});
        QVERIFY(activity.lines().isEmpty());
    }

    void bandChoice()
    {
        const WindowRun run;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            view.mhz()->setText(QStringLiteral("7.1"));
            view.bands()->setCurrentIndex(12);
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.1"));
            view.bands()->setCurrentIndex(3);
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.074000"));
            view.mhz()->setText(QStringLiteral("7.075"));
            view.bands()->setCurrentIndex(12);
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.075"));
        });
        QCOMPARE(run.channel().config().frequencyMhz, 14.074);
    }

    void goodReceiverChoice()
    {
        writeFile(DataPaths::goodReceivers(), R"([
            {"Host": "Rx.One", "Port": 8074, "FrequencyMhz": 7.074, "LastDecodeCount": 3},
            {"Host": "rx.two", "FrequencyMhz": 7.0745}
        ])");
        const WindowRun run;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            QCOMPARE(view.goodReceivers()->count(), 3);
            QCOMPARE(view.host()->text(), run.channel().config().host);
            view.goodReceivers()->setCurrentIndex(1);
            QCOMPARE(view.host()->text(), QStringLiteral("Rx.One"));
            QCOMPARE(view.port()->text(), QStringLiteral("8074"));
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.074000"));
            QCOMPARE(view.bands()->currentIndex(), 3);
            QVERIFY(view.removeSelected()->isEnabled());

            view.goodReceivers()->setCurrentIndex(2);
            QCOMPARE(view.host()->text(), QStringLiteral("rx.two"));
            QCOMPARE(view.port()->text(), QStringLiteral("8073"));
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.074500"));
            QCOMPARE(view.bands()->currentText(), QStringLiteral("Custom frequency"));

            view.host()->setText(QStringLiteral("typed"));
            view.goodReceivers()->setCurrentIndex(0);
            QVERIFY(!view.removeSelected()->isEnabled());
            QCOMPARE(view.host()->text(), QStringLiteral("typed"));
            QCOMPARE(view.port()->text(), QStringLiteral("8073"));
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.074500"));
            QCOMPARE(view.bands()->currentText(), QStringLiteral("Custom frequency"));
        });
        QCOMPARE(run.channel().config().port, 8073);
        QCOMPARE(run.channel().config().frequencyMhz, 14.074);
    }

    void removeThenApplyAgain()
    {
        const int port = freeLoopbackPort();
        writeFile(DataPaths::goodReceivers(), QStringLiteral(R"([
            {"Host": "LocalHost", "Port": %1, "FrequencyMhz": 7.074},
            {"Host": "rx.two", "Port": 8075, "FrequencyMhz": 10.136}
        ])").arg(port).toUtf8());
        const WindowRun run;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            view.goodReceivers()->setCurrentIndex(1);
            view.removeSelected()->click();
            QCOMPARE(view.connection()->text(), QStringLiteral("Removed saved receiver: LocalHost:%1").arg(port));
            QCOMPARE(view.goodReceivers()->count(), 2);
            QCOMPARE(view.goodReceivers()->currentIndex(), 0);
            QVERIFY(!view.removeSelected()->isEnabled());
            QCOMPARE(readSetting(removedKeys).toStringList(), QStringList{QStringLiteral("localhost:%1").arg(port)});

            // The fields still hold the removed receiver; applying it lets it
            // be recorded again.
            QCOMPARE(view.host()->text(), QStringLiteral("LocalHost"));
            view.apply();
            QCOMPARE(readSetting(removedKeys).toStringList(), QStringList());
        });
        QCOMPARE(run.channel().config().host, QStringLiteral("LocalHost"));
        QCOMPARE(run.channel().config().port, port);
        QCOMPARE(run.channel().config().frequencyMhz, 7.074);
    }

    void applyStoresAndConnects()
    {
        const quint16 port = freeLoopbackPort();
        writeSetting(removedKeys, QStringList{QStringLiteral("other:1"),
                                              QStringLiteral("LOCALHOST:%1").arg(port),
                                              QStringLiteral("localhost:%1").arg(port)});
        const WindowRun run;
        QString shown;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            view.fill(QStringLiteral("  LocalHost\t"), QStringLiteral(" %1 ").arg(port),
                      QStringLiteral(" 3000 "));
            view.apply();
            shown = view.connection()->text();
            QVERIFY(view.dialog->isVisible());
        });
        QCOMPARE(shown, QStringLiteral("Connecting \u2014 3000.000000 MHz"));
        QCOMPARE(run.channel().config().host, QStringLiteral("LocalHost"));
        QCOMPARE(run.channel().config().port, int(port));
        QCOMPARE(run.channel().config().frequencyMhz, 3000.0);
        QCOMPARE(readSetting(removedKeys).toStringList(), QStringList{QStringLiteral("other:1")});
        const QJsonObject profile = QJsonDocument::fromJson(readFile(DataPaths::defaultProfile())).object();
        QCOMPARE(profile.value(QStringLiteral("Host")).toString(), QStringLiteral("LocalHost"));
        QCOMPARE(profile.value(QStringLiteral("Port")).toInt(), int(port));
        QCOMPARE(readFile(DataPaths::frequencyFile()), QByteArray("3000.000000"));
        // Closing the dialog leaves the connection attempt running.
        QVERIFY(run.channel().probing());
    }
    // The password fields always hold the passwords kept for the receiver
    // the host and port fields name, so that one receiver's never reach
    // another.
    void passwordsFollowTheReceiver()
    {
        const quint16 port = freeLoopbackPort();
        const QString other = QString::number(port + 1);
        keepPasswords(QStringLiteral("127.0.0.1"), port, {QStringLiteral("first"), QStringLiteral("first ipl")});
        keepPasswords(QStringLiteral("localhost"), port + 1, {QStringLiteral("second"), QString()});
        const WindowRun run;
        pointFirstChannel(run.engine(), QStringLiteral("127.0.0.1"), port);
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            const auto shows = [&](const QString &password, const QString &ipl) {
                return QTest::qWaitFor([&] {
                    return view.password()->isEnabled() && view.password()->text() == password
                           && view.iplPassword()->text() == ipl;
                });
            };
            QVERIFY(shows(QStringLiteral("first"), QStringLiteral("first ipl")));
            view.type(view.host(), QStringLiteral("localhost"));
            QVERIFY(shows(QString(), QString()));
            view.type(view.port(), other);
            QVERIFY(shows(QStringLiteral("second"), QString()));
            // Leaving a field unchanged keeps what the user typed.
            view.type(view.password(), QStringLiteral("typed"));
            view.type(view.port(), other);
            QVERIFY(shows(QStringLiteral("typed"), QString()));
            view.type(view.host(), QStringLiteral("127.0.0.1"));
            QVERIFY(shows(QString(), QString()));
            view.type(view.port(), QString::number(port));
            QVERIFY(shows(QStringLiteral("first"), QStringLiteral("first ipl")));
            view.type(view.host(), QStringLiteral("LOCALHOST"));
            QVERIFY(shows(QString(), QString()));
            view.apply();
        });
        QCOMPARE(run.channel().config().host, QStringLiteral("LOCALHOST"));
        const QString path = DataPaths::receiverPasswords();
        QVERIFY(readPasswordFile(path, receiverKey(QStringLiteral("localhost"), port)).isEmpty());
        QCOMPARE(readPasswordFile(path, receiverKey(QStringLiteral("127.0.0.1"), port)).password,
                 QStringLiteral("first"));
        QCOMPARE(readPasswordFile(path, receiverKey(QStringLiteral("localhost"), port + 1)).password,
                 QStringLiteral("second"));
    }

    void labelFollowsTheConnection()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const WindowRun run;
        const ReceiverChannel &channel = run.channel();
        ActivityCapture activity;
        QStringList seen;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            view.fill(QStringLiteral("127.0.0.1"), QString::number(kiwi.port()),
                      QStringLiteral("14.074"));
            view.apply();
            seen << view.connection()->text();
            QVERIFY(labelReaches(view, QStringLiteral("Connecting \u2014 trying /kiwi/0/SND")));
            seen << view.connection()->text();
            QVERIFY(labelReaches(view, connectedText(QStringLiteral("14.074000"))));
            const QString first = view.connection()->text();
            // Every frame refreshes the counts.
            QVERIFY(QTest::qWaitFor([&] { return view.connection()->text() != first; }, 5000));
            QCOMPARE(view.connection()->text(), channel.statusText());

            view.button(QStringLiteral("Disconnect"))->click();
            QCOMPARE(view.connection()->text(), QStringLiteral("Disconnected"));
            QVERIFY(activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
            QVERIFY(linkAtRest(run.engine()));

            view.apply();
            QVERIFY(labelReaches(view, connectedText(QStringLiteral("14.074000"))));
        });
        QCOMPARE(seen, (QStringList{QStringLiteral("Connecting \u2014 14.074000 MHz"),
                                    QStringLiteral("Connecting \u2014 trying /kiwi/0/SND")}));

        // Closing the dialog leaves the stream running, now without a label.
        QVERIFY(channel.streaming());
        const qint64 frames = channel.counters().sndFrames;
        QTRY_VERIFY(channel.counters().sndFrames > frames);
        QVERIFY(channel.streaming());
        QCOMPARE(activity.count(QStringLiteral("Kiwi receiver disconnected.")), 1);
    }

    void applyingWhileStreamingStartsAnew()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const WindowRun run;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            view.fill(QStringLiteral("127.0.0.1"), QString::number(kiwi.port()),
                      QStringLiteral("14.074"));
            view.apply();
            QVERIFY(labelReaches(view, connectedText(QStringLiteral("14.074000"))));
            QVERIFY(run.channel().session());
            QVERIFY(!QFile::exists(DataPaths::statusLog()));

            view.bands()->setCurrentIndex(3);
            view.apply();
            QCOMPARE(view.connection()->text(), QStringLiteral("Connecting \u2014 7.074000 MHz"));
            QVERIFY(labelReaches(view, connectedText(QStringLiteral("7.074000"))));
        });

        const QJsonArray sessions = QJsonDocument::fromJson(readFile(DataPaths::statusLog()))
                                        .object()
                                        .value(QStringLiteral("Sessions"))
                                        .toArray();
        QCOMPARE(sessions.size(), 1);
        const QJsonObject old = sessions.first().toObject();
        QCOMPARE(old.value(QStringLiteral("Host")).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(old.value(QStringLiteral("Port")).toInt(), int(kiwi.port()));
        QCOMPARE(old.value(QStringLiteral("FrequencyMhz")).toDouble(), 14.074);

        QCOMPARE(kiwi.requestedPaths(),
                 (QStringList{QStringLiteral("/kiwi/0/SND"), QStringLiteral("/kiwi/0/SND")}));
        QVERIFY(run.channel().session());
        QCOMPARE(run.channel().session()->frequencyMhz, 7.074);
        QTRY_COMPARE(kiwi.openClients(), 1);
        QVERIFY(kiwi.commandTexts().filter(QStringLiteral("freq=7074.000")).size() == 1);
    }

    // The channel list adds, removes, enables and names channels; Apply
    // puts the list in force and keeps it in the default profile.
    void channelListIsAppliedAndKept()
    {
        const quint16 port = freeLoopbackPort();
        const WindowRun run;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            view.fill(QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("14.074"));
            channelButton(view, QStringLiteral("Add Channel"))->click();
            QCOMPARE(view.channels()->count(), 2);
            QCOMPARE(view.channels()->currentRow(), 1);
            // A new channel starts on the receiver of the one chosen before.
            QCOMPARE(view.host()->text(), QStringLiteral("127.0.0.1"));
            QCOMPARE(view.port()->text(), QString::number(port));
            QVERIFY(view.channelName()->text().isEmpty());
            view.bands()->setCurrentIndex(3);
            view.channelName()->setText(QStringLiteral("Forty"));
            view.channelMode()->setCurrentIndex(view.channelMode()->findText(QStringLiteral("FT4")));

            channelButton(view, QStringLiteral("Add Channel"))->click();
            QCOMPARE(view.channels()->count(), 3);
            channelButton(view, QStringLiteral("Remove Channel"))->click();
            QCOMPARE(view.channels()->count(), 2);
            // Chosen again, a channel shows what was set for it.
            view.channels()->setCurrentRow(1);
            QCOMPARE(view.channelName()->text(), QStringLiteral("Forty"));
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.074000"));
            QCOMPARE(view.channelMode()->currentText(), QStringLiteral("FT4"));
            view.channels()->item(1)->setCheckState(Qt::Unchecked);
            QCOMPARE(run.engine().channels().size(), 1);

            view.apply();
            QCOMPARE(view.channels()->count(), 2);
            QVERIFY(view.channels()->item(1)->text().startsWith(QStringLiteral("Forty")));
        });
        QList<ChannelConfig> expected{ChannelConfig(), ChannelConfig()};
        for (ChannelConfig &config : expected) {
            config.host = QStringLiteral("127.0.0.1");
            config.port = port;
        }
        expected[1].frequencyMhz = 7.074;
        expected[1].mode = Mode::Ft4;
        expected[1].name = QStringLiteral("Forty");
        expected[1].enabled = false;
        QCOMPARE(run.engine().channelConfigs(), expected);
        QVERIFY(run.channel(0).probing());
        QVERIFY(!run.channel(1).probing());

        const QJsonArray kept = QJsonDocument::fromJson(readFile(DataPaths::defaultProfile()))
                                    .object()
                                    .value(QStringLiteral("Channels"))
                                    .toArray();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).toObject(), expected.at(0).toJson());
        QCOMPARE(kept.at(1).toObject(), expected.at(1).toJson());
        QCOMPARE(kept.at(1).toObject().value(QStringLiteral("Mode")).toString(), QStringLiteral("FT4"));

        // The next run starts with them.
        run.engine().disconnectChannels(false);
        const WindowRun next;
        QCOMPARE(next.engine().channelConfigs(), expected);
    }

    // A run keeps one channel at least.
    void lastChannelStays()
    {
        const WindowRun run;
        runReceiverDialog(run.window(), [&](const DialogView &view) {
            channelButton(view, QStringLiteral("Remove Channel"))->click();
            QCOMPARE(view.channels()->count(), 1);
        });
        QCOMPARE(run.engine().channels().size(), 1);
    }
};

// The class is declared in a .cpp file, so its moc code has to be included after it for the slots
// to be found.
FARLISTEN_TEST_MAIN(ReceiverDialogTest)
#include "tst_receiverdialog.moc"
