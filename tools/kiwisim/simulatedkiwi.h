#pragma once

#include "kiwisim/audioloop.h"
#include "kiwisim/sndproducer.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocketServer>
#include <memory>
#include <vector>

class QWebSocket;

// A KiwiSDR audio server on 127.0.0.1, as a real receiver behaves towards a
// client: it answers the WebSocket upgrade on its SND paths, says nothing
// before the client's first frame, sends its messages as binary "MSG"
// frames, and streams compressed SND frames once the client has set the
// mode, the AGC and the audio rate.
class SimulatedKiwi : public QObject
{
public:
    // What happens to a connection on a path.
    enum class PathBehaviour {
        Answer,      // a working receiver
        CloseAtOnce, // accepts the WebSocket and closes it without a word
        NeverAnswer, // never answers the upgrade request
        StaySilent,  // accepts the WebSocket and never sends anything
        // Answers any request with 200, then its status answer (or line
        // ends) one byte every dripIntervalMs, over and over, never ending.
        Drip,
    };
    static constexpr int dripIntervalMs = 50;

    // Where the stream's time comes from: the wall clock, paced in real
    // time, or the program's injectable clock, so that in-process tests get
    // the frames of any stretch of time at once.
    enum class TimeSource { WallClock, ProgramClock };

    struct ReceivedCommand
    {
        QString path;
        QString text;
        qint64 atMs = 0;
    };

    explicit SimulatedKiwi(QObject *parent = nullptr);
    ~SimulatedKiwi() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;

    // NeverAnswer and Drip also hold a plain request, "/status" for one.
    void setPathBehaviour(const QString &path, PathBehaviour behaviour);
    // What happens on every SND path that has no behaviour of its own: a
    // receiver that is away, or back.
    void setSndBehaviour(PathBehaviour behaviour);
    void setStreamSettings(const SndProducer::Settings &settings);
    void setTimeSource(TimeSource source);
    // A client that sends no "SET keepalive" for this long is dropped; 0
    // never drops one.
    void setKeepaliveTimeoutMs(int timeoutMs);

    // The answer to "GET /status": key=value lines as a receiver writes
    // them. None set gives 404, as a server without that page does.
    void setStatusAnswer(const QByteArray &body);
    // Answers every HTTP request, the status and the upgrade alike, with
    // 404, as the kiwisdr.com proxy does for a receiver that is away.
    // The reason phrase is the proxy's unless a test gives a hostile one.
    void setNotOnline(bool notOnline, const QByteArray &reason = "Not Found");
    // Answers every HTTP request with the code and a Location of base
    // followed by the requested path, as the proxy does for a receiver
    // that moved to the second proxy. An empty base redirects nothing.
    // With times, only that many requests are redirected and the later
    // ones answered here, as where the Location leads.
    void setHttpRedirect(const QString &base, int code = 307, int times = -1);
    // Sent on the client's first frame in place of admission ("MSG
    // too_busy=8", "MSG badp=5", ...); the client is then ignored.
    void setRefusal(const QByteArray &message);
    // Admits only a "SET auth" with this password (compared without regard
    // to case), "badp=1" for any other; without one in time the client
    // gets "password_timeout" and is kicked.
    void setPassword(const QString &password);
    void setPasswordTimeoutMs(int timeoutMs);
    // The check for non-browser apps: this long after a client arrived it
    // gets "too_busy=<limit>" and its audio stops. 0 switches it off.
    void setAppLimit(int limit, int afterMs = 10000);
    // Older firmware closes the socket after a refusal or a kick; current
    // firmware leaves it open until the client closes it.
    void setClosesAfterRefusal(bool closes);
    // At most this many streams hold a channel at once; the next gets
    // "too_busy=<channels>" on its first frame, and the status answer's
    // "users" and "users_max" tell the streams and the channels. 0 (as
    // unless set) limits nothing and leaves the status answer as given.
    void setChannelLimit(int channels);
    // The streams that hold a channel: greeted, and neither refused nor kicked.
    int channelsInUse() const;

    // What every stream plays whose dial frequency has no recordings of its own.
    AudioLoop &audio() { return loop; }
    // A stream whose "SET mod=... freq=" lies within this of a mapped dial
    // frequency plays that frequency's recordings.
    static constexpr double dialToleranceKhz = 0.5;
    // The recordings of streams tuned to the dial frequency, in the mode's
    // slots; the first call for a frequency makes them, empty, in the mode
    // given, the later ones return them as they are.
    AudioLoop &tunedAudio(double dialKhz, Mode mode = Mode::Ft8);

