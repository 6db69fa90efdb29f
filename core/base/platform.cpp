#include "core/base/platform.h"

#include <QDir>
#include <QThread>

#if __has_include(<sched.h>)
#include <sched.h>
#endif

const Jt9Platform &windowsJt9Platform()
{
    static const Jt9Platform rules{
        QStringLiteral("jt9.exe"),
        QStringLiteral("jt9.exe (jt9.exe);;Executable files (*.exe);;All files (*)"),
        {QStringLiteral("Qt5Core.dll"), QStringLiteral("Qt6Core.dll")},
        {QStringLiteral("wsjtx.exe"), QStringLiteral("wsjt-x.exe"), QStringLiteral("wsjtz.exe"),
         QStringLiteral("wsjt-z.exe")},
        {QStringLiteral("c:/torv-farlisten/"), QStringLiteral("c:/wsjt-x_v3.0.2_torv-mods/")},
        {{QString(), QStringLiteral("C:/WSJT/wsjtx/bin/jt9.exe")},
         {QString(), QStringLiteral("C:/WSJT/wsjtz/bin/jt9.exe")},
         {QStringLiteral("ProgramFiles"), QStringLiteral("WSJT-X/bin/jt9.exe")},
         {QStringLiteral("ProgramFiles(x86)"), QStringLiteral("WSJT-X/bin/jt9.exe")},
         {QStringLiteral("LOCALAPPDATA"), QStringLiteral("Programs/WSJT-X/bin/jt9.exe")}},
        {{QString(), QStringLiteral("C:/WSJT")},
         {QStringLiteral("ProgramFiles"), QStringLiteral("WSJT-X")},
         {QStringLiteral("ProgramFiles"), QStringLiteral("WSJT")},
         {QStringLiteral("ProgramFiles(x86)"), QStringLiteral("WSJT-X")},
         {QStringLiteral("LOCALAPPDATA"), QStringLiteral("Programs/WSJT-X")}},
        QLatin1Char(';'),
    };
    return rules;
}

const Jt9Platform &linuxJt9Platform()
{
    static const Jt9Platform rules{
        QStringLiteral("jt9"),
        QStringLiteral("jt9 (jt9);;All files (*)"),
        {},
        {QStringLiteral("wsjtx"), QStringLiteral("wsjt-x"), QStringLiteral("wsjtz"),
         QStringLiteral("wsjt-z")},
        {},
        {{QString(), QStringLiteral("/usr/bin/jt9")},
         {QString(), QStringLiteral("/usr/local/bin/jt9")},
         {QString(), QStringLiteral("/opt/wsjtx/bin/jt9")}},
        {{QString(), QStringLiteral("/opt/wsjtx")}, {QString(), QStringLiteral("/usr/local/wsjtx")}},
        QLatin1Char(':'),
    };
    return rules;
}

const Jt9Platform &currentJt9Platform()
{
#ifdef Q_OS_WIN
    return windowsJt9Platform();
#else
    return linuxJt9Platform();
#endif
}

QStringList resolvePlacedPaths(const QList<PlacedPath> &places,
                               const std::function<QString(const QString &)> &variable)
{
    QStringList paths;
    for (const PlacedPath &place : places) {
        if (place.baseVariable.isEmpty()) {
            paths << place.path;
            continue;
        }
        const QString base = variable(place.baseVariable);
        if (!base.isEmpty())
            paths << QDir(base).filePath(place.path);
    }
    return paths;
}

int usableProcessorCount()
{
#if defined(CPU_COUNT)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        return qMax(1, CPU_COUNT(&allowed));
#endif
    return qMax(1, QThread::idealThreadCount());
}
