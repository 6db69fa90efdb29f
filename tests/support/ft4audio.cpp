#include "ft4audio.h"

#include "filecontent.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtMath>

namespace {

constexpr int slotSamples = 90000;
constexpr int recordedSamples = 72576;
constexpr int wavHeaderBytes = 44;
constexpr int gain = 10;

// ft4sim_mult's input: a "File 1" line, then per signal 34 characters it
// skips, the SNR in 3 columns, a DT in 5 it replaces by a random one, the
// frequency in 5 in its own steps of 960/576 Hz, a space and the message.
QByteArray messagesFile(const QList<Ft4Signal> &transmissions)
{
    QByteArray text = "File 1\n";
    for (const Ft4Signal &signal : transmissions) {
        const int steps = qRound(signal.frequencyHz * 576 / 960);
        text += QStringLiteral("%1%2  0.0%3 %4\n")
                    .arg(QString(34, QLatin1Char(' ')))
                    .arg(signal.snrDb, 3)
                    .arg(steps, 5)
                    .arg(signal.message)
                    .toLatin1();
    }
    return text;
}

} // namespace

QString ft4Recording(const QString &folder, const QList<Ft4Signal> &transmissions, const QString &name)
{
    writeFile(QDir(folder).filePath(QStringLiteral("messages.txt")), messagesFile(transmissions));
    QProcess sim;
    sim.setWorkingDirectory(folder);
    sim.start(QStringLiteral("/usr/bin/ft4sim_mult"),
              {QString::number(transmissions.size()), QStringLiteral("1")});
    if (!sim.waitForFinished(10000) || sim.exitCode() != 0)
        return QString();
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    return QFile::rename(QDir(folder).filePath(QStringLiteral("000000_000001.wav")), path) ? path : QString();
}

QByteArray ft4SlotAudio(const QList<Ft4Signal> &transmissions)
{
    QTemporaryDir folder;
    const QString wav = ft4Recording(folder.path(), transmissions, QStringLiteral("slot.wav"));
    const QByteArray recorded = wav.isEmpty() ? QByteArray() : readFile(wav).mid(wavHeaderBytes);
    if (recorded.size() < 2 * recordedSamples)
        return {};
    QByteArray audio(2 * slotSamples, '\0');
    const auto *in = reinterpret_cast<const qint16 *>(recorded.constData());
    auto *out = reinterpret_cast<qint16 *>(audio.data());
    for (int i = 0; i < recordedSamples; ++i)
        out[i] = qint16(qBound(-32767, gain * in[i], 32767));
    return audio;
}
