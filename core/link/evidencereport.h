#pragma once

#include <QDateTime>
#include <QString>

// What the live SND evidence report states.
struct EvidenceFacts
{
    QDateTime capturedLocal;
    QString host;
    int port = 0;
    QString endpointPath;
    double frequencyMhz = 0;
    qint64 rxFrames = 0;
    qint64 sndFrames = 0;
    qint64 otherFrames = 0;
    qint64 rxBytes = 0;
    int lastFrameSize = 0;
    QString executablePath;
    QString executableDigest;
};

// The report's text, "\n" line ends, ending in one line feed.
QString evidenceReportText(const EvidenceFacts &facts);

// The report file of a connection requested at localTime, in folder; empty
// when no folder is named, so that no report is written.
QString evidenceReportPath(const QString &folder, const QDateTime &localTime);

// SHA-256 of the file as 64 upper-case hexadecimal digits, or "UNAVAILABLE"
// when it cannot be read.
QString fileDigestText(const QString &path);
