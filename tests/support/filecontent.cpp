/*
 * Reads and replaces whole files for tests; a failed check in writeFile() returns from that
 * function only, not from its caller.
 */
#include "filecontent.h"

#include <QFile>
#include <QtTest>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}
