/*
 * Holds a fixed script of signals and turns a period of it into slot audio, which can then be
 * copied into samples. The table is built once and returned by reference, so callers share it.
 */
#include "sampleband.h"

#include <cstring>

const QList<QList<Ft8Signal>> &sampleBandPeriods()
{
    static const QList<QList<Ft8Signal>> periods{
        {{"CQ K1ABC FN42", 412, 0.1, -7},
         {"W9XYZ G4ABC IO91", 987, 0.3, -14},
         {"CQ DX JA1XYZ PM95", 1288, -0.2, -18},
         {"DL1AA W9XYZ EN52", 1733, 0.0, -3},
         {"VK2ABC K1ABC -09", 2265, 0.4, -12}},
        {{"K1ABC VK2ABC R-12", 412, 0.2, -11},
         {"G4ABC W9XYZ -15", 987, 0.1, -9},
         {"CQ EA3XYZ JN11", 1512, -0.1, -16},
         {"W9XYZ DL1AA R-04", 1733, 0.0, -5},
         {"CQ PY2ABC GG66", 2490, 0.5, -19}},
        {{"VK2ABC K1ABC RR73", 412, 0.1, -8},
         {"W9XYZ G4ABC R-10", 987, 0.2, -13},
         {"EA3XYZ K9ABC EM10", 1512, 0.0, -6},
         {"DL1AA W9XYZ RR73", 1733, -0.1, -4},
         {"CQ JA1XYZ PM95", 2088, 0.3, -17}},
    };
    return periods;
}

QByteArray sampleBandAudio(int period)
{
    // The period must be 0, 1 or 2, an index into the table. The second argument becomes 1, 2 or
    // 3, so no two periods share it.
    return ft8SlotAudio(sampleBandPeriods().at(period), quint32(period + 1));
}

QVector<qint16> slotSamples(const QByteArray &audio)
{
    // Two bytes make one sample, in the machine's own byte order; an odd last byte is left out, so
    // 5 bytes give 2 samples.
    QVector<qint16> samples(audio.size() / 2);
    std::memcpy(samples.data(), audio.constData(), size_t(samples.size()) * 2);
    return samples;
}
