#include "decode/decodejob.h"

#include "app/platform.h"
#include "decode/capture.h"
#include "decode/jt9rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstring>

Jt9TimeLimits jt9TimeLimits;

namespace {

const QString wisdomFileName = QStringLiteral("jt9_wisdom.dat");

void seedWisdom(const QString &cachePath, const QString &workDir)
{
    if (!cachePath.isEmpty() && QFileInfo::exists(cachePath))
        QFile::copy(cachePath, QDir(workDir).filePath(wisdomFileName));
}

// FFTW only ever adds plans to the wisdom a run exports, so a larger file
// knows more: a first slot on a quiet band never subtracts a signal, and
// keeping only its plans would make every busy slot plan those again.
// QSaveFile renames a finished file into place, so a job that seeds from the
// cache at the same moment reads either the old file or the new one whole.
void keepWisdom(const QString &cachePath, const QString &workDir)
{
    if (cachePath.isEmpty())
        return;
    QFile written(QDir(workDir).filePath(wisdomFileName));
    if (written.size() <= QFileInfo(cachePath).size() || !written.open(QIODevice::ReadOnly))
        return;
    const QByteArray plans = written.readAll();
    QDir().mkpath(QFileInfo(cachePath).absolutePath());
    QSaveFile cache(cachePath);
    if (cache.open(QIODevice::WriteOnly) && cache.write(plans) == plans.size())
        cache.commit();
}

bool writeSlotWav(const QString &wavPath, const QByteArray &audio)
{
    QFile file(wavPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(wavHeader(quint32(audio.size())));
    return file.write(audio) == audio.size();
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
    setup.limits = jt9TimeLimits;
    return setup;
}

void DecodeJob::operator()() const
{
    const QStringList lines = decodeSlice(decoder, slotStart, slice, sliceRange(slice), depth, captureDir, audio);
    KiwiAudioCapture *target = capture.data();
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target,
        [weak = capture, start = slotStart, lines] { KiwiAudioCapture::sliceFinished(weak, start, lines); },
        Qt::QueuedConnection);
}

QStringList decodeSlice(const Jt9Setup &decoder, qint64 slotStart, int slice, SliceRange range,
                        int depth, const QString &captureDir, const QByteArray &audio)
{
    if (audio.size() != Slot::byteCount)
        return {};
    const QString workDir = QDir(captureDir).filePath(workFolderName(slotStart, slice));
    QDir stale(workDir);
    if (stale.exists())
        stale.removeRecursively();
    if (!QDir().mkpath(workDir))
        return {};
    const QString wavPath = QDir(workDir).filePath(QStringLiteral("torv_ft8_slot.wav"));
    QStringList lines;
    if (writeSlotWav(wavPath, audio)) {
        seedWisdom(decoder.wisdomCachePath, workDir);
        lines = runJt9(decoder, wavPath, workDir, range.low, range.high, depth);
        keepWisdom(decoder.wisdomCachePath, workDir);
    }
    QDir(workDir).removeRecursively();
    return lines;
}

QStringList runJt9(const Jt9Setup &decoder, const QString &wavPath, const QString &workDir, int low,
                   int high, int depth)
{
    const Jt9Platform &platform = currentJt9Platform();
    const QFileInfo program(decoder.program);
    if (decoder.program.isEmpty() || !program.isFile() || !hasInstallMarker(program, platform))
        return {};

    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(jt9Environment(decoder.environment, program.absolutePath(), workDir,
                                                 platform.pathListSeparator));
    process.setProgram(program.absoluteFilePath());
    process.setArguments({QStringLiteral("--ft8"), QStringLiteral("-d"), QString::number(depth),
                          QStringLiteral("-L"), QString::number(low), QStringLiteral("-H"),
                          QString::number(high), QFileInfo(wavPath).absoluteFilePath()});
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
        if (line.contains(QLatin1Char('~')))
            lines << line;
    }
    return lines;
}
