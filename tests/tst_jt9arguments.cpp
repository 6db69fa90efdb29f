#include "core/decode/jt9rules.h"
#include "support/ft4audio.h"
#include "support/ft8audio.h"
#include "support/realjt9.h"
#include "support/testenv.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

const QString slotWav = QStringLiteral("260102_120007.wav");

const QString strongCq = QStringLiteral("CQ W9XYZ EN37");

// Weak messages to jt9's example call, at the edge of decoding: in this
// noise, a-priori decoding for that call finds two that no other decoding
// does. A strong CQ beside them shows that jt9 ran.
QList<Ft8Signal> weakMessagesToExampleCall()
{
    const QStringList senders = {"W9XYZ", "G4ABC", "DL1AA", "JA1XYZ", "VK2AB", "PA3XY", "OH2BC", "F5ABC"};
    const QStringList reports = {"-15", "R-12", "RR73", "73", "-09", "R-18", "RRR", "-21"};
    QList<Ft8Signal> slot;
    for (int i = 0; i < senders.size(); ++i)
        slot << Ft8Signal{QStringLiteral("K1ABC %1 %2").arg(senders.at(i), reports.at(i)), 500.0 + 300 * i, 0.0,
                          -21.4};
    slot << Ft8Signal{strongCq, 2850, 0.0, -8};
    return slot;
}

} // namespace

class Jt9ArgumentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arguments_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("myCall");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("FT8, no call")
            << QStringLiteral("FT8") << QString() << QStringList{"--ft8", "-d", "3", "-L", "100", "-H", "1000", "-c", "b", "-x", "b", "/w/s.wav"};
        QTest::newRow("FT4, the listener's call in upper case")
            << QStringLiteral("FT4") << QStringLiteral(" dl1aa ") << QStringList{"--ft4", "-d", "3", "-L", "100", "-H", "1000", "-c", "DL1AA", "-x", "b", "/w/s.wav"};
        QTest::newRow("a blank call")
            << QStringLiteral("FT8") << QStringLiteral("   ") << QStringList{"--ft8", "-d", "3", "-L", "100", "-H", "1000", "-c", "b", "-x", "b", "/w/s.wav"};
        QTest::newRow("a compound call quoted")
            << QStringLiteral("FT8") << QStringLiteral("pa/k1abc") << QStringList{"--ft8", "-d", "3", "-L", "100", "-H", "1000", "-c", "'PA/K1ABC'", "-x", "b", "/w/s.wav"};
        QTest::newRow("a leading dash quoted, an apostrophe doubled")
            << QStringLiteral("FT8") << QStringLiteral("-K1'A") << QStringList{"--ft8", "-d", "3", "-L", "100", "-H", "1000", "-c", "'-K1''A'", "-x", "b", "/w/s.wav"};
    }

    void arguments()
    {
        QFETCH(QString, mode);
        QFETCH(QString, myCall);
        QFETCH(QStringList, arguments);
        QCOMPARE(jt9Arguments({*Modes::fromName(mode), 3, 100, 1000, myCall, QStringLiteral("/w/s.wav")}), arguments);
    }

    // jt9's own example calls find weak messages to K1ABC by a priori
    // decoding; the arguments of a listener without a call find none, and a
    // listener's call is read whole.
    void aprioriOnlyForTheListenersCall_data()
    {
        QTest::addColumn<QString>("myCall");
        QTest::addColumn<bool>("aprioriForK1abc");

        QTest::newRow("no call") << QString() << false;
        QTest::newRow("the listener is K1ABC") << QStringLiteral("K1ABC") << true;
        QTest::newRow("the listener is K1ABC/P, not K1ABC") << QStringLiteral("K1ABC/P") << false;
    }

    void aprioriOnlyForTheListenersCall()
    {
        QFETCH(QString, myCall);
        QFETCH(bool, aprioriForK1abc);
        QTemporaryDir folder;
        const QString wav = QDir(folder.path()).filePath(slotWav);
        writeWav(wav, ft8SlotAudio(weakMessagesToExampleCall(), 3));

        const QStringList exampleCalls = {"--ft8", "-d", "2", "-L", "200", "-H", "3000", wav};
        QVERIFY2(!aprioriMarks(realJt9Decodes(folder.path(), exampleCalls, Mode::Ft8)).isEmpty(),
                 "the slot must be one that jt9's example calls decode a priori");

        const QList<Ft8Decode> decodes =
            realJt9Decodes(folder.path(), jt9Arguments({Mode::Ft8, 2, 200, 3000, myCall, wav}), Mode::Ft8);
        QVERIFY(decodedMessages(decodes).contains(strongCq));
        QStringList beyondCq = aprioriMarks(decodes);
        beyondCq.removeAll(QStringLiteral("a1"));
        QCOMPARE(!beyondCq.isEmpty(), aprioriForK1abc);
    }

    // An FT4 slot decodes with the FT4 arguments, its lines read with "+",
    // its time taken from the file name.
    void ft4SlotDecodes()
    {
        const QList<Ft4Signal> slot = {{QStringLiteral("CQ K1ABC FN42"), 800, -8},
                                       {QStringLiteral("W9XYZ K1ABC -12"), 1500, -10},
                                       {QStringLiteral("K1ABC W9XYZ RR73"), 2200, -6}};
        QTemporaryDir folder;
        const QString wav = QDir(folder.path()).filePath(slotWav);
        writeWav(wav, ft4SlotAudio(slot));

        const QList<Ft8Decode> decodes =
            realJt9Decodes(folder.path(), jt9Arguments({Mode::Ft4, 2, 200, 3000, QString(), wav}), Mode::Ft4);
        QCOMPARE(decodedMessages(decodes),
                 QSet<QString>({"CQ K1ABC FN42", "K1ABC W9XYZ RR73", "W9XYZ K1ABC -12"}));
        for (const Ft8Decode &decode : decodes) {
            QCOMPARE(decode.time, QStringLiteral("120007"));
            QVERIFY2(decode.line.contains(QLatin1String(" +  ")), qPrintable(decode.line));
        }
    }
};

FARLISTEN_CORE_TEST_MAIN(Jt9ArgumentsTest)

#include "tst_jt9arguments.moc"
