#include "core/base/band.h"

namespace {

struct Band
{
    double lowMhz;
    double highMhz;
    const char *name;
};

// The IARU band edges, widest of the three regions.
constexpr Band bands[] = {
    {0.1357, 0.1378, "2200m"}, {0.472, 0.479, "630m"},  {1.8, 2.0, "160m"},
    {3.5, 4.0, "80m"},         {5.25, 5.45, "60m"},     {7.0, 7.3, "40m"},
    {10.1, 10.15, "30m"},      {14.0, 14.35, "20m"},    {18.068, 18.168, "17m"},
    {21.0, 21.45, "15m"},      {24.89, 24.99, "12m"},   {28.0, 29.7, "10m"},
    {50.0, 54.0, "6m"},        {70.0, 71.0, "4m"},      {144.0, 148.0, "2m"},
};

} // namespace

QString bandLabel(double frequencyMhz)
{
    for (const Band &band : bands) {
        if (frequencyMhz >= band.lowMhz && frequencyMhz <= band.highMhz)
            return QString::fromLatin1(band.name);
    }
    return QString::number(frequencyMhz, 'f', 4);
}
