#pragma once

#include <QString>

// A small tmpfs mounted over a folder while the object lives, so that a test
// can fill a real file system or make it read-only. Mounting needs root;
// without it, unavailable() says why and the test skips.
class ScratchFileSystem
{
public:
    explicit ScratchFileSystem(const QString &folder, int kibibytes = 256);
    ~ScratchFileSystem();
    ScratchFileSystem(const ScratchFileSystem &) = delete;
    ScratchFileSystem &operator=(const ScratchFileSystem &) = delete;

    // Empty when mounted; otherwise the reason to skip.
    QString unavailable() const;

    // Takes the space that is left, until not one more byte fits.
    void fill();
    // Even root cannot write to it afterwards.
    bool makeReadOnly();

private:
    QString mountPoint;
    QString problem;
};

#define SKIP_UNLESS_MOUNTED(scratch)                                                               \
    do {                                                                                           \
        if (!(scratch).unavailable().isEmpty())                                                    \
            QSKIP(qPrintable((scratch).unavailable()));                                            \
    } while (false)
