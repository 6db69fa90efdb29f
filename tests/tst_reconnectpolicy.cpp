#include "core/store/goodreceivercache.h"
#include "core/link/receiverstop.h"
#include "core/link/reconnectpolicy.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <random>

namespace {

using Kind = ReconnectDecision::Kind;

constexpr int s = 1000;
constexpr int minutes = 60 * s;

// A random source that gives the same number each time. In the waits, 0 leads to four fifths of
// the nominal length, 0.5 to the nominal length itself and 1 to six fifths.
std::function<double()> fixed(double value)
{
    return [value] { return value; };
}

QDateTime utc(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate).toUTC();
}

// A daily limit at 21:30 UTC.
const ReceiverStop eveningStop{QStringLiteral("kiwi.example.org:8073"), Refusal::DailyLimit,
                               utc("2026-03-01T21:30:00Z")};

} // namespace

Q_DECLARE_METATYPE(LinkEnd)
Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(ReconnectDecision::Kind)

class ReconnectPolicyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitsByCause_data()
    {
        QTest::addColumn<LinkEnd>("cause");
        QTest::addColumn<int>("attemptsSoFar");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("nominalMs");

        const struct
        {
            const char *name;
            LinkFault fault;
        } faults[] = {
            {"no answer", LinkFault::NoAnswer},         {"handshake failure", LinkFault::HandshakeFailure},
            {"network error", LinkFault::NetworkError}, {"server close", LinkFault::ServerClosed},
            {"stall", LinkFault::Stalled},              {"silent socket", LinkFault::SocketSilent},
        };
        // Indexed by the attempts already made: 0 gives 5 s, 3 gives 60 s, and from 4 on the wait
        // stays at 5 minutes. The row with 500 attempts checks that this last step holds however
        // long a receiver is away.
        const int backoff[] = {5 * s, 15 * s, 30 * s, 60 * s, 5 * minutes, 5 * minutes};
        for (const auto &fault : faults)
            for (int attempts = 0; attempts < 6; ++attempts)
                QTest::addRow("%s, %d before", fault.name, attempts)
                    << LinkEnd::of(fault.fault) << attempts << Kind::Retry << backoff[attempts];
        QTest::newRow("server close, 500 before")
            << LinkEnd::of(LinkFault::ServerClosed) << 500 << Kind::Retry << 5 * minutes;

        // Waits of 2, 5 and 15 minutes go to the causes that may pass by themselves; the rest end
        // the attempts and carry no wait. RespectLimit is kept apart from Stop because its reason
        // has to name the operator.
        const struct
        {
            const char *name;
            Refusal refusal;
            Kind kind;
            int nominalMs;
        } refusals[] = {
            {"full", Refusal::Full, Kind::Retry, 2 * minutes},
            {"redirect", Refusal::Redirect, Kind::Retry, 2 * minutes},
            {"app limit", Refusal::AppLimit, Kind::Retry, 2 * minutes},
            {"down for update", Refusal::DownForUpdate, Kind::Retry, 5 * minutes},
            {"down for backup", Refusal::DownForBackup, Kind::Retry, 5 * minutes},
            {"disabled by operator", Refusal::DisabledByOperator, Kind::Retry, 15 * minutes},
            {"no hardware", Refusal::NoHardware, Kind::Retry, 15 * minutes},
            {"exclusive use", Refusal::ExclusiveUse, Kind::Retry, 15 * minutes},
            {"bad password", Refusal::BadPassword, Kind::Stop, 0},
            {"one connection per address", Refusal::OneConnectionPerAddress, Kind::Stop, 0},
            {"password time-out", Refusal::PasswordTimeout, Kind::Stop, 0},
            {"daily limit", Refusal::DailyLimit, Kind::RespectLimit, 0},
            {"inactivity limit", Refusal::InactivityLimit, Kind::RespectLimit, 0},
            {"kicked", Refusal::Kicked, Kind::RespectLimit, 0},
        };
        // A refusal's wait does not grow with the attempts, and a stop stays one.
        for (const auto &refusal : refusals)
            for (int attempts : {0, 1, 7})
                QTest::addRow("%s, %d before", refusal.name, attempts)
                    << LinkEnd::of(refusal.refusal) << attempts << refusal.kind << refusal.nominalMs;
    }

    void waitsByCause()
    {
        QFETCH(LinkEnd, cause);
        QFETCH(int, attemptsSoFar);
        QFETCH(Kind, kind);
        QFETCH(int, nominalMs);

        QCOMPARE(nominalReconnectWaitMs(cause, attemptsSoFar), nominalMs);
        const ReconnectDecision middle = decideReconnect(cause, attemptsSoFar, fixed(0.5));
        QCOMPARE(middle.kind, kind);
        QCOMPARE(middle.waitMs, nominalMs);
        // The ends of the random range: 5000 ms becomes 4000 at 0 and 6000 just below 1. With
        // 0.999999 even the 15-minute wait falls only 0.36 ms short of its upper bound, so
        // rounding gives 1080000 exactly.
        if (kind == Kind::Retry) {
            QVERIFY(middle.reason.isEmpty());
            QCOMPARE(decideReconnect(cause, attemptsSoFar, fixed(0.0)).waitMs, nominalMs * 4 / 5);
            QCOMPARE(decideReconnect(cause, attemptsSoFar, fixed(0.999999)).waitMs,
                     qRound(nominalMs * 1.2));
        } else {
            QVERIFY(middle.reason.startsWith(QLatin1String("Not reconnecting: ")));
        }
        if (kind == Kind::RespectLimit)
            QVERIFY(middle.reason.contains(QLatin1String("operator's")));
    }

    // Walks the causes by number, which relies on Full being the first and Kicked the last. A
    // cause that gets neither a wait above 0 nor a reason fails here, and its number is printed.
    void everyRefusalHasADecision()
    {
        for (int value = int(Refusal::Full); value <= int(Refusal::Kicked); ++value) {
            const ReconnectDecision decision = decideReconnect(LinkEnd::of(Refusal(value)), 0, fixed(0.5));
            QVERIFY2(decision.retries() ? decision.waitMs > 0 : !decision.reason.isEmpty(),
                     qPrintable(QString::number(value)));
        }
    }

    // Whatever the random source says, a wait stays within a fifth of its
    // nominal length.
    void jitterStaysWithinAFifth()
    {
        // The fixed seed repeats the same numbers on each run. The lambda holds the generator by
        // reference, so copies of the function still draw from one sequence.
        std::mt19937 generator(15);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        auto random = [&] { return uniform(generator); };
        int shortest = INT_MAX;
        int longest = 0;
        for (int i = 0; i < 2000; ++i) {
            const int wait = decideReconnect(LinkEnd::of(LinkFault::Stalled), 4, random).waitMs;
            shortest = qMin(shortest, wait);
            longest = qMax(longest, wait);
        }
        // Four attempts before give the 5-minute wait, so the bounds are 240 and 360 s. The last
        // check asks for a spread of over 100 of the 120 s possible; a plan that ignored the
        // source would pass the first two.
        QVERIFY(shortest >= 240 * s);
        QVERIFY(longest <= 360 * s);
        QVERIFY(longest - shortest > 100 * s);
        // Out-of-range numbers from a careless source are held to the bounds.
        QCOMPARE(decideReconnect(LinkEnd::of(LinkFault::Stalled), 0, fixed(-3)).waitMs, 4 * s);
        // Without the bound, 9 would give 5 s × (0.8 + 0.4 × 9) = 22 s.
        QCOMPARE(decideReconnect(LinkEnd::of(LinkFault::Stalled), 0, fixed(9)).waitMs, 6 * s);
    }

    void scaleShortensWaits()
    {
        // 2 minutes × 0.001 is 120 ms. At 0.0001 the 5 s wait is half a millisecond and comes out
        // as 1, not 0.
        QCOMPARE(decideReconnect(LinkEnd::of(Refusal::Full), 0, fixed(0.5), 0.001).waitMs, 120);
        QCOMPARE(decideReconnect(LinkEnd::of(LinkFault::NoAnswer), 0, fixed(0.5), 0.0001).waitMs, 1);
    }

    // Two roads lead away from a receiver: three planned attempts have failed, or the decision is
    // not to retry, which moves on at the first refusal. A count of 2 still stays, because the
    // first failure was no planned attempt.
    void failover_data()
    {
        QTest::addColumn<LinkEnd>("cause");
        QTest::addColumn<int>("attemptsSoFar");
        QTest::addColumn<bool>("moves");
        QTest::newRow("first close") << LinkEnd::of(LinkFault::ServerClosed) << 0 << false;
        QTest::newRow("third failure") << LinkEnd::of(LinkFault::NoAnswer) << 2 << false;
        QTest::newRow("three failed attempts") << LinkEnd::of(LinkFault::NoAnswer) << 3 << true;
        QTest::newRow("full, three failed attempts") << LinkEnd::of(Refusal::Full) << 3 << true;
        QTest::newRow("bad password") << LinkEnd::of(Refusal::BadPassword) << 0 << true;
        QTest::newRow("daily limit") << LinkEnd::of(Refusal::DailyLimit) << 0 << true;
        QTest::newRow("full once") << LinkEnd::of(Refusal::Full) << 0 << false;
    }

    void failover()
    {
        QFETCH(LinkEnd, cause);
        QFETCH(int, attemptsSoFar);
        QFETCH(bool, moves);
        QCOMPARE(movesToNextReceiver(decideReconnect(cause, attemptsSoFar, fixed(0.5)), attemptsSoFar), moves);
    }

    // An extApi of -1 means that the field is left unset. The offline row has 2 there, so the
    // offline flag alone brings its 15 minutes. Without a page the wait is the first 5 s step of
    // an ordinary fault.
    void statusPageStops_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("extApi");
        QTest::addColumn<int>("nominalMs");
        QTest::newRow("offline") << true << true << 2 << 15 * minutes;
        QTest::newRow("no apps admitted") << true << false << 0 << 15 * minutes;
        QTest::newRow("no status page") << false << false << -1 << 5 * s;
    }

    // A status page that forbids connecting is looked at again, never the
    // receiver's WebSocket opened meanwhile.
    void statusPageStops()
    {
        QFETCH(bool, present);
        QFETCH(bool, offline);
        QFETCH(int, extApi);
        ReceiverStatus status;
        status.present = present;
        status.offline = offline;
        if (extApi >= 0)
            status.extApi = extApi;
        const ReconnectDecision decision = decideReconnect(statusStopCause(status), 0, fixed(0.5));
        QVERIFY(decision.retries());
        QTEST(decision.waitMs, "nominalMs");
    }

    // A stop holds back an automatic connection to its receiver until the
    // UTC day after it, when receivers reset their daily limits; the local
    // time of day does not count.
    void stopHoldsUntilTheNextUtcDay_data()
    {
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("held");
        const QString receiver = eveningStop.receiver;
        const QDate day(2026, 3, 1);
        QTest::newRow("a minute later") << receiver << utc("2026-03-01T21:31:00Z") << true;
        QTest::newRow("letter case") << "KIWI.Example.org:8073" << utc("2026-03-01T21:31:00Z") << true;
        QTest::newRow("the last millisecond of the day")
            << receiver << QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC) << true;
        QTest::newRow("midnight UTC") << receiver << utc("2026-03-02T00:00:00Z") << false;
        QTest::newRow("the next afternoon") << receiver << utc("2026-03-02T15:00:00Z") << false;
        QTest::newRow("a week later") << receiver << utc("2026-03-08T21:30:00Z") << false;
        // 1:00 on 2 March at UTC+2 is 23:00 on 1 March in UTC, so the stop still holds although
        // the local date has changed.
        QTest::newRow("the next local day, the same UTC day")
            << receiver << QDateTime(day.addDays(1), QTime(1, 0), Qt::OffsetFromUTC, 2 * 3600) << true;
        // 20:00 on 1 March at UTC-5 is 1:00 on 2 March in UTC, so the stop no longer holds.
        QTest::newRow("the same local day, the next UTC day")
            << receiver << QDateTime(day, QTime(20, 0), Qt::OffsetFromUTC, -5 * 3600) << false;
        // A clock set back is no reason to try again.
        QTest::newRow("earlier the same day") << receiver << utc("2026-03-01T08:00:00Z") << true;
        QTest::newRow("another port") << "kiwi.example.org:8074" << utc("2026-03-01T21:31:00Z") << false;
        QTest::newRow("another receiver") << "other.example.org:8073" << utc("2026-03-01T21:31:00Z") << false;
    }

    // Three ways to ask must agree: the stop itself, the search through stored entries, and the
    // list of held receivers. The unreadable entry comes first, so a search that gave up on it
    // would miss the stop.
    void stopHoldsUntilTheNextUtcDay()
    {
        QFETCH(QString, receiver);
        QFETCH(QDateTime, now);
        QFETCH(bool, held);
        QCOMPARE(eveningStop.holds(receiver, now), held);
        const QStringList entries{QStringLiteral("not an entry"), eveningStop.entry()};
        QCOMPARE(bool(holdingStop(entries, receiver, now)), held);
        QCOMPARE(heldReceivers(entries, now).contains(receiver, Qt::CaseInsensitive), held);
    }

    // Every cause that stops the attempts is kept under a name of its own;
    // a cause that is retried, a damaged entry or a bad time is no stop.
    void stopEntries_data()
    {
        // An entry is three words with single spaces between: receiver, cause and UTC time. Too
        // few or too many words, a time that cannot be read or a cause that is retried make it no
        // stop.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("read");
        QTest::addColumn<Refusal>("cause");
        QTest::newRow("daily limit") << "kiwi.example.org:8073 daily-limit 2026-03-01T21:30:00Z" << true
                                     << Refusal::DailyLimit;
        QTest::newRow("inactivity limit") << "a.example:8073 inactivity-limit 2026-03-01T21:30:00Z" << true
                                          << Refusal::InactivityLimit;
        QTest::newRow("kick") << "a.example:8073 kicked 2026-03-01T21:30:00Z" << true << Refusal::Kicked;
        QTest::newRow("bad password") << "a.example:8073 bad-password 2026-03-01T21:30:00Z" << true
                                      << Refusal::BadPassword;
        QTest::newRow("one per address") << "a.example:8073 one-connection-per-address 2026-03-01T21:30:00Z"
                                         << true << Refusal::OneConnectionPerAddress;
        QTest::newRow("password time-out") << "a.example:8073 password-timeout 2026-03-01T21:30:00Z" << true
                                           << Refusal::PasswordTimeout;
        QTest::newRow("a cause that is retried") << "a.example:8073 full 2026-03-01T21:30:00Z" << false
                                                 << Refusal::None;
        QTest::newRow("no time") << "a.example:8073 kicked" << false << Refusal::None;
        QTest::newRow("a bad time") << "a.example:8073 kicked yesterday" << false << Refusal::None;
        QTest::newRow("more words") << "a.example:8073 kicked 2026-03-01T21:30:00Z again" << false
                                    << Refusal::None;
        QTest::newRow("empty") << "" << false << Refusal::None;
    }

    void stopEntries()
    {
        QFETCH(QString, entry);
        QFETCH(bool, read);
        const std::optional<ReceiverStop> stop = ReceiverStop::fromEntry(entry);
        QCOMPARE(bool(stop), read);
        if (!read)
            return;
        QTEST(stop->cause, "cause");
        QCOMPARE(stop->atUtc, utc("2026-03-01T21:30:00Z"));
        // Writing the stop again has to give the same text, so that entries survive being read and
        // stored over and over.
        QCOMPARE(stop->entry(), entry);
    }

    // Takes the stopping causes from decideReconnect itself, so a cause that is changed to stop
    // without getting a name for its entry fails here.
    void everyStopIsKept()
    {
        for (int value = int(Refusal::Full); value <= int(Refusal::Kicked); ++value) {
            const Refusal cause = Refusal(value);
            if (decideReconnect(LinkEnd::of(cause), 0, fixed(0.5)).retries())
                continue;
            const ReceiverStop stop{eveningStop.receiver, cause, eveningStop.atUtc};
            const std::optional<ReceiverStop> read = ReceiverStop::fromEntry(stop.entry());
            QVERIFY2(read && read->cause == cause, qPrintable(stop.entry()));
            QVERIFY(heldBackText(stop).endsWith(stopCauseText(cause) + QLatin1Char('.')));
        }
    }

    // A new stop replaces its receiver's earlier one and lets those of
    // past days go; the user's request for a receiver clears its stop.
    void storedStops()
    {
        const QString older = QStringLiteral("old.example:8073 kicked 2026-02-27T10:00:00Z");
        const QString other = QStringLiteral("b.example:8073 inactivity-limit 2026-03-01T09:00:00Z");
        const QString earlier = QStringLiteral("KIWI.example.org:8073 kicked 2026-03-01T20:00:00Z");
        // Age is counted from the new stop's day, 1 March: the entry of 27 February goes, and that
        // of the same morning stays. The earlier entry for the receiver goes despite its capitals,
        // and the new one is put last.
        QCOMPARE(withStop({older, earlier, other}, eveningStop), (QStringList{other, eveningStop.entry()}));
        QCOMPARE(withStop({}, eveningStop), QStringList{eveningStop.entry()});
        // No day is given here, so the old entry stays; the damaged one is dropped along with the
        // receiver's.
        QCOMPARE(withoutStop({older, earlier, QStringLiteral("damaged"), other}, eveningStop.receiver),
                 (QStringList{older, other}));
        QCOMPARE(heldBackText(eveningStop),
                 QStringLiteral("Not connecting to kiwi.example.org:8073 before the next UTC day: the "
                                "operator's daily time limit is respected."));
    }

    // Only a stream that ran steadyStreamMs starts the back-off afresh.
    void attemptsAfterLink_data()
    {
        QTest::addColumn<int>("attemptsSoFar");
        QTest::addColumn<qint64>("streamedMs");
        QTest::addColumn<double>("waitScale");
        QTest::addColumn<int>("attempts");
        QTest::newRow("no stream") << 2 << qint64(0) << 1.0 << 2;
        QTest::newRow("3 s of audio") << 2 << qint64(3 * s) << 1.0 << 2;
        QTest::newRow("just short") << 4 << steadyStreamMs - 1 << 1.0 << 4;
        QTest::newRow("steady") << 4 << steadyStreamMs << 1.0 << 0;
        QTest::newRow("an hour") << 7 << qint64(60 * minutes) << 1.0 << 0;
        QTest::newRow("scaled, short") << 1 << qint64(119) << 0.001 << 1;
        QTest::newRow("scaled, steady") << 1 << qint64(120) << 0.001 << 0;
    }

    void attemptsAfterLink()
    {
        QFETCH(int, attemptsSoFar);
        QFETCH(qint64, streamedMs);
        QFETCH(double, waitScale);
        QFETCH(int, attempts);
        QCOMPARE(::attemptsAfterLink(attemptsSoFar, streamedMs, waitScale), attempts);
    }

    // A receiver that closes every connection after a few seconds of audio
    // is waited for ever longer, as a receiver that never answers; a steady
    // stream between gives the first wait again.
    void shortStreamsBackOff_data()
    {
        QTest::addColumn<QVector<qint64>>("streamedMs");
        QTest::addColumn<QVector<int>>("waitsS");
        const qint64 brief = 3 * s;
        QTest::newRow("closes after 3 s") << QVector<qint64>(7, brief) << QVector<int>{5, 15, 30, 60, 300, 300, 300};
        QTest::newRow("a steady stream between")
            << QVector<qint64>{brief, brief, brief, steadyStreamMs, brief, brief}
            << QVector<int>{5, 15, 30, 5, 15, 30};
    }

    void shortStreamsBackOff()
    {
        QFETCH(QVector<qint64>, streamedMs);
        QFETCH(QVector<int>, waitsS);
        const LinkEnd closed = LinkEnd::of(LinkFault::ServerClosed);
        QVector<int> waits;
        int attempts = 0;
        for (const qint64 streamed : streamedMs) {
            attempts = ::attemptsAfterLink(attempts, streamed);
            const ReconnectDecision decision = decideReconnect(closed, attempts, fixed(0.5));
            QVERIFY(decision.retries());
            waits << decision.waitMs / s;
            ++attempts; // the planned attempt, as it is made
        }
        QCOMPARE(waits, waitsS);
    }

    void plannedReconnectText_data()
    {
        QTest::addColumn<LinkEnd>("cause");
        QTest::addColumn<qint64>("remainingMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("full") << LinkEnd::of(Refusal::Full) << qint64(108 * s)
                              << QStringLiteral("Receiver full \u2014 reconnecting in 1:48");
        QTest::newRow("rounded up") << LinkEnd::of(Refusal::Full) << qint64(107 * s + 1)
                                    << QStringLiteral("Receiver full \u2014 reconnecting in 1:48");
        QTest::newRow("redirect not followed") << LinkEnd::of(Refusal::Redirect) << qint64(2 * minutes)
                                               << QStringLiteral("Receiver full \u2014 reconnecting in 2:00");
        QTest::newRow("closed") << LinkEnd::of(LinkFault::ServerClosed) << qint64(5 * s)
                                << QStringLiteral("Connection closed by the receiver \u2014 reconnecting in 0:05");
        QTest::newRow("no answer") << LinkEnd::of(LinkFault::NoAnswer) << qint64(5 * minutes)
                                   << QStringLiteral("No answer from the receiver \u2014 reconnecting in 5:00");
        QTest::newRow("disabled") << LinkEnd::of(Refusal::DisabledByOperator) << qint64(15 * minutes)
                                  << QStringLiteral("Receiver disabled by its operator \u2014 reconnecting in 15:00");
        QTest::newRow("last moment") << LinkEnd::of(LinkFault::Stalled) << qint64(1)
                                     << QStringLiteral("Audio stopped \u2014 reconnecting in 0:01");
        QTest::newRow("overdue") << LinkEnd::of(LinkFault::SocketSilent) << qint64(-40)
                                 << QStringLiteral("No audio came \u2014 reconnecting in 0:00");
    }

    void plannedReconnectText()
    {
        QFETCH(LinkEnd, cause);
        QFETCH(qint64, remainingMs);
        QFETCH(QString, text);
        QCOMPARE(::plannedReconnectText(cause, remainingMs), text);
    }

    // Every cause that is retried names itself in the countdown.
    void everyRetriedCauseIsNamed()
    {
        QStringList texts;
        for (int value = int(LinkFault::NoAnswer); value <= int(LinkFault::SocketSilent); ++value)
            texts << linkEndCauseText(LinkEnd::of(LinkFault(value)));
        for (int value = int(Refusal::Full); value <= int(Refusal::Kicked); ++value)
            if (decideReconnect(LinkEnd::of(Refusal(value)), 0, fixed(0.5)).retries())
                texts << linkEndCauseText(LinkEnd::of(Refusal(value)));
        QVERIFY(!texts.contains(QString()));
        // Full and a redirect not followed read alike; every other cause is told apart.
        QCOMPARE(texts.size(), 14);
        texts.removeDuplicates();
        QCOMPARE(texts.size(), 13);
    }

    // The rows rest on the list that the test writes: a.example:8073, b.example:8073 and
    // c.example:8074 once the unusable entries are gone. The order is the file's, and the search
    // goes round from the end.
    void nextGoodReceiver_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QString>("next");
        QTest::newRow("the one after") << "a.example:8073" << QStringList() << "b.example:8073";
        QTest::newRow("letter case") << "A.Example:8073" << QStringList() << "b.example:8073";
        QTest::newRow("round from the last") << "c.example:8074" << QStringList() << "a.example:8073";
        QTest::newRow("not listed: the first") << "z.example:8073" << QStringList() << "a.example:8073";
        QTest::newRow("same host, other port") << "c.example:8073" << QStringList() << "a.example:8073";
        QTest::newRow("refused ones passed over")
            << "a.example:8073" << QStringList{"B.example:8073"} << "c.example:8074";
        // The current receiver is not offered as its own successor, so nothing is left.
        QTest::newRow("none left") << "a.example:8073"
                                   << QStringList{"b.example:8073", "c.example:8074"} << QString();
    }

    void nextGoodReceiver()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, excluded);
        QFETCH(QString, next);
        // The entries as the program reads them from the file.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("good-kiwi-receivers.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two entries have to be passed over, the bare text and the host of blanks, while the one
        // without a port counts with 8073.
        file.write(R"([
            {"Host": "a.example", "Port": 8073},
            "not an entry",
            {"Host": "  ", "Port": 8073},
            {"Host": "b.example"},
            {"Host": "c.example", "Port": 8074}
        ])");
        // Closed before the cache reads it, so that what was written is in the file. The path is
        // given to state(), which therefore comes before entries().
        file.close();
        GoodReceiverCache cache;
        QVERIFY(cache.state(path).valid);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        const ReceiverAddress found = ::nextGoodReceiver(cache.entries(), current.section(':', 0, 0),
                                                         current.section(':', 1).toInt(), excluded);
        QCOMPARE(found.host.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(found.host).arg(found.port), next);
    }
};

FARLISTEN_CORE_TEST_MAIN(ReconnectPolicyTest)
#include "tst_reconnectpolicy.moc"
