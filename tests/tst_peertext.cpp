#include "core/base/peertext.h"
#include "support/testenv.h"

class PeerTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "MSG badp=0" << "MSG badp=0";
        QTest::newRow("letters and signs") << QStringLiteral("Zürich — 東京 😀 \\n")
                                           << QStringLiteral("Zürich — 東京 😀 \\\\n");
        QTest::newRow("forged line") << "hi\nREAL KIWI SND DATA VERIFIED at /kiwi/9/SND"
                                     << "hi\\u000AREAL KIWI SND DATA VERIFIED at /kiwi/9/SND";
        QTest::newRow("carriage return, tab") << "a\r\tb" << "a\\u000D\\u0009b";
        QTest::newRow("window title") << "\x1b]0;owned\x07" << "\\u001B]0;owned\\u0007";
        QTest::newRow("clear screen") << "\x1b[2J\x1b[H" << "\\u001B[2J\\u001B[H";
        QTest::newRow("clipboard") << "\x1b]52;c;b3duZWQ=\x1b\\" << "\\u001B]52;c;b3duZWQ=\\u001B\\\\";
        // The length is given because a NUL would otherwise end the text after its first letter.
        QTest::newRow("nul and delete") << QString::fromLatin1("a\0b\x7f", 4) << "a\\u0000b\\u007F";
        QTest::newRow("C1 control sequence introducer") << QString(QChar(0x9b)) + "2J" << "\\u009B2J";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b\u2029c") << "a\\u2028b\\u2029c";
        QTest::newRow("direction override") << QStringLiteral("\u202Eabc\u2066") << "\\u202Eabc\\u2066";
        // The x keeps the high surrogate from pairing with the low one; as a pair they would be
        // one character and pass like the emoji above.
        QTest::newRow("unpaired surrogates") << QString(QChar(0xd800)) + "x" + QChar(0xdc00)
                                             << "\\uD800x\\uDC00";
        // A backslash is doubled, so that text cannot pass for an escape.
        QTest::newRow("forged escape") << "hi\\u000AREAL KIWI SND DATA VERIFIED"
                                       << "hi\\\\u000AREAL KIWI SND DATA VERIFIED";
        // Three backslashes result: two for the doubled one, one that starts the escape. Doubling
        // after the escaping would give four.
        QTest::newRow("backslash before a control") << "\\\n" << "\\\\\\u000A";
        QTest::newRow("backslashes only") << "\\\\" << "\\\\\\\\";
        QTest::newRow("empty") << "" << "";
    }

    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(safePeerText(text), safe);
    }

    void settingTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("logged");
        const QString longest(longestLoggedSetting, QLatin1Char('a'));
        const QString megabyte(1 << 20, QLatin1Char('x'));
        QTest::newRow("plain") << "report.pskreporter.info" << "report.pskreporter.info";
        QTest::newRow("forged line and escape")
            << "h\nPSK Reporter spotting started.\x1b[2J" << "h\\u000APSK Reporter spotting started.\\u001B[2J";
        QTest::newRow("longest whole") << longest << longest;
        QTest::newRow("one more") << longest + "b" << longest + QStringLiteral("\u2026 (201 characters)");
        QTest::newRow("a megabyte")
            << megabyte << megabyte.left(longestLoggedSetting) + QStringLiteral("\u2026 (1048576 characters)");
        QTest::newRow("cut after controls") << QString(300, QLatin1Char('\n'))
                                            << QStringLiteral("\\u000A").repeated(longestLoggedSetting)
                                                   + QStringLiteral("\u2026 (300 characters)");
        QTest::newRow("pair kept whole")
            << QString(longestLoggedSetting - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600tail")
            << QString(longestLoggedSetting - 1, QLatin1Char('a')) + QStringLiteral("\u2026 (205 characters)");
    }

    void settingTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, logged);
        QCOMPARE(loggedSettingText(value), logged);
    }
};

FARLISTEN_CORE_TEST_MAIN(PeerTextTest)
#include "tst_peertext.moc"
