#pragma once

#include <QByteArray>
#include <QString>

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Replaces the file by content; a file that cannot be written fails the test.
void writeFile(const QString &path, const QByteArray &content);
