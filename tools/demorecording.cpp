// Writes the offline demo's recordings: the sample band's FT8 periods, made
// with ft8sim, as 15-second 12 kHz WAV files that the simulated receiver
// plays one per quarter minute.

#include "core/decode/slot.h"
#include "core/base/savefile.h"
#include "support/sampleband.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: farlisten-demo-recording FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (int period = 0; period < sampleBandPeriods().size(); ++period) {
        const QByteArray audio = sampleBandAudio(period);
        if (audio.isEmpty()) {
            std::fprintf(stderr, "/usr/bin/ft8sim failed\n");
            return 1;
        }
        const FileSave save = saveWholeFile(folder.filePath(QStringLiteral("sample-band-%1.wav").arg(period + 1)),
                                            wavHeader(quint32(audio.size())) + audio);
        if (!save.saved()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(save.failure()));
            return 1;
        }
    }
    return 0;
}
