#include "core/decode/decodejob.h"
#include "core/decode/decodelines.h"
#include "core/decode/slot.h"
#include "core/decode/slotdecodes.h"
#include "support/jt9lines.h"
#include "support/testenv.h"

#include <QDateTime>

class DeliveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two lines are one decode when their messages match apart from case and spacing and their DF
    // values lie close together. Of such a pair the higher SNR wins, then the DT nearer to zero,
    // then the earlier line.
    void mergeAndSort_data()
    {
        QTest::addColumn<QStringList>("raw");
        QTest::addColumn<QStringList>("merged");

        QTest::newRow("overlap, higher SNR wins")
            << QStringList{"120015 -12  0.3 1500 ~  CQ K1ABC FN42", "120015  -9  0.4 1508 ~  CQ K1ABC FN42"}
            << QStringList{"120015  -9  0.4 1508 ~  CQ K1ABC FN42"};
        // DT is compared by size without its sign: 0.2 beats -0.5 because 0.2 is less than 0.5.
        QTest::newRow("equal SNR, smaller |DT| wins")
            << QStringList{"120015 -9 -0.5 1500 ~ CQ K1ABC FN42", "120015 -9 0.2 1496 ~ CQ K1ABC FN42"}
            << QStringList{"120015 -9 0.2 1496 ~ CQ K1ABC FN42"};
        // The signs of 0.2 and -0.2 don't matter, so this is a tie and the first line stays. The
        // DF values are 12 Hz apart, the widest distance here that still merges.
        QTest::newRow("all equal, first wins")
            << QStringList{"120015 -9 0.2 1500 ~ CQ K1ABC FN42", "120015 -9 -0.2 1512 ~ CQ K1ABC FN42"}
            << QStringList{"120015 -9 0.2 1500 ~ CQ K1ABC FN42"};
        // One hertz more than in the row above, and both lines are kept. The two rows together pin
        // the limit.
        QTest::newRow("13 Hz apart are two")
            << QStringList{"120015 -9 0.2 1500 ~ CQ K1ABC FN42", "120015 -9 0.2 1513 ~ CQ K1ABC FN42"}
            << QStringList{"120015 -9 0.2 1500 ~ CQ K1ABC FN42", "120015 -9 0.2 1513 ~ CQ K1ABC FN42"};
        QTest::newRow("same message far apart")
            << QStringList{"120015 -9 0.2 1400 ~ CQ K1ABC FN42", "120015 -3 0.2 700 ~ CQ K1ABC FN42"}
            << QStringList{"120015 -3 0.2 700 ~ CQ K1ABC FN42", "120015 -9 0.2 1400 ~ CQ K1ABC FN42"};
        // The winner keeps its own spelling: just the blanks at its ends go, while the three
        // spaces inside and the lower case fn42 stay.
        QTest::newRow("case and spacing")
            << QStringList{"120015 -9 0.2 1500 ~ cq  k1abc FN42", "  120015 -7 0.2 1505 ~ CQ K1ABC   fn42  "}
            << QStringList{"120015 -7 0.2 1505 ~ CQ K1ABC   fn42"};
        // DF is sorted as a number, for as text "2000" would come before "900". At the same 900 Hz
        // the message decides, so CQ precedes G4ABC.
        QTest::newRow("sorted by DF, then message")
            << QStringList{"120015 -9 0.2 2000 ~ W9XYZ K1ABC -11", "120015 -9 0.2 900 ~ G4ABC DL1AA JO62",
                           "120015 +2 0.2 900 ~ CQ DL1AA JO62"}
            << QStringList{"120015 +2 0.2 900 ~ CQ DL1AA JO62", "120015 -9 0.2 900 ~ G4ABC DL1AA JO62",
                           "120015 -9 0.2 2000 ~ W9XYZ K1ABC -11"};
        // An SNR too large for an int makes a line unparsable, as do a missing message and a lone
        // "~ odd". Such lines aren't dropped: they follow the decodes in their order of arrival,
        // and repeats that differ only in case or spacing are left out, so five become three.
        QTest::newRow("unparsable lines once, at the end")
            << QStringList{"120015 -9 0.2 1500 ~", "120015 99999999999 0.2 900 ~ CQ K1ABC FN42",
                           "120015 -9 0.2 900 ~ CQ W9XYZ EN37", "120015  -9 0.2 1500   ~ ",
                           "  120015 99999999999 0.2 900 ~ cq k1abc fn42", "~ odd"}
            << QStringList{"120015 -9 0.2 900 ~ CQ W9XYZ EN37", "120015 -9 0.2 1500 ~",
                           "120015 99999999999 0.2 900 ~ CQ K1ABC FN42", "~ odd"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void mergeAndSort()
    {
        QFETCH(QStringList, raw);
        QFETCH(QStringList, merged);
        // Turning the merged decodes back into lines shows which of the original lines survived,
        // not just how many.
        QCOMPARE(decodeLinesOf(mergeSlotDecodes(parseDecodeLines(raw))), merged);
    }

    void parsedFields()
    {
        const Ft8Decode decode = parseDecodeLine(QStringLiteral("  120015 +5 -1.25 +1234 ~  cq  dx   K1ABC  "));
        QVERIFY(decode.valid);
        // Only the ends of the stored line are trimmed, while the key used for comparing is upper
        // case with single spaces.
        QCOMPARE(decode.line, QStringLiteral("120015 +5 -1.25 +1234 ~  cq  dx   K1ABC"));
        QCOMPARE(decode.messageKey, QStringLiteral("CQ DX K1ABC"));
        QCOMPARE(decode.snr, 5);
        QCOMPARE(decode.dt, -1.25);
        QCOMPARE(decode.df, 1234);
        // A time of five digits is enough to make the line invalid. The SNR then reads -99,
        // although the line itself says -9.
        const Ft8Decode bad = parseDecodeLine(QStringLiteral("12015 -9 0.2 1500 ~ CQ K1ABC FN42"));
        QVERIFY(!bad.valid);
        QCOMPARE(bad.snr, -99);
    }

    // Each mode's lines read with the marker jt9 prints in that mode; the
    // text is everything after it.
    void linesOfEachMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text"); // empty: no decode
        QTest::newRow("FT8") << "FT8" << "120015 -12  0.3 1500 ~  CQ K1ABC FN42" << "CQ K1ABC FN42";
        QTest::newRow("FT4") << "FT4" << "120007 -11 -0.4 1000 +  CQ K1ABC FN42" << "CQ K1ABC FN42";
        QTest::newRow("FT4 with marks") << "FT4" << "120007 -18  0.1 1500 +  W9XYZ K1ABC -12        ? a2"
                                        << "W9XYZ K1ABC -12 ? a2";
        QTest::newRow("FT4 text that starts with +") << "FT4" << "120007  -5  0.1 1500 +  +05 TEST" << "+05 TEST";
        QTest::newRow("FT4 line, FT8 run") << "FT8" << "120007 -11 -0.4 1000 +  CQ K1ABC FN42" << "";
        QTest::newRow("FT8 line, FT4 run") << "FT4" << "120015 -12  0.3 1500 ~  CQ K1ABC FN42" << "";
    }

    void linesOfEachMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, line);
        QFETCH(QString, text);
        const Ft8Decode decode = parseDecodeLine(line, *Modes::fromName(mode));
        QCOMPARE(decode.valid, !text.isEmpty());
        if (decode.valid)
            QCOMPARE(decode.text, text);
    }

    // The texts as jt9 printed them, the message without its marks.
    void recordTexts_data()
    {
        QTest::addColumn<QString>("line");
        // The text has its blanks reduced to single ones but keeps the marks. The message is the
        // same without them.
        QTest::addColumn<QStringList>("texts"); // time, SNR, DT, DF, text, message, a-priori mark
        QTest::addColumn<bool>("lowConfidence");
        QTest::newRow("plain") << "120015 -12  0.3 1500 ~  CQ K1ABC FN42"
                               << QStringList{"120015", "-12", "0.3", "1500", "CQ K1ABC FN42", "CQ K1ABC FN42", ""}
                               << false;
        // The texts keep the plus signs, which the numbers parsed from them can't.
        QTest::newRow("signs kept") << " 000000 +5 -1.25 +1234 ~ cq  dx   K1ABC "
                                    << QStringList{"000000", "+5", "-1.25", "+1234", "cq dx K1ABC", "cq dx K1ABC", ""}
                                    << false;
        QTest::newRow("a-priori") << "120015 -15 0.2 900 ~  CQ B7ZML NJ59 a1"
                                  << QStringList{"120015", "-15", "0.2", "900", "CQ B7ZML NJ59 a1", "CQ B7ZML NJ59",
                                                 "a1"}
                                  << false;
        // Both marks leave the message and go different ways: the question mark sets the flag, and
        // a3 gets a field of its own.
        QTest::newRow("low confidence") << "120015 -20 0.1 1300 ~  QB1CD QB2EF R-05 ?  a3"
                                        << QStringList{"120015", "-20", "0.1", "1300", "QB1CD QB2EF R-05 ? a3",
                                                       "QB1CD QB2EF R-05", "a3"}
                                        << true;
    }

    void recordTexts()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, texts);
        QFETCH(bool, lowConfidence);
        const Ft8Decode decode = parseDecodeLine(line);
        QVERIFY(decode.valid);
        QCOMPARE((QStringList{decode.time, decode.snrText, decode.dtText, decode.dfText, decode.text,
                              decode.message, decode.aprioriMark}),
                 texts);
        QCOMPARE(decode.lowConfidence, lowConfidence);
        // Unlike the text, the line keeps its inner spacing, so it is compared with the input
        // trimmed at the ends only.
        QCOMPARE(decode.line, line.trimmed());
    }

    // A line that is no decode keeps the texts the table shows of it.
    void shownTexts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("texts"); // SNR, DT, DF, text
        QTest::addColumn<bool>("snrKnown");
        QTest::addColumn<int>("snr");
        QTest::newRow("decode") << "120015 -12  0.3 1500 ~  CQ K1ABC FN42 a1"
                                << QStringList{"-12", "0.3", "1500", "CQ K1ABC FN42 a1"} << true << -12;
        // An "x" stands where the tilde belongs, yet the texts and the SNR are still taken by
        // position.
        QTest::newRow("no tilde") << " 120015  +7 0.3 1500 x CQ  K1ABC "
                                  << QStringList{"+7", "0.3", "1500", "CQ K1ABC"} << true << 7;
        QTest::newRow("numbers unchecked") << "a b c d e f  g" << QStringList{"b", "c", "d", "f g"} << false << 0;
        // The number doesn't fit an int, so there is no SNR value, but its text is still shown as
        // printed.
        QTest::newRow("SNR too large") << "120015 99999999999 0.2 900 ~ CQ K1ABC FN42"
                                       << QStringList{"99999999999", "0.2", "900", "CQ K1ABC FN42"} << false << 0;
        // With fewer than six parts nothing is shown, not even the -12 that is there.
        QTest::newRow("five parts") << "120015 -12 0.3 1234 ~" << QStringList{"", "", "", ""} << false << 0;
        QTest::newRow("empty") << "   " << QStringList{"", "", "", ""} << false << 0;
    }

    void shownTexts()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, texts);
        QFETCH(bool, snrKnown);
        QFETCH(int, snr);
        const Ft8Decode decode = parseDecodeLine(line);
        QCOMPARE((QStringList{decode.snrText, decode.dtText, decode.dfText, decode.text}), texts);
        QCOMPARE(bool(decode.shownSnr), snrKnown);
        // The 0 stands in for a missing value. The check before this one tells that case from a
        // real SNR of 0.
        QCOMPARE(decode.shownSnr.value_or(0), snr);
    }

    // Marks count only at the end of the text, in either order, and at most one a-priori mark is
    // taken.
    void decodeMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("aprioriMark");
        QTest::addColumn<bool>("lowConfidence");
        QTest::newRow("no marks") << "CQ K1ABC FN42" << "CQ K1ABC FN42" << "" << false;
        QTest::newRow("a1") << "CQ B7ZML NJ59 a1" << "CQ B7ZML NJ59" << "a1" << false;
        QTest::newRow("a7") << "K1ABC W9XYZ RR73 a7" << "K1ABC W9XYZ RR73" << "a7" << false;
        QTest::newRow("question mark") << "K1ABC W9XYZ R-05 ?" << "K1ABC W9XYZ R-05" << "" << true;
        QTest::newRow("both") << "K1ABC W9XYZ R-05 ? a3" << "K1ABC W9XYZ R-05" << "a3" << true;
        QTest::newRow("both, other order") << "K1ABC W9XYZ R-05 a3 ?" << "K1ABC W9XYZ R-05" << "a3" << true;
        QTest::newRow("spacing") << "  CQ   K1ABC  a2 " << "CQ K1ABC" << "a2" << false;
        // The mark is case-sensitive, so "A1" is part of the message, and "a8" isn't a mark
        // either.
        QTest::newRow("not marks") << "CQ a8 A1" << "CQ a8 A1" << "" << false;
        // Only the last a-priori mark is taken off; the a1 before it stays in the message.
        QTest::newRow("one a-priori mark") << "TNX a1 a2" << "TNX a1" << "a2" << false;
        // A mark with nothing before it is itself the message, so the message doesn't end up
        // empty.
        QTest::newRow("only a mark") << "a1" << "a1" << "" << false;
        QTest::newRow("mark in the middle") << "CQ a1 K1ABC" << "CQ a1 K1ABC" << "" << false;
    }

    void decodeMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, aprioriMark);
        QFETCH(bool, lowConfidence);
        const DecodeMarks marks = splitDecodeMarks(text);
        QCOMPARE(marks.message, message);
        QCOMPARE(marks.aprioriMark, aprioriMark);
        QCOMPARE(marks.lowConfidence, lowConfidence);
    }

    void decoderOutput()
    {
        // The output mixes both kinds of line end, blank lines, a tab, the decoder's closing line
        // and a NUL, after which nothing may be read. The literal is split behind the NUL on
        // purpose: joined with the digits that follow, "\012" would be read as one octal escape, a
        // line feed.
        static const char raw[] = "120015 -9 0.2 900 ~ CQ K1ABC FN42\r\n\r\n  <DecodeFinished>   0   1\n"
                                  "\t120015 -3 0.1 1500 ~ W9XYZ K1ABC -11  \r\n~\n\0"
                                  "120015 -3 0.1 1800 ~ AFTER NUL\n";
        // The size is given because a QByteArray made from the pointer alone would end at the
        // embedded NUL. The 1 taken off is the terminator that the compiler adds.
        const QByteArray output(raw, sizeof raw - 1);
        // Makes sure the text behind the NUL really is in the input, since otherwise its absence
        // from the result would prove nothing.
        QVERIFY(output.contains("AFTER NUL"));
        QCOMPARE(decodeOutputLines(output), (QStringList{"120015 -9 0.2 900 ~ CQ K1ABC FN42",
                                                          "120015 -3 0.1 1500 ~ W9XYZ K1ABC -11", "~"}));
    }

    // Slices finish in any order; slots are handed on oldest first, and the
    // slice that completes a slot comes before the slot.
    void deliveryInSlotOrder()
    {
        SlotDecodes decodes;
        QStringList events;
        const auto record = [&events](const char *kind, qint64 slotStart, const QList<Ft8Decode> &records) {
            events << QStringLiteral("%1 %2 %3")
                          .arg(QLatin1String(kind), slotLabel(slotStart), decodeLinesOf(records).join(QLatin1Char('|')));
        };
        // As the channel hands them on: a slice's fresh records when there
        // are some, then each finished slot that found something.
        const auto finish = [&](qint64 slotStart, const QStringList &lines) {
            const SlotDecodes::SliceResult result = decodes.addSlice(slotStart, false, parseDecodeLines(lines));
            if (!result.fresh.isEmpty())
                record("slice", slotStart, result.fresh);
            for (const FinishedPass &pass : result.finished)
                if (!pass.decodes.isEmpty())
                    record("slot", pass.slotStartMs, pass.decodes);
        };
        const qint64 first = utcMs(QStringLiteral("12:00:00")), second = utcMs(QStringLiteral("12:00:15")),
                     third = utcMs(QStringLiteral("12:00:30")), fourth = utcMs(QStringLiteral("12:00:45"));
        for (qint64 slot : {first, second, third, fourth})
            decodes.expect(slot, false);
        const QString a = QStringLiteral("120000 -9 0.2 900 ~ CQ K1ABC FN42");
        const QString b = QStringLiteral("120015 -9 0.2 1500 ~ CQ W9XYZ EN37");
        const QString c = QStringLiteral("120045 -9 0.2 600 ~ CQ G4ABC IO91");

        for (int slice = 0; slice < 4; ++slice)
            finish(second, slice == 2 ? QStringList{b, b} : QStringList{});
        QCOMPARE(events, QStringList{QStringLiteral("slice 12:00:15 %1|%1").arg(b)});
        for (int slice = 0; slice < 4; ++slice)
            finish(third, {});
        finish(fourth, {c});
        events.clear();
        for (int slice = 0; slice < 4; ++slice)
            finish(first, slice == 3 ? QStringList{a} : QStringList{});
        QCOMPARE(events, (QStringList{QStringLiteral("slice 12:00:00 %1").arg(a), QStringLiteral("slot 12:00:00 %1").arg(a),
                                      QStringLiteral("slot 12:00:15 %1").arg(b)}));
        QVERIFY(decodes.decoding());

        events.clear();
        for (int slice = 1; slice < 4; ++slice)
            finish(fourth, {});
        QCOMPARE(events, QStringList{QStringLiteral("slot 12:00:45 %1").arg(c)});
        QVERIFY(!decodes.decoding());

        // A slot no longer expected (after a reset) takes no results.
        events.clear();
        decodes.expect(third, false);
        decodes.clear();
        finish(first, {a});
        finish(third, {a});
        QVERIFY(events.isEmpty());
    }

    // A whole pass's slice may be done before the slot's early pass has all
    // of its own: a message that one pass's slices delivered is not
    // delivered again by the other's, while a pass's own slices repeat the
    // messages of their overlaps as before.
    void slicesOfBothPassesDeliverAMessageOnce()
    {
        SlotDecodes decodes;
        const qint64 slot = utcMs(QStringLiteral("12:00:15"));
        decodes.expect(slot, true);
        decodes.expect(slot, false);
        const QList<Ft8Decode> a = parseDecodeLines({QStringLiteral("120015 -9 0.2 800 ~ CQ K1ABC FN42")});
        const QList<Ft8Decode> b = parseDecodeLines({QStringLiteral("120015 -9 0.2 2500 ~ CQ W9XYZ EN37")});
        const auto fresh = [&](bool early, const QList<Ft8Decode> &records) {
            return decodeLinesOf(decodes.addSlice(slot, early, records).fresh);
        };
        QCOMPARE(fresh(true, a), decodeLinesOf(a));
        QCOMPARE(fresh(true, a), decodeLinesOf(a));
        QCOMPARE(fresh(false, a + b), decodeLinesOf(b));
        QCOMPARE(fresh(true, b), QStringList());
        // The slot's records go out once too, with the early pass.
        const QList<FinishedPass> early = decodes.addSlice(slot, true, {}).finished;
        QCOMPARE(early.size(), 1);
        QCOMPARE(decodeLinesOf(early[0].decodes), decodeLinesOf(mergeSlotDecodes(a + b)));
        QCOMPARE(fresh(false, a), QStringList());
        QCOMPARE(fresh(false, {}), QStringList());
        const QList<FinishedPass> whole = decodes.addSlice(slot, false, {}).finished;
        QCOMPARE(whole.size(), 1);
        QVERIFY(whole[0].decodes.isEmpty());
    }
};

FARLISTEN_CORE_TEST_MAIN(DeliveryTest)
#include "tst_delivery.moc"
