#include "core/outputs/pskspots.h"

#include "core/decode/sender.h"

#include <QtMath>

namespace PskReporter {

QList<Spot> spotsOf(qint64 slotStartMs, const QList<Ft8Decode> &decodes, double dialMhz, Mode mode)
{
    QList<Spot> spots;
    const quint64 dialHz = quint64(qRound64(dialMhz * 1e6));
    for (const Ft8Decode &decode : decodes) {
        if (!decode.valid || decode.lowConfidence)
            continue;
        const std::optional<Sender> sender = senderOf(decode.message);
        if (!sender)
            continue;
        spots << Spot{sender->call, sender->locator, dialHz + quint64(qMax(0, decode.df)), decode.snr,
                      quint32(slotStartMs / 1000), mode};
    }
    return spots;
}

int bandOf(quint64 frequencyHz)
{
    struct Band
    {
        quint64 lowKhz, highKhz;
    };
    // Every amateur band a short-wave receiver reaches, and 6 m and 2 m.
    static const Band bands[] = {{135, 138},     {472, 479},     {1800, 2000},   {3500, 4000},
                                 {5250, 5450},   {7000, 7300},   {10100, 10150}, {14000, 14350},
                                 {18068, 18168}, {21000, 21450}, {24890, 24990}, {28000, 29700},
                                 {50000, 54000}, {144000, 148000}};
    const quint64 khz = frequencyHz / 1000;
    for (const Band &band : bands)
        if (khz >= band.lowKhz && khz < band.highKhz)
            return int(band.lowKhz);
    return -int(frequencyHz / 1000000);
}

QList<Spot> SpotRepeats::fresh(const QList<Spot> &spots)
{
    QList<Spot> kept;
    qint64 latestMs = 0;
    for (const Spot &spot : spots) {
        const QString key = spot.call.toUpper() + QLatin1Char('|') + QString::number(bandOf(spot.frequencyHz));
        const qint64 ms = qint64(spot.startSeconds) * 1000;
        latestMs = qMax(latestMs, ms);
        const auto last = lastMs.constFind(key);
        if (last != lastMs.constEnd() && ms - *last < windowMs)
            continue;
        lastMs.insert(key, ms);
        kept << spot;
    }
    // A call not heard for a whole window can hold no spot back any more.
    for (auto it = lastMs.begin(); it != lastMs.end();)
        it = latestMs - *it >= windowMs ? lastMs.erase(it) : std::next(it);
    return kept;
}

} // namespace PskReporter
