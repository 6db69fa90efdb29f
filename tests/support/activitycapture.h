#pragma once

#include <QStringList>
#include <functional>

// Records the program's activity lines (informational messages of the
// category "default") while it exists, without their "HH:mm:ss " time.
class ActivityCapture
{
public:
    ActivityCapture();
    ~ActivityCapture();

    QStringList lines() const;
    bool contains(const QString &text) const;
    int count(const QString &text) const;
    void clear();
    // Called with each line as it is logged, while the program's state is
    // still that of the moment it was logged.
    void onLine(std::function<void(const QString &)> observer);
};
