#include "ft4audio.h"

#include "filecontent.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtMath>

namespace {

constexpr int wavHeaderBytes = 44;
constexpr int slotBytes = 2 * 72576;

// ft4sim_mult's messages.txt: a "File 1" line, then per signal 34 characters
// it skips, the SNR (i3), a DT it ignores (f5.1), the frequency in its own
// unit of 5/3 Hz (i5), a space and the message.
QByteArray messagesFile(const QList<Ft4Signal> &transmissions)
{
    QByteArray text = "File 1\n";
    for (const Ft4Signal &signal : transmissions) {
        text += QByteArray(34, ' ');
        text += QString::asprintf("%3d%5.1f%5d ", signal.snrDb, 0.0, qRound(signal.frequencyHz * 576 / 960))
                    .toLatin1();
        text += signal.message.toLatin1() + '\n';
    }
    return text;
}

} // namespace

QByteArray ft4SlotAudio(const QList<Ft4Signal> &transmissions)
{
    QTemporaryDir folder;
    writeFile(QDir(folder.path()).filePath(QStringLiteral("messages.txt")), messagesFile(transmissions));
    QProcess sim;
    sim.setWorkingDirectory(folder.path());
    sim.start(QStringLiteral("/usr/bin/ft4sim_mult"),
              {QString::number(transmissions.size()), QStringLiteral("1")});
    if (!sim.waitForFinished(10000) || sim.exitCode() != 0)
        return {};
    const QByteArray audio =
        readFile(QDir(folder.path()).filePath(QStringLiteral("000000_000001.wav"))).mid(wavHeaderBytes);
    return audio.size() == slotBytes ? audio : QByteArray();
}
