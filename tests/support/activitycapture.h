#pragma once

#include <QStringList>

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
};
