#include "core/base/jsonarrayreader.h"

#include <QIODevice>
#include <QJsonDocument>

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The index of the last character before from that is not white space, or -1.
qint64 lastNonSpace(const QByteArray &content, qint64 from)
{
    qint64 at = from - 1;
    while (at >= 0 && isJsonSpace(content.at(int(at))))
        --at;
    return at;
}

// The text is read this much at a time.
constexpr qint64 pieceBytes = 1 << 20;

// Follows the text of one JSON array through its nesting and its strings,
// to cut it between elements at its outermost commas.
class ArrayScan
{
public:
    ArrayScan(const std::function<bool(const QJsonArray &)> &take, int batchBytes)
        : take(take), batchBytes(batchBytes)
    {
    }

    // The next piece of the text; false once it is no JSON array.
    bool read(const QByteArray &piece);
    // Where the array ended, if it did.
    std::optional<ArrayEnd> finish() const;

private:
    enum class Place { Before, Inside, After };
    // What a character means for the elements' text.
    enum class Step { Keep, StartAfter, Comma, Closing, Fail };
    Step step(char c);
    Step inside(char c);
    // Has Qt parse the elements gathered: at least one, unless the array
    // ends without any.
    bool handOn(bool mayBeEmpty);

    const std::function<bool(const QJsonArray &)> &take;
    const int batchBytes;
    Place place = Place::Before;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool handedOn = false;
    qint64 at = -1;
    qint64 lastSeen = -1;
    bool lastWasOpening = false;
    QByteArray batch;
    ArrayEnd end;
};

bool ArrayScan::read(const QByteArray &piece)
{
    int from = 0;
    // A byte order mark may come first, as Qt allows.
    if (at < 0 && piece.startsWith("\xef\xbb\xbf")) {
        from = 3;
        at += 3;
    }
    int batchFrom = from;
    for (int i = from; i < piece.size(); ++i) {
        ++at;
        const Step meaning = step(piece.at(i));
        switch (meaning) {
        case Step::Fail:
            return false;
        case Step::Keep:
            break;
        case Step::StartAfter:
            batchFrom = i + 1;
            break;
        case Step::Comma:
            if (batch.size() + i - batchFrom < batchBytes)
                break;
            Q_FALLTHROUGH();
        case Step::Closing:
            batch.append(piece.constData() + batchFrom, i - batchFrom);
            batchFrom = i + 1;
            if (!handOn(meaning == Step::Closing && !handedOn))
                return false;
            break;
        }
    }
    if (place == Place::Inside)
        batch.append(piece.constData() + batchFrom, piece.size() - batchFrom);
    return true;
}

std::optional<ArrayEnd> ArrayScan::finish() const
{
    if (place != Place::After)
        return std::nullopt;
    return end;
}

ArrayScan::Step ArrayScan::step(char c)
{
    switch (place) {
    case Place::Before:
        if (c == '[') {
            place = Place::Inside;
            lastSeen = at;
            lastWasOpening = true;
            return Step::StartAfter;
        }
        return isJsonSpace(c) ? Step::StartAfter : Step::Fail;
    case Place::Inside:
        return inside(c);
    case Place::After:
        return isJsonSpace(c) ? Step::StartAfter : Step::Fail;
    }
    return Step::Fail;
}

ArrayScan::Step ArrayScan::inside(char c)
{
    if (inString) {
        inString = escaped || c != '"';
        escaped = !escaped && c == '\\';
    } else if (c == '"') {
        inString = true;
    } else if (c == '[' || c == '{') {
        ++depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
        --depth;
    } else if (c == ']') {
        end = {lastSeen + 1, at, lastWasOpening};
        place = Place::After;
        return Step::Closing;
    } else if (c == '}') {
        return Step::Fail;
    }
    if (inString || !isJsonSpace(c)) {
        lastSeen = at;
        lastWasOpening = false;
    }
    return c == ',' && depth == 0 && !inString ? Step::Comma : Step::Keep;
}

bool ArrayScan::handOn(bool mayBeEmpty)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + batch + ']', &error);
    batch.clear();
    if (error.error != QJsonParseError::NoError || (document.array().isEmpty() && !mayBeEmpty))
        return false;
    handedOn = true;
    return take(document.array());
}

} // namespace

std::optional<ArrayEnd> arrayEnd(const QByteArray &content)
{
    const qint64 closing = lastNonSpace(content, content.size());
    if (closing < 0 || content.at(int(closing)) != ']')
        return std::nullopt;
    const qint64 last = lastNonSpace(content, closing);
    if (last < 0)
        return std::nullopt;
    return ArrayEnd{last + 1, closing, content.at(int(last)) == '['};
}

std::optional<ArrayEnd> readJsonArrayInPieces(QIODevice &device,
                                              const std::function<bool(const QJsonArray &)> &take,
                                              int batchBytes)
{
    ArrayScan scan(take, batchBytes);
    while (!device.atEnd()) {
        const QByteArray piece = device.read(pieceBytes);
        if (piece.isEmpty() || !scan.read(piece))
            return std::nullopt;
    }
    return scan.finish();
}
