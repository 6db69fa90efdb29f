/*
 * Checks password storage at two levels: the functions that read and write the JSON file, keyed by
 * host and port, and the store above them, which tries a keyring first and reports through a
 * callback where the passwords went. The keyring test shortens the wait in Timings::current(),
 * which the whole process shares, so cleanup puts the defaults back after each test.
 */
#include "app/mainwindow.h"
#include "app/timings.h"
#include "kiwi/passwordstore.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

class PasswordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Timings::current() = Timings(); }

    void fileKeepsEachReceiverPrivately()
    {
        QTemporaryDir dir;
        // The data folder does not exist yet: the read has to give an empty password and the first
        // write has to create the folder.
        const QString path = dir.filePath(QStringLiteral("data/receiver-passwords.json"));
        QString error;
        QCOMPARE(readPasswordFile(path, QStringLiteral("kiwi.example.org:8073")).password, QString());
        // Written with capitals and read back in lower case, so both spellings name one entry.
        QVERIFY(writePasswordFile(path, QStringLiteral("Kiwi.Example.org:8073"), {QStringLiteral("a b"), QStringLiteral("x")}, &error));
        QVERIFY(writePasswordFile(path, QStringLiteral("other:8074"), {QStringLiteral("o"), QString()}, &error));
        // An exact match, so group and others have no rights. On Unix Qt reports the owner's
        // rights a second time as User when the owner asks.
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        const ReceiverPasswords kept = readPasswordFile(path, QStringLiteral("kiwi.example.org:8073"));
        QCOMPARE(kept.password, QStringLiteral("a b"));
        QCOMPARE(kept.iplPassword, QStringLiteral("x"));
        // Empty passwords clear this receiver's entry and leave the other one in place.
        QVERIFY(writePasswordFile(path, QStringLiteral("kiwi.example.org:8073"), {}, &error));
        QVERIFY(readPasswordFile(path, QStringLiteral("kiwi.example.org:8073")).isEmpty());
        QCOMPARE(readPasswordFile(path, QStringLiteral("other:8074")).password, QStringLiteral("o"));
    }

    void damagedFileIsNotReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("receiver-passwords.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The JSON breaks off inside a string. Writing has to fail and leave these bytes alone,
        // since a fresh file would lose whatever can still be read from them.
        file.write("{\"kiwi:8073\": {\"Password\": \"ke");
        file.close();
        QString error;
        QVERIFY(!writePasswordFile(path, QStringLiteral("kiwi:8073"), {QStringLiteral("new"), QString()}, &error));
        QVERIFY(error.contains(QStringLiteral("damaged")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("{\"kiwi:8073\": {\"Password\": \"ke"));
        QVERIFY(readPasswordFile(path, QStringLiteral("kiwi:8073")).isEmpty());
    }

    // No keyring answers on a headless machine: the store says so at once,
    // or within its wait, and keeps the passwords in the file.
    void withoutKeyringTheFileIsUsed()
    {
        Timings::current().keyringWaitMs = 300;
        const QString path = MainWindow::dataFolder() + QStringLiteral("/receiver-passwords.json");
        QObject context;
        QElapsedTimer waited;
        waited.start();
        bool written = false;
        // These start values differ from the expected ones, so the checks below show that the
        // callback set them.
        PasswordPlace place = PasswordPlace::Keyring;
        QString error = QStringLiteral("unset");
        PasswordStore::write(path, QStringLiteral("127.0.0.1:8073"), {QStringLiteral("pw"), QString()}, &context,
                             [&](PasswordPlace where, const QString &why) {
                                 written = true;
                                 place = where;
                                 error = why;
                             });
        QTRY_VERIFY_WITH_TIMEOUT(written, Timings::current().keyringWaitMs + 2000);
        QCOMPARE(place, PasswordPlace::File);
        QCOMPARE(error, QString());
        QCOMPARE(readPasswordFile(path, QStringLiteral("127.0.0.1:8073")).password, QStringLiteral("pw"));

        // A count, not a flag, since a second callback has to be noticed.
        int read = 0;
        ReceiverPasswords found;
        PasswordStore::read(path, QStringLiteral("127.0.0.1:8073"), &context,
                            [&](const ReceiverPasswords &passwords, PasswordPlace where) {
                                ++read;
                                found = passwords;
                                place = where;
                            });
        QTRY_COMPARE_WITH_TIMEOUT(read, 1, Timings::current().keyringWaitMs + 2000);
        QCOMPARE(found.password, QStringLiteral("pw"));
        QCOMPARE(place, PasswordPlace::File);
        qInfo("keyring given up after %lld ms", waited.elapsed());
        // The keyring's late answer, or the time limit, is not taken twice.
        QVERIFY(waitPastTimers(Timings::current().keyringWaitMs));
        QCOMPARE(read, 1);
    }
};

FARLISTEN_TEST_MAIN(PasswordsTest)
#include "tst_passwords.moc"
