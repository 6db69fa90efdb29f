#include "core/outputs/hostaddress.h"

#include <QHostInfo>

QHostAddress preferredAddress(const QHostInfo &info)
{
    QHostAddress found;
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
        if (found.isNull())
            found = address;
    }
    return found;
}
