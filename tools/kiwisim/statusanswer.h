#pragma once

#include <QByteArray>

namespace StatusAnswer {

// The "GET /status" lines with "users" and "users_max" telling the streams
// that hold a channel and how many channels there are: each in its own line's
// place, or added at the end where the lines lack it.
QByteArray withUsers(const QByteArray &body, int users, int usersMax);

} // namespace StatusAnswer
