#pragma once

#include "core/decode/decodelines.h"

#include <QString>

// jt9's decode line from the message on, as WSJT-X's outputs take it (the
// line from its 25th column): the message field's padding to 37 columns and
// jt9's marks kept as printed, trailing white space gone. Lines not laid out
// in jt9's columns are read from the marker after DF, with the two spaces
// jt9 puts after it. Empty for a record that is no decode.
QString messageColumns(const Ft8Decode &decode);
