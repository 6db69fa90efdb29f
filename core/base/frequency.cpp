#include "core/base/frequency.h"

bool isDialFrequencyMhz(double mhz)
{
    // Written as a range test so that "nan", which compares false with
    // everything, is refused too.
    return mhz >= 0.001 && mhz <= 3000.0;
}

std::optional<double> parseFrequencyMhz(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !isDialFrequencyMhz(value))
        return std::nullopt;
    return value;
}

QString formatFrequencyMhz(double mhz)
{
    return QString::number(mhz, 'f', 6);
}
