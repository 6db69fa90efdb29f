#include "core/outputs/remoteline.h"

#include <QStringList>

namespace {

const char readyText[] = "TORVBRIDGE2|READY";
const char remotePrefix[] = "TORVREMOTE2|";
const QChar fieldSeparator = QLatin1Char('\t');

QByteArray withoutLineFeed(const QByteArray &line)
{
    return line.endsWith('\n') ? line.chopped(1) : line;
}

} // namespace

QString RemoteDecode::payload() const
{
    return QStringList{time, snr, dt, df, message}.join(fieldSeparator);
}

bool RemoteDecode::operator==(const RemoteDecode &other) const
{
    return time == other.time && snr == other.snr && dt == other.dt && df == other.df
           && message == other.message;
}

QByteArray bridgeReadyLine()
{
    return QByteArray(readyText) + '\n';
}

QByteArray remoteLine(const RemoteDecode &decode)
{
    return QByteArray(remotePrefix) + decode.payload().toUtf8().toBase64() + '\n';
}

bool isReadyLine(const QByteArray &line)
{
    return withoutLineFeed(line) == readyText;
}

std::optional<RemoteDecode> parseRemoteLine(const QByteArray &line)
{
    const QByteArray body = withoutLineFeed(line);
    if (!body.startsWith(remotePrefix))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(body.mid(int(sizeof remotePrefix) - 1),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QStringList fields = QString::fromUtf8(*decoded).split(fieldSeparator);
    if (fields.size() != 5)
        return std::nullopt;
    return RemoteDecode{fields[0], fields[1], fields[2], fields[3], fields[4]};
}
