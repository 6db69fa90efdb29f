#include "gui/mainwindow.h"
#include "core/store/goodreceiverfile.h"
#include "core/base/settingsstore.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/modalwatcher.h"
#include "support/receiverdialogview.h"
#include "support/receiverlink.h"
#include "support/testenv.h"
#include "support/profilefile.h"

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
#include <QPushButton>
#include <functional>

namespace {

const QString removedKeys = QStringLiteral("receivers/removedKeys");

QString connectedText(const QString &mhz)
{
    return QStringLiteral("Connected \u2014 %1 MHz\nEndpoint: /kiwi/0/SND\nSND: ").arg(mhz);
}

} // namespace

class ReceiverDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QDir(MainWindow::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
        writeSetting(removedKeys, QStringList());
    }

    void layout()
    {
        MainWindow window;
        runReceiverDialog(window, [&](const DialogView &view) {
            QCOMPARE(view.dialog->parentWidget(), &window);
            QCOMPARE(view.dialog->minimumSize(), QSize(700, 295));
            QCOMPARE(view.dialog->size(), QSize(760, 315));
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
            auto *grid = qobject_cast<QGridLayout *>(view.dialog->layout());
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
        });
    }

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
        MainWindow window;
        window.kiwiHost = QStringLiteral("Rx.Example.org");
        window.kiwiPort = 8074;
        if (!frequencyFile.isEmpty())
            writeFile(MainWindow::frequencyFilePath(), frequencyFile);
        runReceiverDialog(window, [&](const DialogView &view) {
            QCOMPARE(view.host()->text(), QStringLiteral("Rx.Example.org"));
            QCOMPARE(view.port()->text(), QStringLiteral("8074"));
            QCOMPARE(view.mhz()->text(), mhz);
            QCOMPARE(view.bands()->currentText(), band);
            QCOMPARE(view.connection()->text(), window.receiverStatusText());
            QCOMPARE(window.receiverStatusLabel, view.connection());
        });
    }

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
        MainWindow window;
        // The decoder search runs once the event loop starts and may save the profile.
        QVERIFY(runQueuedWork());
        const QByteArray profile = readFile(MainWindow::defaultProfilePath());
        writeSetting(removedKeys, QStringList{QStringLiteral("h:8073")});
        ActivityCapture activity;
        runReceiverDialog(window, [&](const DialogView &view) {
            view.fill(host, port, mhz);
            view.apply();
            QCOMPARE(view.connection()->text(), message);
            QVERIFY(view.dialog->isVisible());
        });
        QCOMPARE(window.kiwiHost, QStringLiteral("20417.proxy.kiwisdr.com"));
        QCOMPARE(window.kiwiPort, 8073);
        QCOMPARE(window.frequencyMhz, 14.074);
        QVERIFY(!window.probing);
        QCOMPARE(readFile(MainWindow::defaultProfilePath()), profile);
        QVERIFY(!QFile::exists(MainWindow::frequencyFilePath()));
        QCOMPARE(readSetting(removedKeys).toStringList(), QStringList{QStringLiteral("h:8073")});
        QVERIFY(activity.lines().isEmpty());
    }

    void bandChoice()
    {
        MainWindow window;
        runReceiverDialog(window, [&](const DialogView &view) {
            view.mhz()->setText(QStringLiteral("7.1"));
            view.bands()->setCurrentIndex(12);
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.1"));
            view.bands()->setCurrentIndex(3);
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.074000"));
            view.mhz()->setText(QStringLiteral("7.075"));
            view.bands()->setCurrentIndex(12);
            QCOMPARE(view.mhz()->text(), QStringLiteral("7.075"));
        });
        QCOMPARE(window.frequencyMhz, 14.074);
    }

    void goodReceiverChoice()
    {
        writeFile(MainWindow::goodReceiversPath(), R"([
            {"Host": "Rx.One", "Port": 8074, "FrequencyMhz": 7.074, "LastDecodeCount": 3},
            {"Host": "rx.two", "FrequencyMhz": 7.0745}
        ])");
        MainWindow window;
        runReceiverDialog(window, [&](const DialogView &view) {
            QCOMPARE(view.goodReceivers()->count(), 3);
            QCOMPARE(view.host()->text(), window.kiwiHost);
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
        QCOMPARE(window.kiwiPort, 8073);
        QCOMPARE(window.frequencyMhz, 14.074);
    }

    void removeThenApplyAgain()
    {
        const int port = freeLoopbackPort();
        writeFile(MainWindow::goodReceiversPath(), QStringLiteral(R"([
            {"Host": "LocalHost", "Port": %1, "FrequencyMhz": 7.074},
            {"Host": "rx.two", "Port": 8075, "FrequencyMhz": 10.136}
        ])").arg(port).toUtf8());
        MainWindow window;
        runReceiverDialog(window, [&](const DialogView &view) {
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
        QCOMPARE(window.kiwiHost, QStringLiteral("LocalHost"));
        QCOMPARE(window.kiwiPort, port);
        QCOMPARE(window.frequencyMhz, 7.074);
    }

    void applyStoresAndConnects()
    {
        const quint16 port = freeLoopbackPort();
        writeSetting(removedKeys, QStringList{QStringLiteral("other:1"),
                                              QStringLiteral("LOCALHOST:%1").arg(port),
                                              QStringLiteral("localhost:%1").arg(port)});
        MainWindow window;
        QString shown;
        runReceiverDialog(window, [&](const DialogView &view) {
            view.fill(QStringLiteral("  LocalHost\t"), QStringLiteral(" %1 ").arg(port),
                      QStringLiteral(" 3000 "));
            view.apply();
            shown = view.connection()->text();
            QVERIFY(view.dialog->isVisible());
        });
        QCOMPARE(shown, QStringLiteral("Connecting \u2014 3000.000000 MHz"));
        QCOMPARE(window.kiwiHost, QStringLiteral("LocalHost"));
        QCOMPARE(window.kiwiPort, int(port));
        QCOMPARE(window.frequencyMhz, 3000.0);
        QCOMPARE(readSetting(removedKeys).toStringList(), QStringList{QStringLiteral("other:1")});
        const QJsonObject profile = QJsonDocument::fromJson(readFile(MainWindow::defaultProfilePath())).object();
        QCOMPARE(profile.value(QStringLiteral("Host")).toString(), QStringLiteral("LocalHost"));
        QCOMPARE(profile.value(QStringLiteral("Port")).toInt(), int(port));
        QCOMPARE(readFile(MainWindow::frequencyFilePath()), QByteArray("3000.000000"));
        // Closing the dialog leaves the connection attempt running.
        QVERIFY(window.probing);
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
        MainWindow window;
        window.kiwiHost = QStringLiteral("127.0.0.1");
        window.kiwiPort = port;
        runReceiverDialog(window, [&](const DialogView &view) {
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
        QCOMPARE(window.kiwiHost, QStringLiteral("LOCALHOST"));
        QVERIFY(window.receiverPasswords.isEmpty());
        const QString path = MainWindow::receiverPasswordsPath();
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
        MainWindow window;
        ActivityCapture activity;
        QStringList seen;
        runReceiverDialog(window, [&](const DialogView &view) {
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
            QCOMPARE(view.connection()->text(), window.receiverStatusText());

            view.button(QStringLiteral("Disconnect"))->click();
            QCOMPARE(view.connection()->text(), QStringLiteral("Disconnected"));
            QVERIFY(activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
            QVERIFY(!window.kiwiSocket);

            view.apply();
            QVERIFY(labelReaches(view, connectedText(QStringLiteral("14.074000"))));
        });
        QCOMPARE(seen, (QStringList{QStringLiteral("Connecting \u2014 14.074000 MHz"),
                                    QStringLiteral("Connecting \u2014 trying /kiwi/0/SND")}));

        // Closing the dialog leaves the stream running, now without a label.
        QVERIFY(window.sndVerified);
        const qint64 frames = window.sndFrames;
        QTRY_VERIFY(window.sndFrames > frames);
        QVERIFY(window.sndVerified);
        QCOMPARE(activity.count(QStringLiteral("Kiwi receiver disconnected.")), 1);
    }

    void applyingWhileStreamingStartsAnew()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        MainWindow window;
        runReceiverDialog(window, [&](const DialogView &view) {
            view.fill(QStringLiteral("127.0.0.1"), QString::number(kiwi.port()),
                      QStringLiteral("14.074"));
            view.apply();
            QVERIFY(labelReaches(view, connectedText(QStringLiteral("14.074000"))));
            QVERIFY(window.sessionActive);
            QVERIFY(!QFile::exists(MainWindow::statusLogPath()));

            view.bands()->setCurrentIndex(3);
            view.apply();
            QCOMPARE(view.connection()->text(), QStringLiteral("Connecting \u2014 7.074000 MHz"));
            QVERIFY(labelReaches(view, connectedText(QStringLiteral("7.074000"))));
        });

        const QJsonArray sessions = QJsonDocument::fromJson(readFile(MainWindow::statusLogPath()))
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
        QVERIFY(window.sessionActive);
        QCOMPARE(window.sessionFrequencyMhz, 7.074);
        QTRY_COMPARE(kiwi.openClients(), 1);
        QVERIFY(kiwi.commandTexts().filter(QStringLiteral("freq=7074.000")).size() == 1);
    }
};

FARLISTEN_TEST_MAIN(ReceiverDialogTest)
#include "tst_receiverdialog.moc"
