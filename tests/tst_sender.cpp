#include "core/decode/sender.h"
#include "support/testenv.h"

class SenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sender_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("locator");
        QTest::newRow("cq with grid") << "CQ K1ABC FN42" << true << "K1ABC" << "FN42";
        QTest::newRow("cq without grid") << "CQ K1ABC" << true << "K1ABC" << "";
        QTest::newRow("cq dx") << "CQ DX K1ABC FN42" << true << "K1ABC" << "FN42";
        QTest::newRow("cq activity, no grid") << "CQ POTA W9XYZ" << true << "W9XYZ" << "";
        // A number may stand between CQ and the call just as DX or POTA may, and must not be taken
        // for the call.
        QTest::newRow("cq frequency") << "CQ 250 K1ABC FN42" << true << "K1ABC" << "FN42";
        QTest::newRow("cq portable") << "CQ K1ABC/P FN42" << true << "K1ABC/P" << "FN42";
        QTest::newRow("cq compound call") << "CQ PJ4/K1ABC" << true << "PJ4/K1ABC" << "";
        QTest::newRow("cq digit-first call") << "CQ 3DA0XYZ KG53" << true << "3DA0XYZ" << "KG53";
        QTest::newRow("lower case") << "cq k1abc fn42" << true << "K1ABC" << "FN42";
        QTest::newRow("reply with grid") << "K1ABC W9XYZ EN37" << true << "W9XYZ" << "EN37";
        QTest::newRow("report") << "K1ABC W9XYZ -12" << true << "W9XYZ" << "";
        QTest::newRow("positive report") << "K1ABC W9XYZ +05" << true << "W9XYZ" << "";
        QTest::newRow("R report") << "W9XYZ K1ABC R-07" << true << "K1ABC" << "";
        QTest::newRow("R positive report") << "W9XYZ K1ABC R+03" << true << "K1ABC" << "";
        QTest::newRow("RRR") << "K1ABC W9XYZ RRR" << true << "W9XYZ" << "";
        // RR73 has the same two letters and two digits as a grid such as FN42, so without a
        // special case the sender would get a false locator.
        QTest::newRow("RR73 is no grid") << "K1ABC W9XYZ RR73" << true << "W9XYZ" << "";
        QTest::newRow("73") << "K1ABC W9XYZ 73" << true << "W9XYZ" << "";
        QTest::newRow("hashed addressee") << "<...> W9XYZ -10" << true << "W9XYZ" << "";
        // Brackets count by position: around the addressee they do no harm, but around the sender
        // they leave no result, although the call inside is readable.
        QTest::newRow("hashed sender") << "K1ABC <W9XYZ> -10" << false << "" << "";
        QTest::newRow("hashed cq") << "CQ <PJ4/K1ABC>" << false << "" << "";
        QTest::newRow("free text") << "TNX BOB 73 GL" << false << "" << "";
        QTest::newRow("free text of three words") << "HELLO WORLD 73" << false << "" << "";
        QTest::newRow("two calls alone") << "K1ABC W9XYZ" << false << "" << "";
        QTest::newRow("R before grid") << "K1ABC W9XYZ R EN37" << false << "" << "";
        QTest::newRow("six-character grid") << "CQ K1ABC FN42AB" << false << "" << "";
        QTest::newRow("cq sign-off") << "CQ K1ABC RR73" << false << "" << "";
        QTest::newRow("cq modifier alone") << "CQ DX" << false << "" << "";
        QTest::newRow("cq alone") << "CQ" << false << "" << "";
        // FN42 stands where a call would follow a modifier, and must not be taken for one.
        QTest::newRow("cq grid, no call") << "CQ ABC FN42" << false << "" << "";
        QTest::newRow("four words") << "K1ABC W9XYZ EN37 73" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
    }

    void sender()
    {
        QFETCH(QString, message);
        QFETCH(bool, found);
        QFETCH(QString, call);
        QFETCH(QString, locator);
        const std::optional<Sender> sender = senderOf(message);
        QCOMPARE(sender.has_value(), found);
        // Rows without a sender end here, so their empty call and locator columns are never
        // compared.
        if (!sender)
            return;
        QCOMPARE(sender->call, call);
        QCOMPARE(sender->locator, locator);
    }
};

FARLISTEN_CORE_TEST_MAIN(SenderTest)
#include "tst_sender.moc"
