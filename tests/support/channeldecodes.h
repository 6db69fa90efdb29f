#pragma once

#include <QStringList>

class ReceiverChannel;

// The lines as the channel's decoder delivers one finished slot's records,
// the slot named by its label ("HH:mm:ss" on the tests' day); every queued
// subscriber (the window, the outputs) has run on return.
void showSlot(ReceiverChannel &channel, const QString &label, const QStringList &lines);

// The lines merged as the channel merges a slot's slices, delivered as one
// finished slot; the subscribers' queued handlers have run on return.
void announceSlot(ReceiverChannel &channel, qint64 slotStartMs, const QStringList &lines);

// The lines as the channel delivers one slice's records to the bridge.
void handleSlice(ReceiverChannel &channel, const QString &label, const QStringList &lines);
