#include "gui/helptext.h"
#include "gui/mainwindow.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/profilefile.h"
#include "support/windowrun.h"

#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>

class HelpAboutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every window of this program runs its bridge on a port of its own.
    void initTestCase()
    {
        writeProfileWithFreeBridgePort();
    }

    void textHasItsFortyTwoLines()
    {
        const QStringList lines = helpText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 42);
        QCOMPARE(lines.at(0), QStringLiteral("GETTING STARTED"));
        QCOMPARE(lines.at(3), QStringLiteral("2. Enter the Kiwi serial number, host and port. Enable "
                                             "the proxy option when using a proxy.kiwisdr.com proxy "
                                             "address, then select Apply or OK."));
        QCOMPARE(lines.at(37), QStringLiteral("TORV Farlisten v1.03"));
        QVERIFY(lines.at(38).contains(QStringLiteral("Qt %1 ").arg(QT_VERSION_MAJOR)));
        QVERIFY(lines.at(38).contains(QStringLiteral("C++")));
        QVERIFY(!helpText().endsWith(QLatin1Char('\n')));
        for (int blank : {1, 8, 10, 12, 14, 16, 18, 23, 25, 28, 31, 34, 36})
            QVERIFY2(lines.at(blank).isEmpty(), qPrintable(QString::number(blank + 1)));
    }

    void dialogIsModalUntilOk()
    {
        const WindowRun run;
        MainWindow &window = run.window();
        window.show();
        QString shownText;
        QSize shownSize;
        ModalWatcher watcher([&](QWidget *modal) {
            shownSize = modal->size();
            if (auto *view = modal->findChild<QPlainTextEdit *>())
                shownText = view->toPlainText();
            return false;
        });
        menuCommand(window, QStringLiteral("Help / About TORV Farlisten"))->trigger();
        QCOMPARE(watcher.titles(), QStringList{QStringLiteral("Help / About TORV Farlisten")});
        QCOMPARE(shownSize, QSize(660, 560));
        QCOMPARE(shownText, helpText());
    }
};

FARLISTEN_TEST_MAIN(HelpAboutTest)
#include "tst_helpabout.moc"
