#include "windowdecodes.h"

#include "gui/mainwindow.h"
#include "core/decode/capture.h"

#include <QCoreApplication>

void showSlot(MainWindow &window, const QString &label, const QStringList &lines)
{
    window.showDecodeBatch(utcMs(label), parseDecodeLines(lines));
}

void announceSlot(MainWindow &window, qint64 slotStartMs, const QStringList &lines)
{
    Q_EMIT window.capture->slotDecoded(slotStartMs, mergeSlotDecodes(parseDecodeLines(lines)));
    // Queued slots wait as MetaCall events, so this runs them without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void handleSlice(MainWindow &window, const QString &label, const QStringList &lines)
{
    window.handleSliceDecoded(utcMs(label), parseDecodeLines(lines));
}
