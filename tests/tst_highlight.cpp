#include "gui/highlightrules.h"
#include "gui/mainwindow.h"
#include "core/base/settingsstore.h"
#include "support/jt9lines.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"
#include "support/windowrun.h"

#include <QAction>
#include <QInputDialog>
#include <QTableWidget>

namespace {

const QString highlightSetting = QStringLiteral("highlight/calls");

// Answers the highlight dialog with the given texts in turn (a null text
// cancels) and records the text each dialog opened with.
struct HighlightDialogAnswers
{
    QStringList answers;
    QStringList openedWith;

    // The handler captures this object by pointer, so the answers must outlive the watcher; each
    // test declares them first for that reason.
    ModalWatcher::Handler handler()
    {
        return [this](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            // Message boxes, such as the one for an invalid call, use up no answer and are left to
            // the watcher.
            if (!input)
                return false;
            openedWith << input->textValue();
            // When the answers run out, the null text cancels, so a dialog that keeps reopening
            // cannot loop forever.
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (answer.isNull()) {
                input->reject();
            } else {
                input->setTextValue(answer);
                input->accept();
            }
            return true;
        };
    }
};

QString line(const char *message)
{
    // Signal report, time offset and frequency are the same for every row, so rows differ only in
    // their message.
    return jt9Line(-10, QStringLiteral("0.2"), 1000, QLatin1String(message));
}

void editHighlightCalls(MainWindow &window)
{
    menuCommand(window, QStringLiteral("Highlight Calls..."))->trigger();
}

} // namespace

class HighlightTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every window of this program runs its bridge on a port of its own.
    void initTestCase()
    {
        writeProfileWithFreeBridgePort();
    }

    void init()
    {
        writeSetting(highlightSetting, QStringList());
    }

    // The slash counts as part of a call, so Q1ABC does not match Q1ABC/P or Q4/Q1ABC, while angle
    // brackets merely delimit it.
    void wholeCallPattern_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("plain") << "Q1ABC" << "CQ Q1ABC FN42" << true;
        QTest::newRow("first word") << "Q1ABC" << "Q1ABC Q9XYZ -12" << true;
        QTest::newRow("lower-case message") << "Q1ABC" << "cq q1abc fn42" << true;
        QTest::newRow("longer call") << "Q1ABC" << "CQ Q1ABCD FN42" << false;
        QTest::newRow("portable suffix") << "Q1ABC" << "CQ Q1ABC/P" << false;
        QTest::newRow("prefix") << "Q1ABC" << "CQ Q4/Q1ABC" << false;
        QTest::newRow("portable call") << "Q1ABC/P" << "CQ Q1ABC/P" << true;
        QTest::newRow("portable call, plain message") << "Q1ABC/P" << "CQ Q1ABC" << false;
        QTest::newRow("angle brackets") << "Q1ABC" << "<Q1ABC> Q9XYZ" << true;
        QTest::newRow("blank message") << "Q1ABC" << "   " << false;
    }

    void wholeCallPattern()
    {
        QFETCH(QString, call);
        QFETCH(QString, message);
        QFETCH(bool, highlighted);
        // The tested call stands second, behind one that occurs in no message, so a match also
        // proves that the search goes past the first entry.
        QCOMPARE(messageHasCall(message, {QStringLiteral("Q9ZZZ"), call}), highlighted);
        QVERIFY(!messageHasCall(message, {}));
    }

    void storedListLoading()
    {
        QStringList stored;
        for (int i = 0; i < 12; ++i)
            stored << QStringLiteral("Q%1AA").arg(i);
        writeSetting(highlightSetting, stored);
        const WindowRun run;
        QCOMPARE(run.window().highlightCalls(), stored.mid(0, 10));

        writeSetting(highlightSetting, QStringList{"q1abc ", "Q1 ABC", "Q1ABCDEFGHIJKLMN", "Q1-AB", "",
                                                   "Q1ABC", "q4/q1abc"});
        const MainWindow again(run.engine());
        QCOMPARE(again.highlightCalls(), (QStringList{"Q1ABC", "Q4/Q1ABC"}));
    }

    void dialogKeepsOneOfRepeatedCalls()
    {
        const WindowRun run;
        MainWindow &window = run.window();
        HighlightDialogAnswers answers{{QStringLiteral("q1aw\r\n\r\nQ1AW\n  q2xy  ")}, {}};
        ModalWatcher watcher(answers.handler());
        editHighlightCalls(window);
        QCOMPARE(window.highlightCalls(), (QStringList{"Q1AW", "Q2XY"}));
        QCOMPARE(readSetting(highlightSetting).toStringList(), (QStringList{"Q1AW", "Q2XY"}));
        QCOMPARE(watcher.titles(), QStringList{"Highlight Calls"});
        QCOMPARE(watcher.seen.first().text,
                 QStringLiteral("Enter up to 10 complete callsigns, one per line.\n"
                                "Matching decode rows will be highlighted yellow."));
    }

    void invalidEntryReopensDialog()
    {
        writeSetting(highlightSetting, QStringList{"Q9ZZZ"});
        const WindowRun run;
        MainWindow &window = run.window();
        const QString typed = QStringLiteral("Q1AW\nq1 abc\nQ2/\u00c4");
        HighlightDialogAnswers answers{{typed, QString()}, {}};
        ModalWatcher watcher(answers.handler());
        editHighlightCalls(window);
        QCOMPARE(watcher.titles(), (QStringList{"Highlight Calls", "Invalid Callsign", "Highlight Calls"}));
        QCOMPARE(watcher.seen.at(1).text,
                 QStringLiteral("\"Q1 ABC\" is not a valid callsign entry. Use only letters, numbers, "
                                "and /, with no spaces."));
        QCOMPARE(answers.openedWith, (QStringList{"Q9ZZZ", typed}));
        QCOMPARE(window.highlightCalls(), QStringList{"Q9ZZZ"});
        QCOMPARE(readSetting(highlightSetting).toStringList(), QStringList{"Q9ZZZ"});
    }

    void tooManyCallsReopensDialog()
    {
        const WindowRun run;
        MainWindow &window = run.window();
        QStringList calls;
        for (int i = 0; i < 11; ++i)
            calls << QStringLiteral("Q%1AA").arg(i);
        const QString eleven = calls.join('\n');
        // Blank and repeated lines do not count toward the ten.
        const QString ten = calls.mid(0, 10).join("\n\n") + "\nq0aa\n";
        HighlightDialogAnswers answers{{eleven, ten}, {}};
        ModalWatcher watcher(answers.handler());
        editHighlightCalls(window);
        QCOMPARE(watcher.titles(), (QStringList{"Highlight Calls", "Too Many Callsigns", "Highlight Calls"}));
        QCOMPARE(watcher.seen.at(1).text, QStringLiteral("Enter no more than 10 callsigns."));
        QCOMPARE(answers.openedWith.at(1), eleven);
        QCOMPARE(window.highlightCalls(), calls.mid(0, 10));
    }

    void cancelChangesNothing()
    {
        writeSetting(highlightSetting, QStringList{"Q9ZZZ"});
        const WindowRun run;
        MainWindow &window = run.window();
        HighlightDialogAnswers answers;
        ModalWatcher watcher(answers.handler());
        editHighlightCalls(window);
        QCOMPARE(window.highlightCalls(), QStringList{"Q9ZZZ"});
        QCOMPARE(readSetting(highlightSetting).toStringList(), QStringList{"Q9ZZZ"});
    }

    void changedListRecoloursRows()
    {
        writeSetting(highlightSetting, QStringList{"Q1ABC"});
        const WindowRun run;
        MainWindow &window = run.window();
        showSlot(run.channel(), QStringLiteral("12:00:00"), {line("CQ Q1ABC FN42"), line("CQ Q2DEF FN42")});
        QTableWidget *table = window.findChild<QTableWidget *>();
        for (int column = 0; column < 5; ++column) {
            QCOMPARE(table->item(0, column)->background(), QBrush(QColor(255, 255, 0)));
            QCOMPARE(table->item(0, column)->foreground(), QBrush(QColor(0, 0, 0)));
            QCOMPARE(table->item(1, column)->data(Qt::BackgroundRole), QVariant());
        }

        table->selectRow(1);
        HighlightDialogAnswers answers{{QStringLiteral("Q2DEF")}, {}};
        ModalWatcher watcher(answers.handler());
        editHighlightCalls(window);
        QCOMPARE(table->item(0, 4)->data(Qt::BackgroundRole), QVariant());
        QCOMPARE(table->item(0, 4)->data(Qt::ForegroundRole), QVariant());
        QCOMPARE(table->item(1, 4)->background(), QBrush(QColor(255, 255, 0)));
        // The current row is now highlighted, so it is no longer shown selected.
        QVERIFY(table->selectionModel()->selectedRows().isEmpty());

        // Confirming an empty text clears the list and every colour.
        answers.answers = QStringList{QStringLiteral("")};
        editHighlightCalls(window);
        QVERIFY(window.highlightCalls().isEmpty());
        QVERIFY(readSetting(highlightSetting).toStringList().isEmpty());
        QCOMPARE(table->item(1, 4)->data(Qt::BackgroundRole), QVariant());
    }
};

FARLISTEN_TEST_MAIN(HighlightTest)
#include "tst_highlight.moc"
