#pragma once

#include "core/decode/decodehistory.h"
#include "core/link/framelog.h"
#include "core/link/linkstate.h"
#include "core/store/passwordstore.h"
#include "core/link/receiverstatus.h"
#include "core/link/reconnectpolicy.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "core/store/goodreceivercache.h"
#include "core/base/repeatedfailure.h"

class QAction;
class QComboBox;
class QDialog;
class QJsonObject;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QVariant;
class QWebSocket;
class BandActivityView;
class KiwiAudioCapture;
struct FileSave;
struct ReceiverSession;
struct StartOptions;
struct ReceiverDialogWidgets;
class WsjtxUdpOutput;
class DecodeLog;
class PskReporterOutput;
struct PskReporterSettings;
struct WsjtxUdpSettings;

// The program's one top-level window. Its members are the program's shared
// state; each subsystem's operations are defined in the source file named
// above their declarations.
class MainWindow : public QMainWindow
{
public:
    explicit MainWindow(QWidget *parent = nullptr);
    // The window of a run, built as the command line asks: a headless one
    // reconnects whatever the setting says, the named profile is taken
    // after the startup profile and before the bridge starts, so that the
    // bridge listens on its port alone. A profile that cannot be loaded
    // leaves its reason in startFailure, and the window starts nothing.
    explicit MainWindow(const StartOptions &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    // app/activity.cpp
    void logActivity(const QString &text) const;
    void updateStatusLine();
    void addSessionDecodes(qint64 count);
    void buildStatusBar();

    // app/menus.cpp
    void buildMenus();
    void buildDecodeMenu(QMenu *decode);
    void buildDecoderMenu(QMenu *decoder);
    void chooseDecodeDepth(QAction *action);

    // app/startoptions.cpp
    // The command line's profile, when it names one; false with the reason
    // in startFailure when it cannot be loaded.
    bool openStartProfile(const QString &path);
    // The command line's --connect: an automatic connection.
    void connectOnceTheLoopRuns();

    // app/helpabout.cpp
    void showHelpAbout();

    // store/paths.cpp
    static QString dataFolder();
    static QString defaultProfilePath();
    static QString frequencyFilePath();
    static QString goodReceiversPath();
    static QString statusLogPath();
    static QString receiverPasswordsPath();
    static QString decodeLogPath();

    // store/profiles.cpp
    // error, when given, receives the reason a load failed.
    bool loadProfile(const QString &path, bool interactive, QString *error = nullptr);
    // The six settings of a profile object, each where its type is right.
    void takeProfile(const QJsonObject &object);
    bool saveProfile(const QString &path, bool interactive);
    void saveDefaultProfile();
    void loadStartupProfile();
    // A copy of a damaged default profile beside it, before a save replaces it.
    void keepDamagedDefaultProfile();
    void openProfile();
    void saveCurrentProfile();
    void saveProfileAs();

    // store/settingswrite.cpp
    // writeSetting, with a store that cannot be written told once.
    void storeSetting(const QString &key, const QVariant &value);
    // failure: why the store could not be written, or empty after a success.
    void tellSettingsSave(const QString &failure);

    // store/frequencyfile.cpp
    void readFrequencyFile();
    void writeFrequencyFile();

    // bridge/server.cpp
    bool bridgeListening() const;
    void startBridge();
    void stopBridge();
    void startBridgeCommand();
    void stopBridgeCommand();
    void onBridgeConnection();
    void onBridgeClientGone(QTcpSocket *socket);
    // received: what this client has sent so far, all of it thrown away.
    void discardBridgeClientInput(QTcpSocket *socket, qint64 &received);
    void handleSliceDecoded(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    // label: the slot's "HH:mm:ss".
    void sendBridgeDecodes(const QString &label, const QList<Ft8Decode> &decodes);

    // bridge/statusdialog.cpp
    void showBridgeStatus();
    void refreshBridgeStatus();
    void testWsjtAttachment();

    // kiwi/goodreceivers.cpp
    void recordGoodReceiver(int decodeCount);
    void fillGoodReceiverList(QComboBox *list);
    // Works on the receiver dialog's list and its "Remove Selected" button;
    // messages go to receiverStatusLabel.
    void removeSelectedGoodReceiver(QComboBox *list, QPushButton *removeButton);
    // Saves the entries; a save that worked updates goodReceivers.
    FileSave writeGoodReceivers(const QJsonArray &entries);

    // app/decodetable.cpp
    void buildDecodeTable();
    void buildClearButton();
    void showDecodeBatch(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    // The widget shows decodeHistory row for row.
    void showHistoryRows();
    void clearDecodeTable();

    // app/highlight.cpp
    void loadHighlightCalls();
    void saveHighlightCalls();
    void editHighlightCalls();
    bool messageHasHighlightedCall(const QString &text) const;
    void highlightRow(int row);
    void rehighlightAllRows();

    // app/stationdisplay.cpp
    void showStationDisplay();
    void refreshStationDisplay();

    // app/bandactivity.cpp
    void showBandActivity();
    void applyBandActivityScale();
    // Its size, place and sliders, kept for the next time it opens.
    void saveBandActivitySettings();
    void showBandActivityAudio(const QVector<qint16> &samples, qint64 firstIndex);
    void showBandActivityDecodes(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    // After the highlight list has changed.
    void rehighlightBandActivity();

    // decode/jt9finder.cpp
    void findJt9();
    bool isUsableJt9(const QString &path) const;
    void selectJt9Manually();

    // kiwi/connection.cpp
    void connectReceiver();
    void disconnectReceiver(bool announce);
    // Reads the passwords kept for the receiver at linkHost:linkPort, unless
    // they are those in memory, then asks it for its status: a receiver is
    // given its own passwords only, or none.
    void lookAtLinkReceiver();
    void showReceiverStatus(const QString &text);
    QString receiverStatusText() const;
    void beginReceiverSession();
    void probeNextEndpoint();
    void onProbeTimeout();
    void onSocketConnected(QWebSocket *socket);
    void sendReceiverCommands(QWebSocket *socket);
    void onSocketError(QWebSocket *socket);
    void onSocketDisconnected(QWebSocket *socket);
    void endVerifiedStream(QWebSocket *socket, LinkFault fault);
    // A refusal or kick ends the attempt at once with its text: the socket
    // is closed by us, a session with audio is recorded, no path follows;
    // the cause decides whether the program tries again.
    void endRefusedAttempt(const QString &text, const LinkEnd &cause);
    // Follows a full receiver's "redirect=" to the receiver it names, once
    // per connection request.
    void followNamedReceiver(const QString &refusal, const QString &url);
    void dropSocket(QWebSocket *socket);
    void resetLinkCounters();
    // The one place the link's state changes; probing and sndVerified
    // follow from it.
    void takeLinkEvent(LinkEvent event);

    // kiwi/reconnect.cpp
    void loadReconnectSettings();
    // "Reconnect Automatically" and "Move to the Next Good Receiver", stored
    // at once under receiver/autoReconnect and receiver/failover.
    void setAutoReconnect(bool enabled);
    void setFailover(bool enabled);
    // After a link ended: plan the next attempt, move on to the next good
    // receiver, or stop, as the cause and the attempts so far decide.
    void planReconnect(const LinkEnd &cause);
    void scheduleReconnect(int waitMs);
    // True when an attempt was planned.
    bool cancelReconnect();
    // A planned attempt: not to a receiver whose stop holds.
    void reconnectNow();
    bool moveToNextGoodReceiver();
    // Keeps the current receiver's stop for the cause in the settings store.
    void keepReceiverStop(Refusal cause);
    // Whether an automatic connection (the command line's at start, a
    // planned attempt) may go to the current receiver: not while a stop
    // holds it back, which is said once; with fail-over on, the next good
    // receiver that no stop holds back becomes the current one instead.
    bool mayConnectAutomatically();
    // The user's own request (Apply and Connect): it overrides and clears
    // the receiver's stop, in this run and the next.
    void connectByUserRequest();

    // kiwi/intake.cpp
    void onBinaryFrame(QWebSocket *socket, const QByteArray &message);
    void onTextFrame(QWebSocket *socket, const QString &text);
    void feedCapture(const QByteArray &sndFrame);
    // A line about one frame, within the flood limit; also tells what the
    // limit held back, once a minute. An empty line only does the latter.
    void logReceiverFrame(const QString &line);
    // Tells what the limit held back once its interval has passed, and
    // keeps frameLogTimer set for the next time.
    void tellHeldFrames(qint64 nowMs);
    void takeReceiverMessage(const QByteArray &message);

    // kiwi/statusfetch.cpp
    // Asks linkHost for its status page before the probe; its answer decides
    // whether the probe runs, and on which host.
    void fetchReceiverStatus();
    void onStatusAnswer(QNetworkReply *reply);
    void dropStatusRequest();
    // Keeps what the receiver said of itself and shows it where it is shown.
    void takeReceiverStatus(const ReceiverStatus &status);

    // kiwi/evidence.cpp
    void writeSndEvidence();

    // store/statuslog.cpp
    void recordCompletedSession();
    void buildStatusHistory();
    ReceiverSession recordedSession() const;

    // store/statuslogwindow.cpp
    void showStatusLog();
    void refreshStatusLogView();

    // kiwi/receiverdialog.cpp
    void showReceiverDialog();
    void applyReceiverSettings(const ReceiverDialogWidgets &widgets);
    void onBandChosen(const ReceiverDialogWidgets &widgets, int index);
    void onGoodReceiverChosen(const ReceiverDialogWidgets &widgets, int index);

    // bridge/wsjtxoutput.cpp
    void startWsjtxOutput();
    void stopWsjtxOutput();
    void applyWsjtxUdpSettings(const WsjtxUdpSettings &settings);
    // With the capture's decoding state.
    void sendWsjtxStatus();
    void sendWsjtxClear();
    void answerWsjtxReplay();

    // bridge/wsjtxdialog.cpp
    void showWsjtxUdpSettings();

    // decode/delaysetting.cpp
    // "Correct Receiver Delay": stored under decoder/delayCorrection at once;
    // a change applies from the next slot boundary on.
    void setDelayCorrection(bool enabled);
    bool delayCorrectionEnabled() const;

    // bridge/pskoutput.cpp
    void createPskReporter();
    void startPskReporter(const PskReporterSettings &settings);
    // Sends the spots still pending first.
    void stopPskReporter();
    void applyPskReporterSettings(const PskReporterSettings &settings);

    // bridge/pskdialog.cpp
    void showPskReporterSettings();

    // store/decodelogsetting.cpp
    // "Write Decode Log (ALL.TXT)": stored under log/decodes at once.
    void setDecodeLogEnabled(bool enabled);
    static bool decodeLogSetting();
    void openDataFolder();

    // Members, in declaration order.
    QString kiwiSerial = QStringLiteral("20417");
    QString kiwiHost = QStringLiteral("20417.proxy.kiwisdr.com");
    int kiwiPort = 8073;
    bool useProxy = true;
    QString jt9Path;
    int bridgePort = 27777;
    QString profilePath;
    double frequencyMhz = 14.074;
    QTableWidget *decodeTable = nullptr;
    // What the decode table shows; the views and the Replay read it.
    DecodeHistory decodeHistory;
    QStringList highlightCalls;
    QLabel *receiverStatusLabel = nullptr;
    QDialog *statusLogDialog = nullptr;
    QPlainTextEdit *statusLogView = nullptr;
    QTimer *statusLogTimer = nullptr;
    QString statusHistoryText;
    QDialog *stationDialog = nullptr;
    QLabel *stationSummaryLabel = nullptr;
    QTableWidget *stationTable = nullptr;
    QTimer *stationTimer = nullptr;
    bool stationSized = false;
    // The Band Activity window and its parts while it is open; the
    // waterfall is computed only then.
    QDialog *bandActivityDialog = nullptr;
    BandActivityView *bandActivityView = nullptr;
    QSlider *bandActivityContrast = nullptr;
    QSlider *bandActivityFloor = nullptr;
    QDialog *bridgeStatusDialog = nullptr;
    QLabel *bridgeStatusLabel = nullptr;
    QTimer *bridgeStatusTimer = nullptr;
    qint64 lastBridgeOutputMs = 0;
    int lastBridgeOutputCount = 0;
    QString lastBridgeError;
    QLabel *statusLabel = nullptr;
    QWebSocket *kiwiSocket = nullptr;
    KiwiAudioCapture *capture = nullptr;
    QTimer *probeTimer = nullptr;
    QTcpServer *bridgeServer = nullptr;
    QList<QTcpSocket *> bridgeClients;
    QStringList sndEndpointPaths;
    int endpointIndex = 0;
    QString currentEndpointPath;
    LinkState linkState = LinkState::Idle;
    bool probing = false;
    bool sndVerified = false;
    bool sessionActive = false;
    QString sessionHost;
    int sessionPort = 0;
    double sessionFrequencyMhz = 0;
    qint64 sessionStartMs = 0;
    qint64 sessionDecodes = 0;
    qint64 rxFrames = 0;
    qint64 rxBytes = 0;
    qint64 sndFrames = 0;
    qint64 otherFrames = 0;
    int lastFrameSize = 0;
    qint64 lastKeepaliveMs = 0;
    std::optional<quint32> lastSndSequence;
    FrameLogLimit frameLogLimit;
    // Tells what frameLogLimit held back when no frame comes to do it.
    QTimer *frameLogTimer = nullptr;
    QString evidencePath;
    RepeatedFailure evidenceWrites;
    RepeatedFailure evidenceCommits;
    // Where the link reaches the receiver: kiwiHost and kiwiPort, or where
    // their status request was redirected to.
    QString linkHost;
    int linkPort = 0;
    QNetworkAccessManager *statusNetwork = nullptr;
    QNetworkReply *statusReply = nullptr; // the status request under way
    int statusRedirects = 0;
    // What the receiver's status page said last; the grid serves spotting.
    ReceiverStatus receiverStatus;
    // The receiver let the client in (badp=0): a later too_busy is its app limit.
    bool receiverAdmitted = false;
    bool namedReceiverFollowed = false;
    // Why the receiver refused or ended the last connection; empty otherwise.
    QString receiverRefusalText;
    // The passwords of the receiver key receiverPasswordsKey, kept in memory only.
    ReceiverPasswords receiverPasswords;
    QString receiverPasswordsKey;
    // The receiver facts label of the open receiver dialog, null otherwise.
    QLabel *receiverFactsLabel = nullptr;
    // The WSJT-X UDP output, created by the constructor; it sends while
    // switched on.
    WsjtxUdpOutput *wsjtxOutput = nullptr;
    // Automatic reconnection: on by its setting or for a headless run.
    bool autoReconnect = false;
    bool failover = false;
    QTimer *reconnectTimer = nullptr;
    qint64 reconnectDueMs = 0;
    // Attempts planned since the last verified stream or the user's request.
    int reconnectAttempts = 0;
    // Why the current probe's last path failed.
    LinkFault lastLinkFault = LinkFault::NoAnswer;
    // Keys of receivers that refused for good in this run.
    QStringList refusedReceivers;
    // Run without a window: no message boxes.
    bool headless = false;
    // Why the command line's profile could not be loaded; empty otherwise.
    QString startFailure;
    // The good receivers file as last read.
    GoodReceiverCache goodReceivers;
    // Saves of the default profile and of the settings store that fail at
    // every attempt are told once.
    RepeatedFailure profileSaves;
    RepeatedFailure settingsSaves;
    // A damaged default profile that could not be copied aside: it is never
    // written over.
    bool defaultProfileHeld = false;
    // Every finished slot's decodes in ALL.TXT, created by the constructor.
    DecodeLog *decodeLog = nullptr;
    // PSK Reporter spotting, created by the constructor, running or not.
    PskReporterOutput *pskReporter = nullptr;
};
