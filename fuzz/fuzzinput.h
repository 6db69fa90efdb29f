#pragma once

#include "core/base/peertext.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as Qt's byte array, without a copy.
inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
}

// Several messages in one input: the parts between the separator lines, so
// that a seed stays readable and a message keeps its own bytes.
inline QList<QByteArray> fuzzMessages(const QByteArray &input)
{
    return input.split('\x1e');
}

// Text already made safe: made safe again, only its backslashes double.
inline bool isSafePeerText(const QString &text)
{
    return safePeerText(text) == QString(text).replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}
