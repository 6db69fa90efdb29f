#include "core/link/receiversettings.h"
#include "support/testenv.h"

class ReceiverSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presetTexts()
    {
        QStringList texts;
        for (const BandPreset &preset : bandPresets())
            texts << preset.text();
        const QStringList expected{
            QStringLiteral("160 m FT8 \u2014 1.840000"),  QStringLiteral("80 m FT8 \u2014 3.573000"),
            QStringLiteral("60 m FT8 \u2014 5.357000"),   QStringLiteral("40 m FT8 \u2014 7.074000"),
            QStringLiteral("30 m FT8 \u2014 10.136000"),  QStringLiteral("20 m FT8 \u2014 14.074000"),
            QStringLiteral("17 m FT8 \u2014 18.100000"),  QStringLiteral("15 m FT8 \u2014 21.074000"),
            QStringLiteral("12 m FT8 \u2014 24.915000"),  QStringLiteral("10 m FT8 \u2014 28.074000"),
            QStringLiteral("6 m FT8 \u2014 50.313000"),   QStringLiteral("2 m FT8 \u2014 144.174000"),
        };
        QCOMPARE(texts, expected);
        QCOMPARE(customFrequencyText(), QStringLiteral("Custom frequency"));
    }

    void bandIndex_data()
    {
        QTest::addColumn<double>("mhz");
        QTest::addColumn<int>("index");
        QTest::newRow("20 m") << 14.074 << 5;
        QTest::newRow("160 m") << 1.84 << 0;
        QTest::newRow("2 m") << 144.174 << 11;
        QTest::newRow("neighbour") << 14.075 << 12;
        QTest::newRow("just inside") << 14.0740004 << 5;
        QTest::newRow("just outside") << 14.0740006 << 12;
        QTest::newRow("below by rounding") << 14.073999999999 << 5;
        QTest::newRow("typed text") << QString("7.074000").toDouble() << 3;
        QTest::newRow("zero") << 0.0 << 12;
    }

    void bandIndex()
    {
        QFETCH(double, mhz);
        QFETCH(int, index);
        QCOMPARE(bandListIndex(mhz), index);
    }

    void check_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("mhz");
        QTest::addColumn<QString>("message");

        const QString hostMessage = QStringLiteral("Receiver host is required.");
        const QString portMessage = QStringLiteral("Port must be 1 through 65535.");
        const QString mhzMessage = QStringLiteral("Enter a valid frequency in MHz.");
        const QString hostHint = QStringLiteral("Enter the receiver's host name; the port goes in Port");
        QTest::newRow("valid") << "rx.example.org" << "8073" << "14.074" << QString();
        QTest::newRow("blank host") << "   " << "8073" << "14.074" << hostMessage;
        QTest::newRow("all invalid") << "" << "abc" << "zero" << hostMessage;
        QTest::newRow("port zero") << "h" << "0" << "14.074" << portMessage;
        QTest::newRow("port 65536") << "h" << "65536" << "14.074" << portMessage;
        QTest::newRow("port letters") << "h" << "80a" << "14.074" << portMessage;
        QTest::newRow("port blank") << "h" << "" << "14.074" << portMessage;
        QTest::newRow("port negative") << "h" << "-1" << "14.074" << portMessage;
        QTest::newRow("port fraction") << "h" << "8073.5" << "14.074" << portMessage;
        QTest::newRow("port and frequency invalid") << "h" << "0" << "x" << portMessage;
        QTest::newRow("port 1") << "h" << "1" << "14.074" << QString();
        QTest::newRow("port 65535") << "h" << "65535" << "14.074" << QString();
        QTest::newRow("lowest frequency") << "h" << "8073" << "0.001" << QString();
        QTest::newRow("highest frequency") << "h" << "8073" << "3000" << QString();
        QTest::newRow("below lowest") << "h" << "8073" << "0.0009" << mhzMessage;
        QTest::newRow("above highest") << "h" << "8073" << "3000.5" << mhzMessage;
        QTest::newRow("decimal comma") << "h" << "8073" << "14,074"
                                       << mhzMessage + QStringLiteral(" The decimal mark is a point: 14.074");
        QTest::newRow("decimal comma, out of range") << "h" << "8073" << "3000,5" << mhzMessage;
        QTest::newRow("two commas") << "h" << "8073" << "14,074,0" << mhzMessage;
        QTest::newRow("comma and point") << "h" << "8073" << "1,014.074" << mhzMessage;
        QTest::newRow("url host") << "http://kiwi.example:8073/" << "8073" << "14.074" << hostHint;
        QTest::newRow("host and port") << "kiwi.example:8073" << "8073" << "x" << hostHint;
        QTest::newRow("not a number") << "h" << "8073" << "nan" << mhzMessage;
        QTest::newRow("blank frequency") << "h" << "8073" << " " << mhzMessage;
    }

    void check()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, mhz);
        QFETCH(QString, message);
        QCOMPARE(checkReceiverSettings(host, port, mhz).message, message);
    }

    void hosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("name") << "kiwi.example.org" << true;
        QTest::newRow("single label") << "localhost" << true;
        QTest::newRow("proxy name") << "21234.proxy2.kiwisdr.com" << true;
        QTest::newRow("root dot") << "kiwi.example.org." << true;
        QTest::newRow("underscore, hyphen") << "my_kiwi-2.example" << true;
        QTest::newRow("letters beyond ASCII") << QStringLiteral("empfänger.example") << true;
        QTest::newRow("IPv4") << "192.0.2.7" << true;
        QTest::newRow("IPv6") << "2001:db8::7" << true;
        QTest::newRow("IPv6 in brackets") << "[2001:db8::7]" << true;
        QTest::newRow("http URL") << "http://kiwi.example.org:8073/" << false;
        QTest::newRow("ws URL") << "ws://kiwi.example.org" << false;
        QTest::newRow("host:port") << "kiwi.example.org:8073" << false;
        QTest::newRow("IPv4:port") << "192.0.2.7:8073" << false;
        QTest::newRow("IPv6 in brackets with port") << "[2001:db8::7]:8073" << false;
        QTest::newRow("IPv4 in brackets") << "[192.0.2.7]" << false;
        QTest::newRow("path") << "kiwi.example.org/kiwi" << false;
        QTest::newRow("space") << "kiwi example.org" << false;
        QTest::newRow("empty label") << "kiwi..example" << false;
        QTest::newRow("leading hyphen") << "-kiwi.example" << false;
        QTest::newRow("label of 64") << QString(64, QLatin1Char('a')) + ".example" << false;
        QTest::newRow("label of 63") << QString(63, QLatin1Char('a')) + ".example" << true;
        QTest::newRow("dot alone") << "." << false;
    }

    void hosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        QCOMPARE(isReceiverHost(host), accepted);
    }

    void checkTrimsAndKeepsCase()
    {
        const ReceiverSettingsCheck check = checkReceiverSettings(
            QStringLiteral("  Rx.Example.ORG \t"), QStringLiteral(" 8073 "), QStringLiteral(" 7.074 "));
        QVERIFY(check.message.isEmpty());
        QCOMPARE(check.settings.host, QStringLiteral("Rx.Example.ORG"));
        QCOMPARE(check.settings.port, 8073);
        QCOMPARE(check.settings.frequencyMhz, 7.074);
    }

    void removedKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("kept");
        const QString key = QStringLiteral("rx.example.org:8073");
        QTest::newRow("absent") << QStringList{"a:1", "b:2"} << QStringList{"a:1", "b:2"};
        QTest::newRow("empty") << QStringList() << QStringList();
        QTest::newRow("present") << QStringList{"a:1", key, "b:2"} << QStringList{"a:1", "b:2"};
        QTest::newRow("other case and twice")
            << QStringList{"RX.Example.org:8073", "a:1", key} << QStringList{"a:1"};
        QTest::newRow("other port") << QStringList{"rx.example.org:8074"}
                                    << QStringList{"rx.example.org:8074"};
    }

    void removedKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, kept);
        QCOMPARE(withoutReceiverKey(keys, QStringLiteral("rx.example.org:8073")), kept);
    }
};

FARLISTEN_CORE_TEST_MAIN(ReceiverSettingsTest)
#include "tst_receiversettings.moc"
