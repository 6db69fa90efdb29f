#include "core/decode/decodejob.h"

#include "core/base/platform.h"
#include "core/decode/jt9rules.h"
#include "core/base/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

const QLatin1String wisdomFileName("jt9_wisdom.dat");

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a new work folder the cached plans; returns what it was given.
QByteArray seedWisdom(const QString &cachePath, const QString &workDir)
{
    const QByteArray plans = cachePath.isEmpty() ? QByteArray() : readWholeFile(cachePath);
    QFile seeded(QDir(workDir).filePath(wisdomFileName));
    if (!plans.isEmpty() && seeded.open(QIODevice::WriteOnly))
        seeded.write(plans);
    return plans;
}

// The plans of a wisdom file, one a line; jt9 writes them in no fixed order.
QSet<QByteArray> wisdomEntries(const QByteArray &plans)
{
    QSet<QByteArray> entries;
    for (const QByteArray &line : plans.split('\n')) {
        if (!line.trimmed().isEmpty())
            entries.insert(line.trimmed());
    }
    return entries;
}

// jt9 exports every plan it holds, so a file whose plans differ from the
// seed's has learned something: plans that a first slot on a quiet band never needed
// (it subtracts no signal), or a whole new set after the cached one no
// longer fitted the installed decoder. QSaveFile renames a finished file into
// place, so a job that seeds at the same moment reads the old or the new file
// whole.
// Returns the failure of the cache's save, or nothing.
QString keepWisdom(const QString &cachePath, const QString &workDir, const QByteArray &seeded)
{
    if (cachePath.isEmpty())
        return QString();
    const QByteArray plans = readWholeFile(QDir(workDir).filePath(wisdomFileName));
    if (plans.isEmpty() || wisdomEntries(plans) == wisdomEntries(seeded))
        return QString();
    QDir().mkpath(QFileInfo(cachePath).absolutePath());
    const FileSave save = saveWholeFile(cachePath, plans);
    return save.saved() ? QString() : save.failure();
}

// Returns the failure, or nothing. The file is short-lived and jt9's own, so
// it is written in place; a full disk shows in the write or the flush.
QString writeSlotWav(const QString &wavPath, const QByteArray &audio)
{
    QFile file(wavPath);
    const QByteArray contents = wavHeader(quint32(audio.size())) + audio;
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size()
        && file.flush())
        return QString();
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(wavPath), file.errorString());
}

} // namespace

Jt9Setup Jt9Setup::fromProcess()
{
    Jt9Setup setup;
    setup.program = QDir::cleanPath(qEnvironmentVariable("TORV_JT9_PATH"));
    setup.environment = QProcessEnvironment::systemEnvironment();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        setup.wisdomCachePath = QDir(cache).filePath(wisdomFileName);
    setup.limits = Timings::current().jt9;
    return setup;
}

QStringList decodeSlice(const Jt9Setup &decoder, const SliceJob &job, SliceWriteFailures *failures)
{
    SliceWriteFailures unused;
    SliceWriteFailures &failed = failures ? *failures : unused;
    if (job.audio.isEmpty() || job.audio.size() % 2 != 0 || job.audio.size() > Slot::byteCount)
        return {};
    // An early decode of a slot may still run when its whole slot comes.
    const QString folderName = workFolderName(job.slotStartMs, job.slice) + (job.early ? QStringLiteral("_early") : QString());
    const QString workDir = QDir(job.captureDir).filePath(folderName);
    QDir stale(workDir);
    if (stale.exists())
        stale.removeRecursively();
    if (!QDir().mkpath(workDir)) {
        failed.slotAudio = QStringLiteral("%1: the folder cannot be made").arg(QDir::toNativeSeparators(workDir));
        return {};
    }
    // jt9 takes the time of its FT4 lines from the file name's "_hhmmss".
    const QString wavPath = QDir(workDir).filePath(
        QStringLiteral("torv_slot_%1.wav")
            .arg(QDateTime::fromMSecsSinceEpoch(job.slotStartMs, Qt::UTC).toString(QStringLiteral("HHmmss"))));
    QStringList lines;
    failed.slotAudio = writeSlotWav(wavPath, job.audio);
    if (failed.slotAudio.isEmpty()) {
        const QByteArray seeded = seedWisdom(decoder.wisdomCachePath, workDir);
        bool cleanExit = false;
        const SliceRange range = sliceRange(job.slice);
        const Jt9Run run{job.mode, job.depth, range.low, range.high, job.myCall, QFileInfo(wavPath).absoluteFilePath()};
        lines = runJt9(decoder, run, workDir, &cleanExit);
        // A run that was killed or crashed may have left its plans half written.
        if (cleanExit)
            failed.plans = keepWisdom(decoder.wisdomCachePath, workDir, seeded);
    }
    QDir(workDir).removeRecursively();
    return lines;
}

QStringList runJt9(const Jt9Setup &decoder, const Jt9Run &run, const QString &workDir, bool *cleanExit)
{
    if (cleanExit)
        *cleanExit = false;
    const Jt9Platform &platform = currentJt9Platform();
    const QFileInfo program(decoder.program);
    if (decoder.program.isEmpty() || !program.isFile() || !hasInstallMarker(program, platform))
        return {};

    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(jt9Environment(decoder.environment, program.absolutePath(), workDir,
                                                 platform.pathListSeparator));
    process.setProgram(program.absoluteFilePath());
    process.setArguments(jt9Arguments(run));
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(decoder.limits.startMs))
        return {};
    if (!process.waitForFinished(decoder.limits.finishMs)) {
        process.kill();
        process.waitForFinished(decoder.limits.killWaitMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    if (cleanExit)
        *cleanExit = true;
    return decodeOutputLines(process.readAllStandardOutput());
}

QProcessEnvironment jt9Environment(QProcessEnvironment environment, const QString &decoderFolder,
                                   const QString &workDir, QChar pathListSeparator)
{
    const QString folder = QDir::fromNativeSeparators(QDir(decoderFolder).absolutePath());
    environment.insert(QStringLiteral("PATH"),
                       folder + pathListSeparator + environment.value(QStringLiteral("PATH")));
    for (const QString &name : {QStringLiteral("HOME"), QStringLiteral("LOCALAPPDATA"), QStringLiteral("APPDATA")})
        environment.insert(name, workDir);
    return environment;
}

QStringList decodeOutputLines(const QByteArray &output)
{
    const int length = int(qstrnlen(output.constData(), uint(output.size())));
    const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList lines;
    const QStringList parts = QString::fromLocal8Bit(output.constData(), length).split(lineBreaks, Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString line = part.trimmed();
        if (line.contains(QLatin1Char('~')) || line.contains(QLatin1String(" + ")))
            lines << line;
    }
    return lines;
}
