#pragma once

#include <QLockFile>
#include <QString>

// One run per data folder: two runs that share one would each rewrite the
// files the other keeps (the status log, the profile, the good receivers).
// A lock left by a run that crashed is taken over.
class RunLock
{
public:
    explicit RunLock(const QString &path);

    // False, with the reason for the user, when another run holds it.
    bool acquire(QString *reason);

private:
    QString lockPath;
    QLockFile lock;
};
