#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The digital mode a channel decodes. Everything that differs between the
// modes (slot length, jt9's option, the mode texts of the outputs) is a
// fact of the mode, read from here.
enum class Mode { Ft8, Ft4 };

namespace Modes {

// "FT8", "FT4": the profile's "Mode", the command line, PSK Reporter and the
// WSJT-X Status.
QString name(Mode mode);
// The mode named so, without regard to letter case; nothing for another text.
std::optional<Mode> fromName(const QString &text);

// The slot: 15 s for FT8, 7.5 s for FT4, on multiples of that length since
// the epoch, at 12000 samples/s.
qint64 slotLengthMs(Mode mode);
int slotSampleCount(Mode mode);

// The character between DF and message in a jt9 decode line.
QChar lineMarker(Mode mode);

// The option that puts jt9 in the mode: "--ft8" or "--ft4".
QString jt9Option(Mode mode);

} // namespace Modes
