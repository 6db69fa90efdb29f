// The receiver passwords file (kept where no keyring answers), read for a
// receiver and rewritten with a new entry.
#include "fuzzinput.h"
#include "core/store/passwordstore.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content = fuzzBytes(data, size);
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("receiver-passwords.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        __builtin_trap();
    file.close();
    readPasswordFile(path, QStringLiteral("Kiwi.Example.org:8073"));
    QString error;
    writePasswordFile(path, QStringLiteral("kiwi.example.org:8073"), {QStringLiteral("secret"), QString()}, &error);
    return 0;
}
