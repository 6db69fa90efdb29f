#include "core/store/profile.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

const Profile settings{QStringLiteral("12345"), QStringLiteral("h"), 8000, true, QStringLiteral("/usr/bin/jt9"), 27777};

// The channel the six keys give, before the profile's own host and port.
const ChannelConfig current{QStringLiteral("h"), 8000, 14.074, Mode::Ft8, QString(), true};

ChannelConfig channel(const char *host, quint16 port, double mhz, Mode mode = Mode::Ft8, const char *name = "",
                      bool enabled = true)
{
    return {QString::fromLatin1(host), port, mhz, mode, QString::fromLatin1(name), enabled};
}

} // namespace

Q_DECLARE_METATYPE(ChannelConfig)

class ProfileRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only a profile is taken for one, so that Save Profile never writes
    // over the status log or the good receivers list.
    void whatIsAProfile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QString notProfile = QStringLiteral("Not a profile: /data/x.json");
        QTest::newRow("six keys") << QByteArray(R"({"Serial": "1", "Host": "h", "Port": 8073, "UseProxy": true,
                                                   "Jt9Path": "", "BridgePort": 27777})")
                                  << QString();
        QTest::newRow("one key") << QByteArray(R"({"Port": 1234})") << QString();
        QTest::newRow("a mistyped key is still a profile's") << QByteArray(R"({"Port": "8073"})") << QString();
        QTest::newRow("channels") << QByteArray(R"({"BridgePort": 27777, "Channels": []})") << QString();
        QTest::newRow("status log") << QByteArray(R"({"sessions": [{"host": "h", "port": 8073}]})") << notProfile;
        QTest::newRow("good receivers list") << QByteArray(R"([{"Host": "h", "Port": 8073}])") << notProfile;
        QTest::newRow("a foreign key beside") << QByteArray(R"({"Host": "rx", "Colour": "red"})") << notProfile;
        QTest::newRow("empty object") << QByteArray("{}") << notProfile;
        QTest::newRow("letter case counts") << QByteArray(R"({"host": "rx"})") << notProfile;
        QTest::newRow("not JSON") << QByteArray(R"({"Port": )")
                                  << QStringLiteral("The profile is not valid JSON: unterminated object");
    }

    void whatIsAProfile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const ProfileFileRead read = readProfileText(text, QStringLiteral("/data/x.json"));
        QCOMPARE(read.error, error);
        QCOMPARE(read.object.has_value(), error.isEmpty());
        QCOMPARE(isProfile(QJsonDocument::fromJson(text)), error.isEmpty());
    }

    void channelsRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVector<ChannelConfig>>("channels");
        QTest::newRow("six keys: one channel")
            << QByteArray(R"({"Serial": "1", "Host": "rx.example", "Port": 8074, "UseProxy": false})")
            << QVector<ChannelConfig>{channel("rx.example", 8074, 14.074)};
        QTest::newRow("no host nor port: the current one") << QByteArray(R"({"BridgePort": 1})")
                                                           << QVector<ChannelConfig>{current};
        QTest::newRow("mistyped keys keep the current values")
            << QByteArray(R"({"Host": 5, "Port": 8073.5})") << QVector<ChannelConfig>{current};
        QTest::newRow("a port beyond 65535 is not taken") << QByteArray(R"({"Port": 70000})")
                                                          << QVector<ChannelConfig>{current};
        QTest::newRow("two channels")
            << QByteArray(R"({"Channels": [
                   {"Host": "a.example", "Port": 8073, "FrequencyMhz": 14.074, "Mode": "FT8", "Name": "20 m",
                    "Enabled": true},
                   {"Host": "b.example", "Port": 8074, "FrequencyMhz": 7.0475, "Mode": "FT4", "Name": "",
                    "Enabled": false}]})")
            << QVector<ChannelConfig>{channel("a.example", 8073, 14.074, Mode::Ft8, "20 m"),
                                      channel("b.example", 8074, 7.0475, Mode::Ft4, "", false)};
        QTest::newRow("optional keys left out, mode in small letters")
            << QByteArray(R"({"Channels": [{"Host": " a.example ", "Port": 1, "FrequencyMhz": 3000},
                                           {"Host": "b", "Port": 65535, "FrequencyMhz": 0.001, "Mode": "ft4"}]})")
            << QVector<ChannelConfig>{channel("a.example", 1, 3000), channel("b", 65535, 0.001, Mode::Ft4)};
        QTest::newRow("none") << QByteArray(R"({"Channels": []})") << QVector<ChannelConfig>();
    }

    void channelsRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QVector<ChannelConfig>, channels);
        const ChannelsRead read = readChannels(object(text), current);
        QCOMPARE(read.problems, QStringList());
        QCOMPARE(read.channels, channels);
    }

    // A bad entry is told with its place and what is wrong, and no channel
    // is read, so that none goes missing at the next save.
    void badChannels_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("problems");
        const QByteArray good = R"({"Host": "a", "Port": 8073, "FrequencyMhz": 14.074})";
        QTest::newRow("not a list") << QByteArray(R"({"Channels": {"Host": "a"}})")
                                    << QStringList{"\"Channels\" must be a list of channels."};
        QTest::newRow("host and port beside")
            << QByteArray(R"({"Host": "a", "Channels": [)" + good + "]}")
            << QStringList{"A profile with \"Channels\" names its receivers there, not in \"Host\" and \"Port\"."};
        QTest::newRow("second entry no object") << QByteArray(R"({"Channels": [)" + good + R"(, "b:8073"]})")
                                                << QStringList{"Channel 2: not a JSON object."};
        QTest::newRow("everything missing")
            << QByteArray(R"({"Channels": [{}]})")
            << QStringList{"Channel 1: \"Host\" must be the receiver's host name.",
                           "Channel 1: \"Port\" must be a whole number from 1 to 65535.",
                           "Channel 1: \"FrequencyMhz\" must be a number of MHz from 0.001 to 3000."};
        QTest::newRow("every type wrong")
            << QByteArray(R"({"Channels": [{"Host": " ", "Port": 0, "FrequencyMhz": "14.074", "Mode": "JT65",
                                            "Name": 3, "Enabled": "yes"}]})")
            << QStringList{"Channel 1: \"Host\" must be the receiver's host name.",
                           "Channel 1: \"Port\" must be a whole number from 1 to 65535.",
                           "Channel 1: \"FrequencyMhz\" must be a number of MHz from 0.001 to 3000.",
                           "Channel 1: \"Mode\" must be \"FT8\" or \"FT4\".",
                           "Channel 1: \"Name\" must be a text.",
                           "Channel 1: \"Enabled\" must be true or false."};
        QTest::newRow("out of range")
            << QByteArray(R"({"Channels": [{"Host": "a", "Port": 65536, "FrequencyMhz": 3000.5}]})")
            << QStringList{"Channel 1: \"Port\" must be a whole number from 1 to 65535.",
                           "Channel 1: \"FrequencyMhz\" must be a number of MHz from 0.001 to 3000."};
        QTest::newRow("a key of its own")
            << QByteArray(R"({"Channels": [{"Host": "a", "Port": 8073, "FrequencyMhz": 14.074, "Nmae": "x\n"}]})")
            << QStringList{"Channel 1: \"Nmae\" is not a channel key."};
    }

    void badChannels()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, problems);
        const ChannelsRead read = readChannels(object(text), current);
        QCOMPARE(read.problems, problems);
        QVERIFY(read.channels.isEmpty());
        QVERIFY(!read.ok());
    }

    void manyBadChannelsAreCounted()
    {
        QJsonArray entries;
        for (int i = 0; i < 40; ++i)
            entries.append(QStringLiteral("x"));
        const ChannelsRead read = readChannels(QJsonObject{{QStringLiteral("Channels"), entries}}, current);
        QCOMPARE(read.problems.size(), shownChannelProblems + 1);
        QCOMPARE(read.problems.first(), QStringLiteral("Channel 1: not a JSON object."));
        QCOMPARE(read.problems.last(), QStringLiteral("30 more problems with the channels."));
    }

    // One plain channel is written in the six-key form, every other list
    // under "Channels"; what is written reads back as it was.
    void channelsWritten_data()
    {
        QTest::addColumn<QVector<ChannelConfig>>("channels");
        QTest::addColumn<QStringList>("keys");
        const QStringList sixKeys{"BridgePort", "Host", "Jt9Path", "Port", "Serial", "UseProxy"};
        const QStringList channelsForm{"BridgePort", "Channels", "Jt9Path", "Serial", "UseProxy"};
        QTest::newRow("one plain") << QVector<ChannelConfig>{channel("rx.example", 8074, 14.074)} << sixKeys;
        QTest::newRow("one in FT4") << QVector<ChannelConfig>{channel("rx", 8073, 7.0475, Mode::Ft4)}
                                    << channelsForm;
        QTest::newRow("one named") << QVector<ChannelConfig>{channel("rx", 8073, 14.074, Mode::Ft8, "Attic")}
                                   << channelsForm;
        QTest::newRow("one switched off")
            << QVector<ChannelConfig>{channel("rx", 8073, 14.074, Mode::Ft8, "", false)} << channelsForm;
        QTest::newRow("two") << QVector<ChannelConfig>{channel("a", 8073, 14.074),
                                                       channel("b", 8074, 21.14, Mode::Ft4, "15 m \u2014 B")}
                             << channelsForm;
        QTest::newRow("none") << QVector<ChannelConfig>() << channelsForm;
    }

    void channelsWritten()
    {
        QFETCH(QVector<ChannelConfig>, channels);
        QFETCH(QStringList, keys);
        const QByteArray text = indentedJson(profileJson(settings, channels));
        const ProfileFileRead read = readProfileText(text, QStringLiteral("p.json"));
        QVERIFY2(read.object, qPrintable(read.error));
        QCOMPARE(read.object->keys(), keys);
        QCOMPARE(Profile{}.merged(*read.object).bridgePort, settings.bridgePort);
        // The six-key form leaves the frequency to the frequency file.
        ChannelConfig single = current;
        single.frequencyMhz = channels.value(0).frequencyMhz;
        const ChannelsRead back = readChannels(*read.object, single);
        QCOMPARE(back.problems, QStringList());
        QCOMPARE(back.channels, channels);
    }

    void channelEntryForm()
    {
        const QJsonObject entry = channel("b.example", 8074, 7.0475, Mode::Ft4, "40 m", false).toJson();
        QCOMPARE(entry, (QJsonObject{{"Host", "b.example"}, {"Port", 8074}, {"FrequencyMhz", 7.0475},
                                     {"Mode", "FT4"}, {"Name", "40 m"}, {"Enabled", false}}));
    }
};

FARLISTEN_CORE_TEST_MAIN(ProfileRulesTest)
#include "tst_profilerules.moc"
