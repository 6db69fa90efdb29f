#include "core/outputs/decodelog.h"

#include "core/outputs/jt9columns.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

QString decodeLogLine(qint64 slotStartMs, double dialMhz, Mode mode, const Ft8Decode &decode)
{
    const QString start =
        QDateTime::fromMSecsSinceEpoch(slotStartMs, Qt::UTC).toString(QStringLiteral("yyMMdd_HHmmss"));
    return start + QString::asprintf("%10.3f Rx ", dialMhz) + Modes::name(mode).leftJustified(6)
         + QString::asprintf("%4d%5.1f%5d ", decode.snr, decode.dt, decode.df) + messageColumns(decode);
}

DecodeLog::DecodeLog(const QString &path, QObject *parent)
    : QObject(parent), path(path)
{
}

void DecodeLog::setEnabled(bool on)
{
    enabled = on;
}

bool DecodeLog::isEnabled() const
{
    return enabled;
}

void DecodeLog::write(qint64 slotStartMs, const QList<Ft8Decode> &decodes, double dialMhz, Mode mode)
{
    if (!enabled)
        return;
    QByteArray text;
    for (const Ft8Decode &decode : decodes)
        if (decode.valid)
            text += decodeLogLine(slotStartMs, dialMhz, mode, decode).toUtf8() + '\n';
    if (text.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(folderFailure, QStringLiteral("Decode log: cannot create the folder %1").arg(folder));
    QFile file(path);
    // Unbuffered, so that what did not fit is known and taken back now, not
    // written later when the file closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(openFailure,
                    QStringLiteral("Decode log: cannot open %1: %2").arg(path, file.errorString()));
    const qint64 end = file.size();
    const qint64 written = file.write(text);
    if (written != text.size()) {
        // A short write sets no error of the file's own; the system's says why.
        const QString reason = written < 0 ? file.errorString() : qt_error_string(errno);
        // A part of a line left at the end would run into the next slot's
        // first line; what was there before stays as it was.
        file.resize(end);
        return fail(writeFailure, QStringLiteral("Decode log: writing %1 failed: %2").arg(path, reason));
    }
    for (RepeatedFailure *failure : {&folderFailure, &openFailure, &writeFailure})
        failure->ended();
}

void DecodeLog::fail(RepeatedFailure &failure, const QString &text)
{
    if (failure.begins())
        Q_EMIT activity(text);
}
