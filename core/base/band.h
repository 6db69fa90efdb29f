#pragma once

#include <QString>

// The amateur band a dial frequency lies in ("20m", "6m"), or the frequency
// itself in MHz ("5.3570") when it lies in none: the label that tells the
// channels of one listener apart in the table, the WSJT-X ids and the log.
QString bandLabel(double frequencyMhz);
