#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class KiwiAudioCapture;

// The program's one top-level window. Its members are the program's shared
// state; each subsystem's operations are defined in the source file named
// above their declarations.
class MainWindow : public QMainWindow
{
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // app/activity.cpp
    void logActivity(const QString &text) const;
    void updateStatusLine();
    void addSessionDecodes(qint64 count);
    void buildStatusBar();

    // store/paths.cpp
    static QString dataFolder();
    static QString defaultProfilePath();
    static QString frequencyFilePath();
    static QString goodReceiversPath();
    static QString statusLogPath();

    // store/profiles.cpp
    bool loadProfile(const QString &path, bool interactive);
    bool saveProfile(const QString &path, bool interactive);
    void saveDefaultProfile();
    void loadStartupProfile();
    void openProfile();
    void saveCurrentProfile();
    void saveProfileAs();

    // store/frequencyfile.cpp
    void readFrequencyFile();
    void writeFrequencyFile();

    // decode/jt9finder.cpp
    void findJt9();
    bool isUsableJt9(const QString &path) const;
    void selectJt9Manually();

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
    QString evidencePath;
};
