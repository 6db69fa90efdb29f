#include "app/appfont.h"
#include "app/mainwindow.h"

#include <QApplication>
#include <QFontDatabase>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setFont(chooseApplicationFont(QApplication::font(), QFontDatabase().families()));
    QApplication::setOrganizationName(QStringLiteral("TORV"));
    QApplication::setApplicationName(QStringLiteral("Farlisten"));

    int exitCode = 0;
    {
        MainWindow window;
        window.show();
        exitCode = app.exec();
    }
    return exitCode;
}
