#pragma once

#include <QString>

class QSettings;

// As whom and where reception reports go to PSK Reporter, kept in the
// settings store under "psk/".
struct PskReporterSettings
{
    bool enabled = false;
    QString call;
    // The receiver's locator: spots must carry where the receiver is, not
    // where the user sits.
    QString grid;
    QString antenna;
    // PSK Reporter's test port, which logs reports without storing them.
    bool test = false;
    // host:port; not in the dialog, so tests can point it at a collector.
    QString server = QStringLiteral("report.pskreporter.info:4739");

    bool operator==(const PskReporterSettings &other) const;

    // Empty when spotting can start with these settings, else the reason.
    QString problem() const;

    // The server's host and the port in use, the test port when asked for;
    // an empty host when the server text is not host:port.
    QString host() const;
    quint16 port() const;

    static PskReporterSettings read(const QSettings &store);
    void write(QSettings &store) const;
};

// What the dialog offers where the user has set nothing: the locator and
// the name and antenna that the receiver's status page gives. A locator
// longer than six characters is cut to its square or subsquare.
PskReporterSettings withReceiverDefaults(PskReporterSettings settings, const QString &statusGrid,
                                         const QString &statusName, const QString &statusAntenna);

// The longest receiver callsign, which portable and special calls reach.
constexpr int longestReceiverCall = 15;

// Letters, digits and "/", with at least one digit and one letter, 3 to
// longestReceiverCall characters.
bool isReceiverCall(const QString &call);

// A 4- or 6-character Maidenhead locator ("FN42", "FN42hn").
bool isLocator(const QString &grid);
