#include "store/decodelog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString decodeLogLine(qint64 slotStartMs, double dialMhz, const Ft8Decode &decode)
{
    const QString start =
        QDateTime::fromMSecsSinceEpoch(slotStartMs, Qt::UTC).toString(QStringLiteral("yyMMdd_HHmmss"));
    return start
         + QString::asprintf("%10.3f Rx FT8%7d%5.1f%5d ", dialMhz, decode.snr, decode.dt, decode.df)
         + decode.text;
}

DecodeLog::DecodeLog(const QString &path, LogFunction log, QObject *parent)
    : QObject(parent), path(path), log(std::move(log))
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

void DecodeLog::write(qint64 slotStartMs, const QList<Ft8Decode> &decodes, double dialMhz)
{
    if (!enabled)
        return;
    QByteArray text;
    for (const Ft8Decode &decode : decodes)
        if (decode.valid)
            text += decodeLogLine(slotStartMs, dialMhz, decode).toUtf8() + '\n';
    if (text.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(folderFailure, QStringLiteral("Decode log: cannot create the folder %1").arg(folder));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(openFailure,
                    QStringLiteral("Decode log: cannot open %1: %2").arg(path, file.errorString()));
    if (file.write(text) != text.size() || !file.flush())
        return fail(writeFailure,
                    QStringLiteral("Decode log: writing %1 failed: %2").arg(path, file.errorString()));
    for (RepeatedFailure *failure : {&folderFailure, &openFailure, &writeFailure})
        failure->ended();
}

void DecodeLog::fail(RepeatedFailure &failure, const QString &text)
{
    if (failure.begins())
        log(text);
}
