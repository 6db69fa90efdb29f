#include "kiwi/receivercommands.h"

namespace ReceiverCommands {

QStringList opening(double frequencyMhz)
{
    return {
        QStringLiteral("SET auth t=kiwi p="),
        QStringLiteral("SET ident_user=TORV_Farlisten"),
        keepalive(),
        QStringLiteral("SET AR OK in=12000 out=12000"),
        QStringLiteral("SET compression=1"),
        QStringLiteral("SET mod=usb low_cut=300 high_cut=3000 freq=%1")
            .arg(frequencyMhz * 1000.0, 0, 'f', 3),
        QStringLiteral("SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=50"),
    };
}

QString keepalive()
{
    return QStringLiteral("SET keepalive");
}

} // namespace ReceiverCommands
