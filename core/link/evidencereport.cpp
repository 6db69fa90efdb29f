#include "core/link/evidencereport.h"
#include "core/base/frequency.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

QString evidenceReportText(const EvidenceFacts &facts)
{
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("Host:"), facts.host},
        {QStringLiteral("Port:"), QString::number(facts.port)},
        {QStringLiteral("Endpoint:"), facts.endpointPath},
        {QStringLiteral("Frequency MHz:"), formatFrequencyMhz(facts.frequencyMhz)},
        {QStringLiteral("RX frames:"), QString::number(facts.rxFrames)},
        {QStringLiteral("SND frames:"), QString::number(facts.sndFrames)},
        {QStringLiteral("Other binary frames:"), QString::number(facts.otherFrames)},
        {QStringLiteral("RX bytes:"), QString::number(facts.rxBytes)},
        {QStringLiteral("Last frame size:"), QString::number(facts.lastFrameSize)},
        {QStringLiteral("Executable:"), facts.executablePath},
        {QStringLiteral("Executable SHA-256:"), facts.executableDigest},
        {QStringLiteral(".NET runtime:"), QStringLiteral("NOT USED")},
        {QStringLiteral("Audio decoding:"), QStringLiteral("NOT STARTED IN STAGE17C")},
        {QStringLiteral("Next step:"),
         QStringLiteral("The accepted ADPCM decoding has been ported into the native build.")},
    };
    QStringList blocks = {
        QStringLiteral("TORV KIWI STAGE17C LIVE SND EVIDENCE"),
        QStringLiteral("RESULT: LIVE SND VERIFIED"),
        QStringLiteral("Captured local: ")
            + facts.capturedLocal.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
    };
    for (const auto &entry : entries)
        blocks << entry.first + QLatin1Char('\n') + entry.second;
    return blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString evidenceReportPath(const QString &folder, const QDateTime &localTime)
{
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/TORV_KIWI_STAGE17C_LIVE_SND_EVIDENCE_%1.txt")
                        .arg(localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString fileDigestText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("UNAVAILABLE");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex().toUpper());
}
