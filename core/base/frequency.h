#pragma once

#include <QString>
#include <optional>

// A dial frequency text in MHz, accepted from 0.001 to 3000 inclusive.
std::optional<double> parseFrequencyMhz(const QString &text);

// A frequency in MHz as fixed notation with six decimals.
QString formatFrequencyMhz(double mhz);
