#pragma once

#include <QMap>
#include <QString>

// Why a receiver refused a connection or ended one, as its MSG frames say.
enum class Refusal {
    None,
    Full,                    // "too_busy" on the first frame: no free channel
    Redirect,                // "redirect=<url>": full, with another receiver named
    DisabledByOperator,      // "down" 0
    DownForUpdate,           // "down" 1
    DownForBackup,           // "down" 2
    NoHardware,              // "down" 3
    ExclusiveUse,            // "exclusive_use": a DRM decoder holds it
    BadPassword,             // "badp=1": wrong or missing password
    OneConnectionPerAddress, // "badp=5"
    PasswordTimeout,         // "password_timeout"
    AppLimit,                // "too_busy" after audio began: no more app connections
    DailyLimit,              // "ip_limit": never try this address again today
    InactivityLimit,         // "inactivity_timeout"
    Kicked,                  // "kiwi_kick"
};

// Why the receiver's message refuses or ends the connection, None when it
// does neither. admitted tells whether the receiver had already let the
// client in (its password accepted or its audio flowing): "too_busy" then
// is the limit for apps, before it a full receiver.
Refusal readRefusal(const QMap<QString, QString> &pairs, bool admitted);

// The clear text for the refusal, with what the message adds to it (the
// channel count, the operator's reason or text, the receiver it names).
QString refusalText(Refusal reason, const QMap<QString, QString> &pairs);

// The text as a line of the activity log: closed with a full stop unless
// it ends in a mark of its own, as an operator's text often does.
QString refusalLine(const QString &text);
