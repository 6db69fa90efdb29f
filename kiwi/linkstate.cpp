#include "kiwi/linkstate.h"
#include "store/frequency.h"

QString connectionText(const LinkSnapshot &link)
{
    const QString frequency = formatFrequencyMhz(link.frequencyMhz);
    // Tested before probing, because linkProbing also holds while streaming, so both flags may be
    // set. Megabytes are units of 1048576 bytes: 3145728 bytes show as 3.00.
    if (link.sndVerified)
        return QStringLiteral("Connected — %1 MHz\nEndpoint: %2\nSND: %3 frames   %4 MB\n"
                              "Other: %5   Last: %6 bytes")
            .arg(frequency, link.endpointPath, QString::number(link.sndFrames),
                 QString::number(double(link.rxBytes) / 1048576.0, 'f', 2),
                 QString::number(link.otherFrames), QString::number(link.lastFrameSize));
    if (link.probing)
        return QStringLiteral("Connecting — %1 MHz\nEndpoint: %2\nNo verified SND data yet.")
            .arg(frequency,
                 link.endpointPath.isEmpty() ? QStringLiteral("--") : link.endpointPath);
    return QStringLiteral("Disconnected");
}

LinkTimings &LinkTimings::current()
{
    static LinkTimings timings;
    return timings;
}