    // Sends every frame due by now to each streaming client. The pacing
    // timer calls it; tests on the program clock may call it themselves.
    void pump();

    // Ends every stream by closing its socket.
    void closeStreams();
    // Stops every stream's audio with the message (a kick, an inactivity or
    // a time limit) and keeps its socket open, as a real receiver does.
    // An empty message stops it without a word. Older firmware closes the
    // socket after it (setClosesAfterRefusal).
    static constexpr const char *operatorKick = "MSG kiwi_kick=1,You%20were%20kicked%21";
    void stopAudio(const QByteArray &message = operatorKick);
    // Sends a text frame to every client, which a real receiver never does;
    // for seeing that a client does not take text for audio.
    void sendText(const QString &text);
    // Sends a binary frame to every client as it stands: a damaged, short
    // or oversized one, which a real receiver never sends.
    void sendBinary(const QByteArray &frame);

    // The paths of the upgrade requests, in the order they came in.
    QStringList requestedPaths() const { return requests; }
    // The text commands received, on one path or on all of them.
    QList<ReceivedCommand> receivedCommands() const { return commands; }
    QStringList commandTexts(const QString &path = QString()) const;
    // Empties the paths and commands recorded so far: a client sends a
    // keepalive every 5 s, and a run of days would otherwise keep each one.
    void forgetRequests();
    qint64 sndFramesSent() const { return framesSent; }
    int openClients() const { return int(clients.size()); }
    // The "GET /status" requests answered so far.
    int statusRequests() const { return statusCount; }

private:
    struct Client;

    qint64 nowMs() const;
    void onNewTcpConnection();
    void routeRequest(QTcpSocket *socket);
    // Answers a plain HTTP request (upgradeTarget empty), or an upgrade that
    // is redirected or not online; false when the WebSocket server takes it.
    bool answerHttp(QTcpSocket *socket, const QString &upgradeTarget);
    void sendHttp(QTcpSocket *socket, const QByteArray &statusLine, const QByteArray &headers,
                  const QByteArray &body);
    void drip(QTcpSocket *socket);
    // Keeps a socket that is not the WebSocket server's until the client
    // closes it, or the simulator goes.
    void holdUntilClosed(QTcpSocket *socket);
    Client *clientFor(QWebSocket *socket) const;
    // The client is refused or kicked with the message and ignored from then on.
    void refuse(Client *client, const QByteArray &message);
    void admit(Client *client);
    void onWebSocket(QWebSocket *socket);
    void onClientFrame(Client *client);
    void onCommand(Client *client, const QString &text);
    void removeClient(QWebSocket *socket);
    PathBehaviour behaviourFor(const QString &path) const;
    AudioLoop *mappedAudio(double dialKhz) const;
    const AudioLoop &audioFor(double dialKhz) const;
    void tune(Client *client, const QString &modeCommand);
    QByteArray currentStatusAnswer() const;

    QTcpServer tcpServer;
    QWebSocketServer webSocketServer;
    QTimer pacing;
    AudioLoop loop;
    struct TunedAudio
    {
        double dialKhz;
        std::unique_ptr<AudioLoop> recordings;
    };
    std::vector<TunedAudio> tuned;
    int channelLimit = 0;
    SndProducer::Settings streamSettings;
    TimeSource timeSource = TimeSource::WallClock;
    int keepaliveTimeoutMs = 60000;
    QByteArray statusAnswer;
    bool notOnline = false;
    QByteArray notOnlineReason;
    QString redirectBase;
    int redirectCode = 307;
    int redirectsLeft = -1; // -1: no end
    QByteArray refusal;
    QString password;
    int passwordTimeoutMs = 20000;
    int appLimit = 0;
    int appCheckMs = 10000;
    bool closesAfterRefusal = false;
    int statusCount = 0;
    QHash<QString, PathBehaviour> behaviours;
    PathBehaviour sndBehaviour = PathBehaviour::Answer;
    std::vector<std::unique_ptr<Client>> clients;
    // Sockets held without an answer, dripping one, or closing after a
    // plain HTTP answer.
    QList<QTcpSocket *> unanswered;
    QStringList requests;
    QList<ReceivedCommand> commands;
    qint64 framesSent = 0;
};
