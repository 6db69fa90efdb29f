#include "gui/goodreceivermodel.h"

#include "core/engine/goodreceiverbook.h"

GoodReceiverModel::GoodReceiverModel(GoodReceiverBook &book, QObject *parent)
    : QAbstractListModel(parent), book(book), listed(book.listedIndexes())
{
    connect(&book, &GoodReceiverBook::changed, this, &GoodReceiverModel::reread);
}

int GoodReceiverModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + listed.size();
}

QVariant GoodReceiverModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() > listed.size())
        return QVariant();
    if (index.row() == 0)
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Select a saved good receiver")) : QVariant();
    const GoodReceiverEntry entry = book.entry(listed.at(index.row() - 1));
    switch (role) {
    case Qt::DisplayRole:
        return entry.itemText();
    case Qt::UserRole:
        return entry.itemData();
    default:
        return QVariant();
    }
}

QVariantMap GoodReceiverModel::receiverAt(int row) const
{
    return data(index(row), Qt::UserRole).toMap();
}

void GoodReceiverModel::reread()
{
    beginResetModel();
    listed = book.listedIndexes();
    endResetModel();
}
