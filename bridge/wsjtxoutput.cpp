#include "app/decodecolumns.h"
#include "app/mainwindow.h"
#include "app/revision.h"
#include "bridge/wsjtxudpoutput.h"
#include "decode/capture.h"
#include "store/settingsstore.h"

#include <QSettings>
#include <QTableWidget>

void MainWindow::startWsjtxOutput()
{
    const WsjtxUdpSettings settings =
        WsjtxUdpSettings::read(QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten")));
    if (!settings.enabled || wsjtxOutput)
        return;
    auto *output = new WsjtxUdpOutput(
        settings, buildRevision(), [this](const QString &text) { logActivity(text); }, this);
    if (!output->open()) {
        delete output;
        return;
    }
    output->onReplay = [this] { answerWsjtxReplay(); };
    wsjtxOutput = output;
    logActivity(QStringLiteral("WSJT-X UDP output to %1:%2 as \"%3\"")
                    .arg(settings.address)
                    .arg(settings.port)
                    .arg(settings.id));
    sendWsjtxStatus();
}

void MainWindow::stopWsjtxOutput()
{
    if (!wsjtxOutput)
        return;
    wsjtxOutput->close();
    wsjtxOutput->deleteLater();
    wsjtxOutput = nullptr;
}

void MainWindow::applyWsjtxUdpSettings(const WsjtxUdpSettings &settings)
{
    QSettings store(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
    settings.write(store);
    tellSettingsSave(flushSettings(store));
    if (wsjtxOutput && wsjtxOutput->settings().sameStream(settings)) {
        if (!(wsjtxOutput->settings() == settings)) {
            wsjtxOutput->setCalls(settings.myCall, settings.myGrid);
            sendWsjtxStatus();
        }
        return;
    }
    if (wsjtxOutput && !settings.enabled)
        logActivity(QStringLiteral("WSJT-X UDP output stopped"));
    stopWsjtxOutput();
    startWsjtxOutput();
}

void MainWindow::sendWsjtxStatus()
{
    sendWsjtxStatus(capture && capture->decoding());
}

void MainWindow::sendWsjtxStatus(bool decoding)
{
    if (wsjtxOutput)
        wsjtxOutput->sendStatus(Wsjtx::dialFrequencyHz(frequencyMhz), decoding);
}

void MainWindow::sendWsjtxDecode(const QStringList &cells, bool isNew)
{
    if (!wsjtxOutput)
        return;
    if (const std::optional<Wsjtx::Decode> decode = Wsjtx::decodeFromRow(cells, isNew))
        wsjtxOutput->sendDecode(*decode);
}

void MainWindow::sendWsjtxClear()
{
    if (wsjtxOutput)
        wsjtxOutput->sendClear();
}

void MainWindow::answerWsjtxReplay()
{
    for (int row = 0; decodeTable && row < decodeTable->rowCount(); ++row)
        sendWsjtxDecode(rowTexts(decodeTable, row), false);
    sendWsjtxStatus();
}
