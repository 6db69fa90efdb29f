#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The frequencies a receiver tunes, from its status page's "bands=<lo
// Hz>-<hi Hz>", both ends included.
struct BandRange
{
    qint64 lowHz = 0;
    qint64 highHz = 0;
};

// What a receiver's "/status" page says of it. Older firmware leaves keys
// out: a text missing is empty, a number missing has no value.
struct ReceiverStatus
{
    bool present = false; // the answer was a receiver's status page at all
    QString name;
    QString location;
    QString grid;      // Maidenhead locator; empty for "(none)"
    std::optional<int> users;
    std::optional<int> usersMax;
    std::optional<int> extApi; // the operator's limit for apps; 0 refuses them
    bool offline = false;
    bool passwordOnly = false; // every channel needs a password
    QString swVersion;
    QString antenna;
    std::optional<BandRange> bands; // none for a missing or malformed "bands"

    bool full() const { return users && usersMax && *users >= *usersMax; }
};

// Reads the page's key=value lines; anything that is not such a page gives
// a status that is not present.
ReceiverStatus parseReceiverStatus(const QByteArray &answer);

// Why a receiver's status forbids connecting ("Receiver offline", apps not
// admitted), or empty to go on. A full or password-only receiver is still
// tried: a channel may free up, a password may be set.
QString statusStopText(const ReceiverStatus &status);

// What a KiwiSDR tunes when its status page gives no range.
constexpr qint64 kiwiHighestHz = 32000000;

// Why a receiver cannot take the dial frequency, or empty when it can: out
// of the range its status page gives, or, without one, above the 0-32 MHz
// that KiwiSDRs tune, each said with the range.
QString tuningRangeText(double frequencyMhz, const std::optional<BandRange> &bands);

// "Receiver name: %1" and "Receiver grid: %1", each only when known, for
// the station display and the status log window.
QStringList receiverStatusLines(const QString &name, const QString &grid);

// The receiver's facts for the receiver dialog, one per line; empty when
// the receiver said nothing of itself.
QString receiverFactsText(const ReceiverStatus &status);
