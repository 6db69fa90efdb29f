#include "realjt9.h"

#include "core/decode/slot.h"
#include "filecontent.h"

#include <QProcess>

void writeWav(const QString &path, const QByteArray &audio)
{
    writeFile(path, wavHeader(quint32(audio.size())) + audio);
}

QList<Ft8Decode> realJt9Decodes(const QString &folder, const QStringList &arguments, Mode mode)
{
    QProcess jt9;
    jt9.setWorkingDirectory(folder);
    jt9.start(QStringLiteral("/usr/bin/jt9"), arguments);
    if (!jt9.waitForFinished(120000) || jt9.exitStatus() != QProcess::NormalExit || jt9.exitCode() != 0)
        return {};
    const QStringList lines = QString::fromLocal8Bit(jt9.readAllStandardOutput()).split(QLatin1Char('\n'));
    return validDecodes(parseDecodeLines(lines, mode));
}

QStringList aprioriMarks(const QList<Ft8Decode> &decodes)
{
    QStringList marks;
    for (const Ft8Decode &decode : decodes)
        if (!decode.aprioriMark.isEmpty())
            marks << decode.aprioriMark;
    return marks;
}

QSet<QString> decodedMessages(const QList<Ft8Decode> &decodes)
{
    QSet<QString> messages;
    for (const Ft8Decode &decode : decodes)
        messages.insert(decode.message);
    return messages;
}
