#include "core/decode/sender.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QRegularExpression wholeWord(const char *pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
}

// A callsign as FT8's standard messages carry it: a prefix ending in a digit
// and a suffix ending in a letter, with an optional "/P", "/R" or similar, or
// a country prefix in front ("PJ4/K1ABC").
bool isCall(const QString &word)
{
    static const QRegularExpression call =
        wholeWord("([A-Z0-9]{1,4}/)?[A-Z0-9]{1,3}[0-9][A-Z0-9]{0,3}[A-Z](/[A-Z0-9]{1,4})?");
    return call.match(word).hasMatch();
}

bool isHashedCall(const QString &word)
{
    return word.size() > 2 && word.startsWith(QLatin1Char('<')) && word.endsWith(QLatin1Char('>'));
}

// "RR73" has the shape of a grid but is the sign-off.
bool isGrid(const QString &word)
{
    static const QRegularExpression grid = wholeWord("[A-R]{2}[0-9]{2}");
    return word != QLatin1String("RR73") && grid.match(word).hasMatch();
}

// "CQ DX", "CQ POTA", "CQ 250": a direction, activity or frequency.
bool isCqModifier(const QString &word)
{
    static const QRegularExpression modifier = wholeWord("[A-Z]{1,4}|[0-9]{3}");
    return modifier.match(word).hasMatch();
}

bool isExchange(const QString &word)
{
    static const QRegularExpression other = wholeWord("R?[+-][0-9]{2}|RRR|RR73|73");
    return isGrid(word) || other.match(word).hasMatch();
}

std::optional<Sender> cqSender(QStringList words)
{
    words.removeFirst();
    if (words.size() >= 2 && !isCall(words.first()) && isCqModifier(words.first()))
        words.removeFirst();
    if (words.isEmpty() || words.size() > 2 || !isCall(words.first()))
        return std::nullopt;
    if (words.size() == 2 && !isGrid(words.last()))
        return std::nullopt;
    return Sender{words.first(), words.size() == 2 ? words.last() : QString()};
}

} // namespace

std::optional<Sender> senderOf(const QString &message)
{
    const QStringList words = message.simplified().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    if (words.first() == QLatin1String("CQ"))
        return cqSender(words);
    // The addressee may be hashed; the sender then still reads plainly.
    if (words.size() != 3 || !(isCall(words[0]) || isHashedCall(words[0])) || !isCall(words[1])
        || !isExchange(words[2]))
        return std::nullopt;
    return Sender{words[1], isGrid(words[2]) ? words[2] : QString()};
}
