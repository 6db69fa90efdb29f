#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/store/profile.h"
#include "core/base/savefile.h"
#include "core/store/sessionrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The status log as it stands: an empty root when there is no file yet;
// nothing when the file is there but cannot be read as a JSON object.
std::optional<QJsonObject> currentStatusLog(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QJsonObject();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return statusLogRoot(file.readAll());
}

} // namespace

void MainWindow::recordCompletedSession()
{
    if (!sessionActive)
        return;
    const qint64 now = Clock::nowMs();
    const QString path = statusLogPath();
    QDir().mkpath(dataFolder());

    std::optional<QJsonObject> root = currentStatusLog(path);
    bool historyKept = true;
    if (!root) {
        // The file's history is kept beside it before the new log takes its
        // place; if it cannot be, the file is left alone.
        QFile damaged(path);
        const QString copy = damagedCopyPath(path, QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
        historyKept = damaged.copy(copy);
        if (historyKept)
            logActivity(QStringLiteral("The damaged status log was kept as %1.").arg(copy));
        else
            logActivity(QStringLiteral("Status log save failed: %1").arg(damaged.errorString()));
    }
    if (historyKept) {
        const FileSave save = saveWholeFile(
            path, indentedJson(withCompletedSession(root.value_or(QJsonObject()), recordedSession(), now)));
        if (!save.saved())
            logActivity(QStringLiteral("Status log save failed: %1").arg(save.failure()));
    }

    sessionActive = false;
    sessionHost.clear();
    sessionPort = 0;
    sessionFrequencyMhz = 0;
    sessionStartMs = 0;
    sessionDecodes = 0;
    updateStatusLine();
    buildStatusHistory();
    refreshStatusLogView();
}

void MainWindow::buildStatusHistory()
{
    QFile file(statusLogPath());
    std::optional<QByteArray> content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    statusHistoryText = statusHistoryLines(content).join(QLatin1Char('\n'));
}

ReceiverSession MainWindow::recordedSession() const
{
    return {sessionHost, sessionPort, sessionFrequencyMhz, sessionStartMs, sessionDecodes};
}
