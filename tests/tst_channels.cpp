// Several channels in one run: a headless child process listens on three
// channels of two simulated receivers (two frequencies on one, one on the
// other, one of them FT4), each frequency playing its own signals. Every band's decodes must
// go out at its own dial frequency and under its own WSJT-X id and spots,
// none crossed into another band, and a termination signal must end the run
// with every channel's session recorded.

#include "core/outputs/wsjtxmessage.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/filecontent.h"
#include "support/ft4audio.h"
#include "support/ft8audio.h"
#include "support/ipfixcollector.h"
#include "support/receiverlink.h"
#include "support/testenv.h"

#include <QDataStream>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>
#include <csignal>

namespace {

struct Band
{
    double dialMhz;
    QString label;
    QStringList messages;
    Mode mode = Mode::Ft8;
};

const QList<Band> bands{
    {14.074, QStringLiteral("20m"), {QStringLiteral("CQ K1AAA FN42"), QStringLiteral("W1AAA K2AAA -05")}},
    {7.074, QStringLiteral("40m"), {QStringLiteral("CQ DL1BBB JO62"), QStringLiteral("G4BBB DL2BBB R-11")}},
    {10.136, QStringLiteral("30m"), {QStringLiteral("CQ JA1CCC PM95"), QStringLiteral("VK2CCC JA2CCC 73")}},
    {14.080, QStringLiteral("20m FT4"), {QStringLiteral("CQ EA1DDD IN53"), QStringLiteral("F5DDD EA2DDD -07")},
     Mode::Ft4},
};

QByteArray slotOf(const Band &band)
{
    if (band.mode == Mode::Ft4) {
        QList<Ft4Signal> ft4;
        double hz = 700;
        for (const QString &message : band.messages)
            ft4.append({message, hz += 600, -6});
        return ft4SlotAudio(ft4);
    }
    QList<Ft8Signal> signalList;
    double hz = 700;
    for (const QString &message : band.messages)
        signalList.append({message, hz += 600, 0.2, -8});
    return ft8SlotAudio(signalList);
}

QVector<qint16> samplesOf(const QByteArray &audio)
{
    const auto *first = reinterpret_cast<const qint16 *>(audio.constData());
    return QVector<qint16>(first, first + audio.size() / 2);
}

// The band a message belongs to; -1 for none.
int bandOf(const QString &text)
{
    for (int i = 0; i < bands.size(); ++i) {
        for (const QString &message : bands.at(i).messages) {
            if (text.contains(message))
                return i;
        }
    }
    return -1;
}

// A WSJT-X Decode's client id and message.
struct UdpDecode
{
    QString id;
    QString message;
    // "~" for FT8, "+" for FT4.
    QString mode;
};

std::optional<UdpDecode> udpDecodeOf(const QByteArray &datagram)
{
    QDataStream in(datagram);
    in.setVersion(QDataStream::Qt_5_4);
    quint32 magic = 0, schema = 0, type = 0;
    QByteArray id, mode, message;
    bool isNew = false;
    QTime time;
    qint32 snr = 0;
    double dt = 0;
    quint32 df = 0;
    in >> magic >> schema >> type >> id;
    if (type != 2)
        return std::nullopt;
    in >> isNew >> time >> snr >> dt >> df >> mode >> message;
    return UdpDecode{QString::fromUtf8(id), QString::fromUtf8(message), QString::fromUtf8(mode)};
}

} // namespace

class ChannelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeChannelsOnTwoReceiversKeepTheirBands()
    {
        SimulatedKiwi first;
        SimulatedKiwi second;
        for (int i = 0; i < bands.size(); ++i) {
            SimulatedKiwi &kiwi = i < 2 ? first : second;
            kiwi.tunedAudio(bands.at(i).dialMhz * 1000, bands.at(i).mode).addRecording(samplesOf(slotOf(bands.at(i))));
        }
        QVERIFY(first.listen());
        QVERIFY(second.listen());
        IpfixCollector psk;
        QVERIFY(psk.listen());
        QUdpSocket wsjtx;
        QVERIFY(wsjtx.bind(QHostAddress(QHostAddress::LocalHost), 0));

        QTemporaryDir home;
        const QString data = home.filePath(QStringLiteral("data/TORV/Farlisten"));
        QDir().mkpath(data);
        writeFile(data + QStringLiteral("/default-profile.json"),
                  QStringLiteral(R"({"BridgePort": %1})").arg(freeLoopbackPort()).toUtf8());
        QDir().mkpath(home.filePath(QStringLiteral("config/TORV")));
        writeFile(home.filePath(QStringLiteral("config/TORV/TORV Farlisten.conf")),
                  QStringLiteral("[udp]\nenabled=true\nport=%1\n[psk]\nenabled=true\ncall=N0CALL\ngrid=FN42\n"
                                 "server=127.0.0.1:%2\n")
                      .arg(wsjtx.localPort())
                      .arg(psk.port())
                      .toUtf8());

        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        for (const char *folder : {"CONFIG", "DATA", "CACHE"})
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QLatin1String(folder)),
                               home.filePath(QString::fromLatin1(folder).toLower()));
        run.setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--connect")};
        for (int i = 0; i < bands.size(); ++i)
            arguments << QStringLiteral("--channel")
                      << QStringLiteral("127.0.0.1:%1,%2,%3")
                             .arg((i < 2 ? first : second).port())
                             .arg(bands.at(i).dialMhz)
                             .arg(Modes::name(bands.at(i).mode));
        QByteArray output;
        connect(&run, &QProcess::readyReadStandardOutput, this, [&] { output += run.readAllStandardOutput(); });
        run.start(QStringLiteral(FARLISTEN_PROGRAM), arguments);
        QVERIFY(run.waitForStarted());

        const QString decodeLog = data + QStringLiteral("/ALL.TXT");
        const auto everyBandDecoded = [&] {
            const QByteArray log = readFile(decodeLog);
            return std::all_of(bands.cbegin(), bands.cend(), [&](const Band &band) {
                return std::all_of(band.messages.cbegin(), band.messages.cend(),
                                   [&](const QString &message) { return log.contains(message.toUtf8()); });
            });
        };
        QVERIFY2(QTest::qWaitFor(everyBandDecoded, 90000), output.right(3000).constData());

        // The decode log: every line at its own band's dial frequency.
        for (const QByteArray &line : readFile(decodeLog).split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const int band = bandOf(QString::fromUtf8(line));
            QVERIFY2(band >= 0, line.constData());
            QCOMPARE(line.mid(14, 9).trimmed().toDouble(), bands.at(band).dialMhz);
            QCOMPARE(line.mid(24, 6), QByteArray("Rx ") + Modes::name(bands.at(band).mode).toUtf8());
        }

        // WSJT-X UDP: each band's decodes under its own id.
        QVERIFY(psk.waitForSentinel());
        QMap<QString, QSet<int>> bandsById;
        while (wsjtx.hasPendingDatagrams()) {
            QByteArray datagram(int(wsjtx.pendingDatagramSize()), '\0');
            wsjtx.readDatagram(datagram.data(), datagram.size());
            if (const std::optional<UdpDecode> decode = udpDecodeOf(datagram)) {
                const int band = bandOf(decode->message);
                bandsById[decode->id] << band;
                if (band >= 0)
                    QCOMPARE(decode->mode, QString(Modes::lineMarker(bands.at(band).mode)));
            }
        }
        for (int i = 0; i < bands.size(); ++i)
            QCOMPARE(bandsById.value(QStringLiteral("TORV Farlisten ") + bands.at(i).label), QSet<int>{i});

        // A termination signal ends the run; every channel's session is kept.
        ::kill(pid_t(run.processId()), SIGTERM);
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        const QJsonArray sessions = statusLogSessions(data + QStringLiteral("/receiver-status-log.json"));
        QSet<double> frequencies;
        for (const QJsonValue &session : sessions)
            frequencies << session.toObject().value(QLatin1String("FrequencyMhz")).toDouble();
        QCOMPARE(frequencies, (QSet<double>{14.074, 7.074, 10.136, 14.080}));

        // PSK Reporter: every spot at its own band's dial frequency plus its
        // DF, sent at the latest when the run ends.
        QVERIFY(psk.waitForSentinel());
        int spots = 0;
        for (const IpfixCollector::Message &message : psk.messages) {
            for (const IpfixCollector::Record &record : message.records) {
                const QString call = record.text(1);
                if (call.isEmpty())
                    continue;
                const quint64 hz = record.number(5);
                const auto band = std::find_if(bands.cbegin(), bands.cend(), [&](const Band &candidate) {
                    return hz > candidate.dialMhz * 1e6 && hz < candidate.dialMhz * 1e6 + 3000;
                });
                QVERIFY2(band != bands.cend(), qPrintable(call));
                QVERIFY2(band->messages.join(QLatin1Char(' ')).contains(call), qPrintable(call));
                QCOMPARE(record.text(10), Modes::name(band->mode));
                ++spots;
            }
        }
        QVERIFY(spots >= 3);
    }
};

FARLISTEN_TEST_MAIN(ChannelsTest)
#include "tst_channels.moc"
