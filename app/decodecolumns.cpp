#include "app/decodecolumns.h"

#include <QTableWidget>

QStringList decodeHeaderLabels(const QString &messageHeader)
{
    return {QStringLiteral("Time"), QStringLiteral("SNR"), QStringLiteral("DT"),
            QStringLiteral("DF"), messageHeader};
}

QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}
