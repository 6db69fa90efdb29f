#pragma once

#include <QString>
#include <QStringList>

// The five columns of the decode table and of its copy in the station display.
enum DecodeColumn { TimeColumn, SnrColumn, DtColumn, DfColumn, MessageColumn, DecodeColumnCount };

// "Time", "SNR", "DT", "DF" and the given message header.
QStringList decodeHeaderLabels(const QString &messageHeader = QStringLiteral("Message"));
