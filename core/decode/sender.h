#pragma once

#include <QString>

#include <optional>

// Who sent a decoded FT8 message, as far as the message itself says.
struct Sender
{
    QString call;
    // A four-character Maidenhead grid, or empty when the message gave none.
    QString locator;
};

// The sender of a standard FT8 message: "CQ [modifier] CALL [GRID]" gives
// CALL, and "CALL1 CALL2 GRID|report|R+report|RRR|RR73|73" gives CALL2. A
// hashed sender ("<...>"), free text and every other form give none, since
// their calls cannot be read with certainty.
std::optional<Sender> senderOf(const QString &message);
