#include "kiwisim/audioloop.h"

#include <QFile>
#include <QtEndian>

namespace {

quint16 le16(const char *bytes)
{
    return qFromLittleEndian<quint16>(bytes);
}

quint32 le32(const char *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The % operator takes the sign of the dividend, so a negative rest is lifted into range: -1
// modulo 180000 gives 179999.
qint64 floorMod(qint64 value, qint64 modulus)
{
    const qint64 rest = value % modulus;
    return rest < 0 ? rest + modulus : rest;
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    return (value - floorMod(value, divisor)) / divisor;
}

} // namespace

AudioLoop::AudioLoop(Mode mode) : slotMode(mode), slotLength(Modes::slotSampleCount(mode)) {}

bool AudioLoop::addWavFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    const QByteArray wav = file.readAll();
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return fail(error, QStringLiteral("%1 is not a WAV file.").arg(path));

    bool formatSeen = false;
    for (int chunk = 12; chunk + 8 <= wav.size();) {
        const QByteArray id = wav.mid(chunk, 4);
        const qint64 size = le32(wav.constData() + chunk + 4);
        const int body = chunk + 8;
        if (body + size > wav.size())
            return fail(error, QStringLiteral("%1 is cut short.").arg(path));
        if (id == "fmt ") {
            const char *format = wav.constData() + body;
            if (size < 16 || le16(format) != 1 || le16(format + 2) != 1
                || le32(format + 4) != quint32(sampleRate) || le16(format + 14) != 16)
                return fail(error,
                            QStringLiteral("%1 is not 16-bit mono PCM at 12000 Hz.").arg(path));
            formatSeen = true;
        } else if (id == "data" && formatSeen) {
            QVector<qint16> samples(int(qMin<qint64>(size / 2, slotLength)));
            for (int i = 0; i < samples.size(); ++i)
                samples[i] = qint16(le16(wav.constData() + body + 2 * i));
            addRecording(samples);
            return true;
        }
        chunk = body + int(size + (size & 1));
    }
    return fail(error, QStringLiteral("%1 holds no audio.").arg(path));
}

void AudioLoop::addRecording(QVector<qint16> samples)
{
    samples.resize(slotLength);
    periods.append(samples);
}

qint16 AudioLoop::sampleAt(qint64 position) const
{
    if (periods.isEmpty())
        return 0;
    const qint64 period = floorDiv(position, slotLength);
    return periods.at(int(floorMod(period, periods.size()))).at(int(floorMod(position, slotLength)));
}
