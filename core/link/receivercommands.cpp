#include "core/link/receivercommands.h"

#include <QRegularExpression>
#include <QUrl>

namespace ReceiverCommands {

QStringList opening(double frequencyMhz, const QString &password, const QString &iplPassword)
{
    return {
        auth(password, iplPassword),
        QStringLiteral("SET ident_user=TORV_Farlisten"),
        keepalive(),
        QStringLiteral("SET AR OK in=12000 out=12000"),
        QStringLiteral("SET compression=1"),
        QStringLiteral("SET mod=usb low_cut=300 high_cut=3000 freq=%1")
            .arg(frequencyMhz * 1000.0, 0, 'f', 3),
        QStringLiteral("SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=50"),
    };
}

QString auth(const QString &password, const QString &iplPassword)
{
    QString command = QStringLiteral("SET auth t=kiwi p=")
                      + QString::fromLatin1(QUrl::toPercentEncoding(password));
    if (!iplPassword.isEmpty())
        command += QStringLiteral(" ipl=") + QString::fromLatin1(QUrl::toPercentEncoding(iplPassword));
    return command;
}

QString shownInLog(const QString &command)
{
    if (!command.startsWith(QLatin1String("SET auth ")))
        return command;
    static const QRegularExpression secret(QStringLiteral("\\b(p|ipl)=[^ ]+"));
    return QString(command).replace(secret, QStringLiteral("\\1=(hidden)"));
}

QString keepalive()
{
    return QStringLiteral("SET keepalive");
}

} // namespace ReceiverCommands
