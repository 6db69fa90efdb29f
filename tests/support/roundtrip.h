#pragma once

class QWebSocket;

// Pings the peer of the socket and waits for its pong. A WebSocket keeps
// its frames in order both ways, so by then the peer has taken every frame
// this side sent before, and everything the peer sent before its answer has
// arrived here: the sentinel after which nothing more is on its way. False
// when no pong comes, as on a socket the peer has closed.
bool pingRoundTrip(QWebSocket &socket);
