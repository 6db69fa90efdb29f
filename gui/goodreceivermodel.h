#pragma once

#include <QAbstractListModel>

class GoodReceiverBook;

// The receiver dialog's list of good receivers: a first row that asks for a
// choice, then the book's entries, read one by one as the list shows them.
class GoodReceiverModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit GoodReceiverModel(GoodReceiverBook &book, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The entry's "Host", "Port" and "FrequencyMhz"; empty for the first row.
    QVariantMap receiverAt(int row) const;

private:
    void reread();

    GoodReceiverBook &book;
    // The book's entries that name a host, one row each.
    QVector<int> listed;
};
