#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// Private configuration, data and cache folders for one test program, set
// before the application object exists (Qt reads them once per process), so
// a test never touches the user's files.
class TestEnvironment
{
public:
    TestEnvironment();

    QString configHome() const;
    QString dataHome() const;
    QString cacheHome() const;

    // The names the program's entry point sets.
    static void configureApplication();

private:
    QTemporaryDir root;
};

// A free TCP port on 127.0.0.1, for servers that tests start.
quint16 freeLoopbackPort();

// Runs the event loop until a zero-delay call queued now has run: what was
// posted or scheduled with zero delay before it has run by then.
bool runQueuedWork();

// Runs the event loop until every timer of at most ms started before the
// call has fired, for a time-out a test shortened through Timings. Qt fires
// timers in the order they fall due and lets a coarse one (a QTimer's kind
// unless told otherwise) fall due up to 5 % late, so a precise timer that
// much longer, started now, comes after them all.
bool waitPastTimers(int ms);

#define FARLISTEN_TEST_MAIN_WITH(Application, TestObject)                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnvironment environment;                                                               \
        Application app(argc, argv);                                                               \
        TestEnvironment::configureApplication();                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// A test of the widget-free core: tests/CMakeLists.txt links a program that
// uses it with the core alone.
#define FARLISTEN_CORE_TEST_MAIN(TestObject) FARLISTEN_TEST_MAIN_WITH(QCoreApplication, TestObject)

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define FARLISTEN_TEST_MAIN(TestObject) FARLISTEN_TEST_MAIN_WITH(QApplication, TestObject)
#endif
