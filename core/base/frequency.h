#pragma once

#include <QString>
#include <optional>

// Whether a dial frequency in MHz is one the program takes: from 0.001 to
// 3000 inclusive.
bool isDialFrequencyMhz(double mhz);

// A dial frequency text in MHz, accepted as isDialFrequencyMhz says.
std::optional<double> parseFrequencyMhz(const QString &text);

// A frequency in MHz as fixed notation with six decimals.
QString formatFrequencyMhz(double mhz);
