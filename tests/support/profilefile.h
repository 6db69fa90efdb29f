#pragma once

#include <QtGlobal>

// Writes the default profile with only a free "BridgePort", so the next
// engine's bridge listens on a port of its own instead of 27777 and test
// programs can run side by side. Returns that port.
quint16 writeProfileWithFreeBridgePort();
