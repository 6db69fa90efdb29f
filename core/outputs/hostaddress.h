#pragma once

#include <QHostAddress>

class QHostInfo;

// The address to send to of those a name was found with: the first IPv4
// address, which every network routes, else the first of any kind; null when
// the lookup found none.
QHostAddress preferredAddress(const QHostInfo &info);
