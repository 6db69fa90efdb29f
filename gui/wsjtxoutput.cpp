#include "gui/mainwindow.h"
#include "core/outputs/wsjtxudpoutput.h"
#include "core/decode/capture.h"
#include "core/base/settingsstore.h"

void MainWindow::startWsjtxOutput()
{
    const WsjtxUdpSettings settings =
        WsjtxUdpSettings::read(openSettings());
    wsjtxOutput->setClientDial(QString(), Wsjtx::dialFrequencyHz(frequencyMhz));
    if (!settings.enabled || wsjtxOutput->isOpen() || !wsjtxOutput->open(settings))
        return;
    logActivity(QStringLiteral("WSJT-X UDP output to %1:%2 as \"%3\"")
                    .arg(settings.address)
                    .arg(settings.port)
                    .arg(settings.id));
    sendWsjtxStatus();
}

void MainWindow::stopWsjtxOutput()
{
    wsjtxOutput->close();
}

void MainWindow::applyWsjtxUdpSettings(const WsjtxUdpSettings &settings)
{
    QSettings store = openSettings();
    settings.write(store);
    tellSettingsSave(flushSettings(store));
    const bool open = wsjtxOutput->isOpen();
    if (open && wsjtxOutput->settings().sameStream(settings)) {
        if (!(wsjtxOutput->settings() == settings)) {
            wsjtxOutput->setCalls(settings.myCall, settings.myGrid);
            sendWsjtxStatus();
        }
        return;
    }
    if (open && !settings.enabled)
        logActivity(QStringLiteral("WSJT-X UDP output stopped"));
    stopWsjtxOutput();
    startWsjtxOutput();
}

void MainWindow::sendWsjtxStatus()
{
    wsjtxOutput->setClientDial(QString(), Wsjtx::dialFrequencyHz(frequencyMhz));
    wsjtxOutput->sendStatus(QString(), capture && capture->decoding());
}

void MainWindow::sendWsjtxClear()
{
    wsjtxOutput->sendClear(QString());
}

void MainWindow::answerWsjtxReplay()
{
    for (const DecodeRow &row : decodeHistory.rows()) {
        if (const std::optional<Wsjtx::Decode> decode = Wsjtx::decodeOf(row.slotStartMs, row.decode, Mode::Ft8, false))
            wsjtxOutput->sendDecode(QString(), *decode);
    }
    sendWsjtxStatus();
}
