// Grabs the main window after three FT8 periods of simulated band activity
// went through the real capture and jt9, for the README's picture.

#include "app/appfont.h"
#include "app/mainwindow.h"
#include "decode/capture.h"
#include "store/settingsstore.h"
#include "support/ft8audio.h"
#include "support/testenv.h"
#include "support/windowprofile.h"

#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// 2026-12-17 14:30:00 UTC.
constexpr qint64 firstSlotMs = 1797517800000;

const QList<QList<Ft8Signal>> periods{
    {{"CQ K1ABC FN42", 412, 0.1, -7},
     {"W9XYZ G4ABC IO91", 987, 0.3, -14},
     {"CQ DX JA1XYZ PM95", 1288, -0.2, -18},
     {"DL1AA W9XYZ EN52", 1733, 0.0, -3},
     {"VK2ABC K1ABC -09", 2265, 0.4, -12}},
    {{"K1ABC VK2ABC R-12", 412, 0.2, -11},
     {"G4ABC W9XYZ -15", 987, 0.1, -9},
     {"CQ EA3XYZ JN11", 1512, -0.1, -16},
     {"W9XYZ DL1AA R-04", 1733, 0.0, -5},
     {"CQ PY2ABC GG66", 2490, 0.5, -19}},
    {{"VK2ABC K1ABC RR73", 412, 0.1, -8},
     {"W9XYZ G4ABC R-10", 987, 0.2, -13},
     {"EA3XYZ K9ABC EM10", 1512, 0.0, -6},
     {"DL1AA W9XYZ RR73", 1733, -0.1, -4},
     {"CQ JA1XYZ PM95", 2088, 0.3, -17}},
};

bool waitForRows(const MainWindow &window, int rows)
{
    QDeadlineTimer deadline(120000);
    while (window.decodeTable->rowCount() < rows && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    return window.decodeTable->rowCount() >= rows;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode-screenshot OUTPUT.png\n");
        return 2;
    }
    // Private data and settings folders: the user's own files stay untouched.
    TestEnvironment environment;
    // Drawn by the desktop platform (under Xvfb), not the tests' offscreen one.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setFont(chooseApplicationFont(QApplication::font(), QFontDatabase().families()));
    TestEnvironment::configureApplication();
    qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    writeProfileWithFreeBridgePort();
    writeSetting(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("K1ABC")});

    QTemporaryDir work;
    MainWindow window;
    window.capture->captureDir = work.filePath(QStringLiteral("capture"));
    window.sndVerified = true;
    window.sessionActive = true;
    window.show();

    int expectedRows = 0;
    for (int period = 0; period < periods.size(); ++period) {
        const QByteArray audio = ft8SlotAudio(periods.at(period), quint32(period + 1));
        if (audio.isEmpty()) {
            std::fprintf(stderr, "ft8sim failed\n");
            return 1;
        }
        window.capture->queueDecodeSlices(firstSlotMs + 15000 * period, audio);
        expectedRows += periods.at(period).size();
        if (!waitForRows(window, expectedRows)) {
            std::fprintf(stderr, "jt9 gave %d of %d decodes\n", window.decodeTable->rowCount(), expectedRows);
            return 1;
        }
    }
    window.resize(window.width(), 400);
    QCoreApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
