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

QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << cellText(table, row, column);
    return texts;
}

QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < DecodeColumnCount; ++column)
        texts << cellText(table, row, column);
    return texts;
}
