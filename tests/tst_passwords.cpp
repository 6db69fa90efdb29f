#include "core/base/timings.h"
#include "core/store/datapaths.h"
#include "core/store/passwordstore.h"
#include "support/filecontent.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(PasswordPlace)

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
        writeFile(path, "{\"kiwi:8073\": {\"Password\": \"ke");
        QString error;
        QVERIFY(!writePasswordFile(path, QStringLiteral("kiwi:8073"), {QStringLiteral("new"), QString()}, &error));
        QVERIFY(error.contains(QStringLiteral("damaged")));
        QCOMPARE(readFile(path), QByteArray("{\"kiwi:8073\": {\"Password\": \"ke"));
        QVERIFY(readPasswordFile(path, QStringLiteral("kiwi:8073")).isEmpty());
    }

    // Where the passwords were kept decides what the file keeps of them.
    // No keyring answers on the test machines, so the keyring's outcome is
    // given here rather than reached.
    void fileCopyFollowsThePlace_data()
    {
        QTest::addColumn<PasswordPlace>("place");
        QTest::addColumn<QByteArray>("fileBefore");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("copyAfter");
        QTest::addColumn<bool>("untouched");
        QTest::addColumn<QString>("trouble");
        const QByteArray oldCopy = R"({"kiwi:8073": {"Password": "old", "TimeLimitPassword": "old ipl"},
                                       "other:8074": {"Password": "o"}})";
        const QByteArray damaged = "{\"kiwi:8073\": {\"Pass";
        QTest::newRow("keyring took new ones: the old copy goes")
            << PasswordPlace::Keyring << oldCopy << "new" << "" << false << "";
        QTest::newRow("keyring cleared them: the old copy goes")
            << PasswordPlace::Keyring << oldCopy << "" << "" << false << "";
        QTest::newRow("keyring, no file: none is made")
            << PasswordPlace::Keyring << QByteArray() << "new" << "" << true << "";
        QTest::newRow("keyring, damaged file: left as it is")
            << PasswordPlace::Keyring << damaged << "new" << "" << true << "";
        QTest::newRow("file: takes the new ones") << PasswordPlace::File << oldCopy << "new" << "new" << false << "";
        QTest::newRow("file: made for the first")
            << PasswordPlace::File << QByteArray() << "new" << "new" << false << "";
        QTest::newRow("file: cleared") << PasswordPlace::File << oldCopy << "" << "" << false << "";
        QTest::newRow("file: damaged") << PasswordPlace::File << damaged << "new" << "" << true
                                       << "Receiver passwords not kept: %1 is damaged; it is left as it is";
    }

    void fileCopyFollowsThePlace()
    {
        QFETCH(PasswordPlace, place);
        QFETCH(QByteArray, fileBefore);
        QFETCH(QString, written);
        QFETCH(QString, copyAfter);
        QFETCH(bool, untouched);
        QFETCH(QString, trouble);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("receiver-passwords.json"));
        if (!fileBefore.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileBefore);
        }
        const ReceiverPasswords passwords{written, written.isEmpty() ? QString() : written + QStringLiteral(" ipl")};
        QCOMPARE(keepFileCopy(path, QStringLiteral("Kiwi:8073"), passwords, place), trouble.arg(path));
        const ReceiverPasswords kept = readPasswordFile(path, QStringLiteral("kiwi:8073"));
        QCOMPARE(kept.password, copyAfter);
        QCOMPARE(kept.iplPassword, copyAfter.isEmpty() ? QString() : copyAfter + QStringLiteral(" ipl"));
        QFile file(path);
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() == fileBefore : fileBefore.isEmpty(), untouched);
        // The other receivers' entries stay.
        if (fileBefore.contains("other"))
            QCOMPARE(readPasswordFile(path, QStringLiteral("other:8074")).password, QStringLiteral("o"));
    }

    // No keyring answers on a headless machine: the store says so at once,
    // or within its wait, and keeps the passwords in the file.
    void withoutKeyringTheFileIsUsed()
    {
        Timings::current().keyringWaitMs = 300;
        const QString path = DataPaths::receiverPasswords();
        QObject context;
        QElapsedTimer waited;
        waited.start();
        bool written = false;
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

FARLISTEN_CORE_TEST_MAIN(PasswordsTest)
#include "tst_passwords.moc"
