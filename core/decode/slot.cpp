#include "core/decode/slot.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>

qint64 slotStartOf(qint64 timeMs, qint64 slotLengthMs)
{
    const qint64 into = ((timeMs % slotLengthMs) + slotLengthMs) % slotLengthMs;
    return timeMs - into;
}

qint64 firstSlotStart(qint64 nowMs, qint64 slotLengthMs)
{
    qint64 start = slotStartOf(nowMs, slotLengthMs) + slotLengthMs;
    if (start - nowMs < Slot::firstSlotLeadMs)
        start += slotLengthMs;
    return start;
}

QString slotLabel(qint64 slotStartMs)
{
    return QDateTime::fromMSecsSinceEpoch(slotStartMs, Qt::UTC).toString(QStringLiteral("HH:mm:ss"));
}

SliceRange sliceRange(int slice)
{
    static const SliceRange ranges[Slot::sliceCount] = {{0, 825}, {725, 1550}, {1450, 2275}, {2175, 3000}};
    return ranges[qBound(0, slice, Slot::sliceCount - 1)];
}

QString workFolderName(qint64 slotStartMs, int slice)
{
    const SliceRange range = sliceRange(slice);
    const QString start =
        QDateTime::fromMSecsSinceEpoch(slotStartMs, Qt::UTC).toString(QStringLiteral("yyyyMMdd_HHmmss"));
    return QStringLiteral("WORKER_%1_S%2_%3_%4").arg(start).arg(slice + 1).arg(range.low).arg(range.high);
}

QByteArray wavHeader(quint32 audioBytes)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint16 channels = 1;
    const quint16 bitsPerSample = 16;
    const quint16 frameBytes = channels * bitsPerSample / 8;
    out.writeRawData("RIFF", 4);
    out << quint32(audioBytes + 36);
    out.writeRawData("WAVE", 4);
    out.writeRawData("fmt ", 4);
    out << quint32(16) << quint16(1) << channels << quint32(Slot::sampleRate)
        << quint32(Slot::sampleRate * frameBytes) << frameBytes << bitsPerSample;
    out.writeRawData("data", 4);
    out << audioBytes;
    return header;
}

int decodeDepthFromSetting(const QVariant &stored)
{
    bool ok = false;
    const int depth = stored.toString().toInt(&ok);
    return ok && depth >= 1 && depth <= 3 ? depth : 2;
}
