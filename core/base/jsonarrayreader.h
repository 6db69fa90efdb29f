#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QtGlobal>
#include <functional>
#include <optional>

class QIODevice;

// Where one more element goes into the text of a JSON array: after its last
// element (after the opening bracket when it has none), in front of the
// closing bracket.
struct ArrayEnd
{
    qint64 lastElementEnd = 0;
    qint64 closingBracket = 0;
    bool empty = true;
};

// Found from the back of the text of a valid JSON array; none when the text
// does not end in one.
std::optional<ArrayEnd> arrayEnd(const QByteArray &content);

// Reads the JSON array in device a piece at a time and hands its elements
// to take, in order, once batchBytes of their text have come, so that a
// list of any length is never held whole, as text or parsed. Only the
// nesting and the strings are followed here; Qt parses the elements. None
// when the text is not a JSON array as Qt reads one, or when take returns
// false; take may have had some of the elements by then.
std::optional<ArrayEnd> readJsonArrayInPieces(QIODevice &device,
                                              const std::function<bool(const QJsonArray &elements)> &take,
                                              int batchBytes = 256 * 1024);
