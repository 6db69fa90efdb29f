#include "core/decode/jt9rules.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool folderHoldsOneOf(const QDir &folder, const QStringList &names)
{
    for (const QString &name : names) {
        if (QFileInfo::exists(folder.filePath(name)))
            return true;
    }
    return false;
}

} // namespace

bool hasInstallMarker(const QFileInfo &decoder, const Jt9Platform &platform)
{
    if (platform.installMarkers.isEmpty())
        return decoder.isFile() && decoder.isExecutable();
    return folderHoldsOneOf(decoder.absoluteDir(), platform.installMarkers);
}

bool isReleasePath(const QString &lowerPath, const Jt9Platform &platform)
{
    for (const QString &prefix : platform.forbiddenPrefixes) {
        if (lowerPath.startsWith(prefix))
            return false;
    }
    static const QStringList developmentFolders = {
        QStringLiteral("src"),          QStringLiteral("build"),          QStringLiteral("debug"),
        QStringLiteral("cmakefiles"),   QStringLiteral("accepted_stage"), QStringLiteral("best_accepted")};
    const QStringList parts = lowerPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (developmentFolders.contains(part) || part.startsWith(QLatin1String("step"))
            || part.startsWith(QLatin1String("stage")))
            return false;
    }
    return true;
}

bool isInstalledJt9(const QString &path, const Jt9Platform &platform)
{
    const QFileInfo decoder(path);
    if (!decoder.exists() || !decoder.isFile())
        return false;
    if (!isReleasePath(QDir::fromNativeSeparators(decoder.absoluteFilePath()).toLower(), platform))
        return false;
    return hasInstallMarker(decoder, platform)
           && folderHoldsOneOf(decoder.absoluteDir(), platform.guiExecutables);
}

void addJt9Candidate(QStringList &candidates, QSet<QString> &seen, const QString &path)
{
    if (path.trimmed().isEmpty())
        return;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString key = QDir::fromNativeSeparators(clean).toLower();
    if (seen.contains(key))
        return;
    seen.insert(key);
    candidates << clean;
}

QStringList decodersUnder(const QString &root, const QString &name)
{
    QList<QFileInfo> found;
    QDirIterator walk(root, {name}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        found << walk.fileInfo();
    }
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &file : found)
        paths << file.absoluteFilePath();
    return paths;
}

QStringList jt9Candidates(const Jt9Platform &platform, const QString &storedPath, const QString &programFolder,
                          const std::function<QString(const QString &)> &variable)
{
    QStringList candidates;
    QSet<QString> seen;
    addJt9Candidate(candidates, seen, storedPath);
    addJt9Candidate(candidates, seen, QDir(programFolder).filePath(platform.decoderName));
    for (const QString &path : resolvePlacedPaths(platform.fixedCandidates, variable))
        addJt9Candidate(candidates, seen, path);
    for (const QString &root : resolvePlacedPaths(platform.searchRoots, variable)) {
        if (!QFileInfo(root).isDir())
            continue;
        for (const QString &path : decodersUnder(root, platform.decoderName))
            addJt9Candidate(candidates, seen, path);
    }
    return candidates;
}

QString jt9CallValue(const QString &call)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z0-9]+$"));
    const QString upper = call.trimmed().toUpper();
    if (upper.isEmpty())
        return QStringLiteral("b");
    if (plain.match(upper).hasMatch())
        return upper;
    // Inside apostrophes, an apostrophe is written twice.
    QString quoted = upper;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList jt9Arguments(const Jt9Run &run)
{
    return {Modes::jt9Option(run.mode),
            QStringLiteral("-d"),
            QString::number(run.depth),
            QStringLiteral("-L"),
            QString::number(run.lowHz),
            QStringLiteral("-H"),
            QString::number(run.highHz),
            QStringLiteral("-c"),
            jt9CallValue(run.myCall),
            QStringLiteral("-x"),
            jt9CallValue(QString()),
            run.wavPath};
}
