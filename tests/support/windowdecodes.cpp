#include "windowdecodes.h"

#include "app/mainwindow.h"

void showSlot(MainWindow &window, const QString &label, const QStringList &lines)
{
    window.showDecodeBatch(utcMs(label), parseDecodeLines(lines));
}

void handleSlice(MainWindow &window, const QString &label, const QStringList &lines)
{
    window.handleSliceDecoded(utcMs(label), parseDecodeLines(lines));
}
