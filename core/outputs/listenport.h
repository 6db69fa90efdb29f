#pragma once

// The port the bridge listens on: the configured one when it is a valid TCP
// port (a profile may hold anything), the default 27777 otherwise.
inline int bridgeListenPort(int configured)
{
    return configured >= 1 && configured <= 65535 ? configured : 27777;
}
