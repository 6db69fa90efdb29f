#include "gui/helptext.h"

#include "core/base/revision.h"

#include <QStringList>

QString helpHeading()
{
    return QStringLiteral(
               "<h2>TORV Farlisten v%1</h2><p>TORV Farlisten is a native desktop application that uses "
               "a remote KiwiSDR as an FT8 receive source and can deliver decodes through the local WSJT "
               "bridge.</p>")
        .arg(programVersion());
}

QString helpText()
{
    const QStringList lines = {
        QStringLiteral("GETTING STARTED"),
        QString(),
        QStringLiteral("1. Open Settings > Kiwi Receiver..."),
        QStringLiteral("2. Enter the Kiwi serial number, host and port. Enable the proxy option when "
                       "using a proxy.kiwisdr.com proxy address, then select Apply or OK."),
        QStringLiteral("3. Select the desired FT8 band and frequency."),
        QStringLiteral("4. Under Settings > Decoder, select the decode depth. Two decode passes is "
                       "recommended."),
        QStringLiteral("5. If necessary, use Select Installed jt9.exe... and choose jt9.exe from an "
                       "installed WSJT-X application or installed WSJT-X fork."),
        QStringLiteral("6. Allow one complete 15-second FT8 period for decodes to begin appearing."),
        QString(),
        QStringLiteral("DECODE DISPLAY"),
        QString(),
        QStringLiteral("Each decoded FT8 message is displayed with its UTC time, signal strength, "
                       "timing offset, audio frequency and decoded message. The lower status line "
                       "shows the Kiwi connection, bridge status and total decodes."),
        QString(),
        QStringLiteral("LOCAL WSJT BRIDGE"),
        QString(),
        QStringLiteral("Use Settings > Bridge > Start Local WSJT Bridge to enable local decode "
                       "delivery. The bridge listens on 127.0.0.1:27777. Use Bridge Status to check "
                       "the listener and attached clients."),
        QString(),
        QStringLiteral("IMPORTANT OPERATING NOTES"),
        QString(),
        QStringLiteral("- TORV Farlisten is receive-only. It does not control a transmitter."),
        QStringLiteral("- Kiwi audio capture remains continuous while FT8 decoding is running."),
        QStringLiteral("- jt9.exe is an external decoder supplied by a separately installed WSJT-X "
                       "application. It is not included with TORV Farlisten."),
        QStringLiteral("- Keep the computer clock synchronized for correct FT8 timing."),
        QString(),
        QStringLiteral("TROUBLESHOOTING"),
        QString(),
        QStringLiteral("No Kiwi connection:"),
        QStringLiteral("Verify the serial number, host, port, proxy selection and internet "
                       "connection."),
        QString(),
        QStringLiteral("No FT8 decodes:"),
        QStringLiteral("Verify the selected band and frequency, confirm that an installed jt9.exe "
                       "is selected, check for band activity and wait through a complete 15-second "
                       "FT8 period."),
        QString(),
        QStringLiteral("Bridge not working:"),
        QStringLiteral("Open Bridge Status and confirm that the listener is active on "
                       "127.0.0.1:27777."),
        QString(),
        QStringLiteral("ABOUT"),
        QString(),
        QStringLiteral("TORV Farlisten v%1").arg(programVersion()),
        QStringLiteral("Built in C++ with the Qt %1 framework (Qt %2).").arg(QT_VERSION_MAJOR).arg(QLatin1String(QT_VERSION_STR)),
        QStringLiteral("It runs on the system's Qt libraries; no separate runtime needs to be "
                       "installed."),
        QStringLiteral("Free software under the GNU GPL, version 3 or later (GPL-3.0-or-later)."),
        QStringLiteral("73 from the TORV Farlisten developers."),
    };
    return lines.join(QLatin1Char('\n'));
}
