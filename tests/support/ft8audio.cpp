/*
 * Makes FT8 test audio by running ft8sim and mixing its output. A slot starts as seeded noise;
 * each signal is then simulated without noise, scaled to its SNR and added, and the sum is clipped
 * to 16 bits. busyBand() supplies varied transmissions for it, computed from their index alone, so
 * that a test gets the same band each time.
 */
#include "ft8audio.h"

#include "filecontent.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVector>
#include <QtMath>

#include <random>

namespace {

constexpr int slotSamples = 180000;
constexpr int wavHeaderBytes = 44;
constexpr double noiseRms = 300;

// ft8sim's noiseless output at full scale, as samples from -1 to 1.
QVector<float> simulate(Ft8Signal signal, const QTemporaryDir &folder)
{
    // signal is a copy, so the caller's SNR stays as it was for the mixing.
    signal.snrDb = 99;
    const QString wav = ft8Recording(folder.path(), signal, QStringLiteral("signal.wav"));
    const QByteArray bytes = readFile(wav).mid(wavHeaderBytes);
    QFile::remove(wav);
    // The loop below reads a full slot, so a shorter recording is refused; samples beyond the slot
    // are ignored.
    if (bytes.size() < 2 * slotSamples)
        return {};
    QVector<float> samples(slotSamples);
    const auto *pcm = reinterpret_cast<const qint16 *>(bytes.constData());
    for (int i = 0; i < slotSamples; ++i)
        samples[i] = pcm[i] / 32767.0f;
    return samples;
}

} // namespace

QString ft8Recording(const QString &folder, const Ft8Signal &signal, const QString &name)
{
    QProcess sim;
    sim.setWorkingDirectory(folder);
    sim.start(QStringLiteral("/usr/bin/ft8sim"),
              {signal.message, QString::number(signal.frequencyHz, 'f', 1),
               QString::number(signal.dtSeconds, 'f', 2), QStringLiteral("0"), QStringLiteral("0"),
               QStringLiteral("1"), QString::number(signal.snrDb, 'f', 1)});
    // This also covers a program that cannot be started, since the wait then returns false.
    if (!sim.waitForFinished(10000) || sim.exitCode() != 0)
        return QString();
    const QString path = QDir(folder).filePath(name);
    // QFile::rename() does not overwrite, so an older recording of that name has to go first.
    QFile::remove(path);
    return QFile::rename(QDir(folder).filePath(QStringLiteral("000000_000001.wav")), path) ? path : QString();
}

QByteArray ft8SlotAudio(const QList<Ft8Signal> &transmissions, quint32 noiseSeed)
{
    QTemporaryDir folder;
    // The seed fixes the noise, so a test that passes the same seed gets the same slot again.
    std::mt19937 random(noiseSeed);
    std::normal_distribution<double> gauss(0.0, noiseRms);
    QVector<double> mix(slotSamples);
    for (double &sample : mix)
        sample = gauss(random);
    // A sine of amplitude a has power a^2/2; the noise power in 2500 Hz of
    // the 6000 Hz band is noiseRms^2 * 2500 / 6000.
    for (const Ft8Signal &signal : transmissions) {
        const QVector<float> samples = simulate(signal, folder);
        if (samples.isEmpty())
            return {};
        // At -10 dB this is sqrt(2 * 90000 * 0.41667 * 0.1), about 86.6. The sine's power is then
        // 3750 against 37500 of noise in 2500 Hz, a tenth as required.
        const double amplitude =
            qSqrt(2 * noiseRms * noiseRms * 2500.0 / 6000.0 * qPow(10.0, signal.snrDb / 10));
        for (int i = 0; i < slotSamples; ++i)
            mix[i] += amplitude * samples[i];
    }
    QByteArray audio(2 * slotSamples, Qt::Uninitialized);
    auto *pcm = reinterpret_cast<qint16 *>(audio.data());
    // Clipping keeps a loud sum at the limit, where a plain conversion to 16 bits could wrap it to
    // the opposite sign.
    for (int i = 0; i < slotSamples; ++i)
        pcm[i] = qint16(qBound(-32767.0, qRound(mix[i]) * 1.0, 32767.0));
    return audio;
}

namespace {

// Index 0 gives K0ADL and index 1 gives DL1BKO. Prefix, digit and first letter repeat after 8, 10
// and 26, so a call comes back only after 520 indexes.
QString callSign(int i)
{
    static const char *const prefixes[] = {"K", "DL", "G", "JA", "VK", "PA", "W", "OH"};
    const auto letter = [](int n) { return QChar('A' + n % 26); };
    return QString::fromLatin1(prefixes[i % 8]) + QString::number(i % 10) + letter(i) + letter(i * 7 + 3)
           + letter(i * 3 + 11);
}

// The letters stay within A to R, the range of a grid locator's field: index 0 gives AH00 and
// index 1 gives BM13.
QString grid(int i)
{
    return QStringLiteral("%1%2%3%4")
        .arg(QChar('A' + i % 18))
        .arg(QChar('A' + (i * 5 + 7) % 18))
        .arg(i % 10)
        .arg(i * 3 % 10);
}

} // namespace

QList<Ft8Signal> busyBand(int count)
{
    QList<Ft8Signal> band;
    // qMax avoids a division by zero for an empty band. With 27 signals the step is about 98 Hz
    // and the last one lies near 2802 Hz.
    const double spacing = 2650.0 / qMax(1, count);
    for (int i = 0; i < count; ++i) {
        Ft8Signal signal;
        const QString caller = callSign(i);
        // An offset of 40 keeps prefix and digit but changes the letters, so no station calls
        // itself: K0ADL is paired with K0OXB.
        const QString called = callSign(i + 40);
        switch (i % 4) {
        case 0: signal.message = QStringLiteral("CQ %1 %2").arg(caller, grid(i)); break;
        case 1: signal.message = QStringLiteral("%1 %2 %3").arg(called, caller, grid(i)); break;
        case 2: signal.message = QStringLiteral("%1 %2 -%3").arg(called, caller).arg(10 + i % 9); break;
        default: signal.message = QStringLiteral("%1 %2 RR73").arg(called, caller); break;
        }
        signal.frequencyHz = 250 + i * spacing;
        // The start offsets cycle from -0.2 to 0.2 s and the SNRs below from -4 to -12 dB. Their
        // periods of 5 and 9 differ from the 4 message forms, so the combinations vary.
        signal.dtSeconds = 0.1 * (i % 5) - 0.2;
        signal.snrDb = -4 - (i % 9);
        band << signal;
    }
    return band;
}

QStringList sortedMessages(const QList<Ft8Signal> &transmissions)
{
    QStringList messages;
    for (const Ft8Signal &signal : transmissions)
        messages << signal.message;
    messages.sort();
    return messages;
}
