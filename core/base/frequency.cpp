#include "core/base/frequency.h"

std::optional<double> parseFrequencyMhz(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Written as a range test so that "nan", which compares false with
    // everything, is refused too.
    if (!ok || !(value >= 0.001 && value <= 3000.0))
        return std::nullopt;
    return value;
}

QString formatFrequencyMhz(double mhz)
{
    return QString::number(mhz, 'f', 6);
}
