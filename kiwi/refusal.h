#pragma once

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
