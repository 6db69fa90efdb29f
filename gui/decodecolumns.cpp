#include "gui/decodecolumns.h"

QStringList decodeHeaderLabels(const QString &messageHeader)
{
    return {QStringLiteral("Time"), QStringLiteral("SNR"), QStringLiteral("DT"),
            QStringLiteral("DF"), messageHeader};
}
