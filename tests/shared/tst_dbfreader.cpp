/*
 * Tests DbfReader on tables made two ways. Some are written through DbfWriter. Others are laid out
 * byte by byte with rawTable, along with hand-built memo files in both block layouts, so the
 * reader meets files its own program did not write. The cases cover every field type, deleted
 * records, both memo layouts, and the choice of code page. They also cover finding files and
 * fields without regard to case, a missing memo file, and files that are no table. A final case
 * compares the reader with the python dbfread package when it is installed. All files go into one
 * temporary directory that lives as long as the test object.
 */
#include "shared/DbfReader.h"
#include "shared/DbfWriter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// One field descriptor for rawTable: type, width and decimals are each stored as a single byte.
struct RawField
{
    QByteArray name;
    char type;
    int width;
    int decimals = 0;
};

// A table written byte by byte, as dBase III and IV wrote them: every
// record is given as its stored bytes after the deletion flag.
QByteArray rawTable(uchar version, uchar languageByte, const QList<RawField> &fields,
                    const QList<QPair<bool, QByteArray>> &records)
{
    // Starts at 1 for the deletion-flag byte that precedes every record.
    int recordLength = 1;
    for (const RawField &f : fields)
        recordLength += f.width;
    // 32 fixed bytes, 32 per field and one terminator byte; four fields give 32 + 128 + 1 = 161.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray bytes(headerLength, '\0');
    auto *h = reinterpret_cast<uchar *>(bytes.data());
    h[0] = version;
    h[1] = 124;
    h[2] = 1;
    h[3] = 1;
    // Record count goes at offset 4 as 32 bits, header length at 8 and record length at 10 as 16
    // bits, all little-endian.
    qToLittleEndian<quint32>(quint32(records.size()), h + 4);
    qToLittleEndian<quint16>(quint16(headerLength), h + 8);
    qToLittleEndian<quint16>(quint16(recordLength), h + 10);
    // Offset 29 holds the language byte that decodesTheCodePage varies.
    h[29] = languageByte;
    for (int i = 0; i < fields.size(); ++i) {
        uchar *d = h + 32 + 32 * i;
        // The name bytes go at the start of the descriptor; the descriptor's other bytes stay zero
        // from the initial fill.
        std::copy(fields[i].name.begin(), fields[i].name.end(), d);
        d[11] = uchar(fields[i].type);
        d[16] = uchar(fields[i].width);
        d[17] = uchar(fields[i].decimals);
    }
    // 0x0D marks the end of the header, right before the first record.
    h[headerLength - 1] = 0x0D;
    for (const auto &[deleted, data] : records) {
        // Each record's bytes must fill the record exactly; Q_ASSERT checks this only in debug
        // builds.
        Q_ASSERT(data.size() == recordLength - 1);
        bytes.append(deleted ? '*' : ' ');
        bytes.append(data);
    }
    // 0x1A follows the last record.
    bytes.append('\x1A');
    return bytes;
}

// Supplies the 4-byte binary values of 'I' fields and the memo lengths in the dBase IV layout.
QByteArray le32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A dBase III memo file: 512-byte blocks, each memo ending in 0x1A 0x1A.
QByteArray dbase3Memo(const QList<QByteArray> &texts)
{
    // The first 512-byte block is the header, so the first memo lands in block 1 and the n-th in
    // block n.
    QByteArray bytes(512, '\0');
    for (const QByteArray &text : texts) {
        QByteArray block = text + "\x1A\x1A";
        // The outer modulo turns a full 512 into 0, so a block that already ends on the boundary
        // gets no padding.
        block.append(QByteArray((512 - block.size() % 512) % 512, '\0'));
        bytes.append(block);
    }
    // The header's first four bytes get the number of blocks, header included: two short memos
    // give 3.
    qToLittleEndian<quint32>(quint32(bytes.size() / 512), bytes.data());
    return bytes;
}

// A dBase IV memo file with 64-byte blocks, each memo behind FF FF 08 00 and
// its length.
QByteArray dbase4Memo(const QList<QByteArray> &texts)
{
    QByteArray bytes(512, '\0');
    // Offset 20 carries the block size, 64 here, while the header still takes 512 bytes.
    qToLittleEndian<quint16>(64, bytes.data() + 20);
    for (const QByteArray &text : texts) {
        QByteArray block("\xFF\xFF\x08\x00", 4);
        // The stored length counts the 8-byte prefix too: "kort" gives 4 + 8 = 12.
        block.append(le32(qint32(text.size() + 8)));
        block.append(text);
        // Pads every memo to whole 64-byte blocks, so a memo never shares a block with the next
        // one.
        block.append(QByteArray((64 - block.size() % 64) % 64, '\0'));
        bytes.append(block);
    }
    return bytes;
}

} // namespace

class TestDbfReader : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryFieldTypeOfAFoxProTableWithMemos();
    void readsADbase3TableWithDeletedRecordsAndMemos();
    void readsADbase4MemoFile();
    void decodesTheCodePage_data();
    void decodesTheCodePage();
    void findsFilesAndFieldsWithoutRegardToCase();
    void reportsAMissingMemoFileOnTheMemoOnly();
    void refusesAFileThatIsNoTable();
    void agreesWithAnIndependentReader();

private:
    QTemporaryDir dir;
};

void TestDbfReader::readsEveryFieldTypeOfAFoxProTableWithMemos()
{
    const QString path = dir.filePath(QStringLiteral("leden.dbf"));
    DbfWriter writer(path);
    QString error;
    QVERIFY2(writer.create({{QStringLiteral("NAAM"), 'C', 20, 0},
                            {QStringLiteral("CONTRIB"), 'N', 10, 2},
                            {QStringLiteral("FACTOR"), 'F', 12, 3},
                            {QStringLiteral("GEBOREN"), 'D', 8, 0},
                            {QStringLiteral("GEMERKT"), 'L', 1, 0},
                            {QStringLiteral("MEMO"), 'M', 10, 0}},
                           &error),
             qPrintable(error));
    writer.beginRecord();
    // The reader below is asked for IBM850, so the ü and é reading back unchanged shows writer and
    // reader agree on the code page.
    QVERIFY(writer.setText(0, u"Brouwer-Müller", &error));
    QVERIFY(writer.setNumber(1, QStringLiteral("-1234.50"), &error));
    QVERIFY(writer.setNumber(2, QStringLiteral("3.125"), &error));
    writer.setDate(3, QDate(1961, 2, 28));
    writer.setLogical(4, true);
    QVERIFY(writer.setMemo(5, u"Eerste regel\r\nTweede regel met é", &error));
    QVERIFY(writer.endRecord(&error));
    // The second record sets only text and logical, so its other fields must read back as empty
    // values.
    writer.beginRecord();
    QVERIFY(writer.setText(0, u"Leeg", &error));
    writer.setLogical(4, false);
    QVERIFY(writer.endRecord(&error));
    QVERIFY2(writer.commit(&error), qPrintable(error));

    DbfReader table("IBM850");
    QVERIFY2(table.open(path, &error), qPrintable(error));
    QCOMPARE(table.recordCount(), 2);
    QCOMPARE(table.fields().size(), 6);
    QCOMPARE(table.fields().at(1).type, 'N');
    QCOMPARE(table.fields().at(1).decimals, 2);
    QVERIFY(table.readRecord(0, &error));
    QVERIFY(!table.isDeleted());
    QCOMPARE(table.text(QStringLiteral("NAAM")).trimmed(), QStringLiteral("Brouwer-Müller"));
    // text keeps the full field width, padded with spaces, so the test trims before comparing.
    QCOMPARE(table.text(QStringLiteral("NAAM")).size(), 20);
    QCOMPARE(table.decimalText(QStringLiteral("CONTRIB")), QStringLiteral("-1234.50"));
    QCOMPARE(table.decimalText(QStringLiteral("FACTOR")), QStringLiteral("3.125"));
    // The fraction is dropped towards zero: -1234.50 gives -1234, not -1235.
    QCOMPARE(table.integer(QStringLiteral("CONTRIB")), std::optional<qint64>(-1234));
    QCOMPARE(table.date(QStringLiteral("GEBOREN")), QDate(1961, 2, 28));
    QVERIFY(table.logical(QStringLiteral("GEMERKT")));
    bool ok = false;
    QCOMPARE(table.memo(QStringLiteral("MEMO"), &ok), QStringLiteral("Eerste regel\r\nTweede regel met é"));
    QVERIFY(ok);

    QVERIFY(table.readRecord(1, &error));
    QVERIFY(table.decimalText(QStringLiteral("CONTRIB")).isEmpty());
    QVERIFY(!table.integer(QStringLiteral("CONTRIB")));
    QVERIFY(!table.date(QStringLiteral("GEBOREN")).isValid());
    QVERIFY(!table.logical(QStringLiteral("GEMERKT")));
    // An empty memo is not an error, so ok stays true.
    QCOMPARE(table.memo(QStringLiteral("MEMO"), &ok), QString());
    QVERIFY(ok);
    // Asking past the last record fails.
    QVERIFY(!table.readRecord(2, &error));
}

void TestDbfReader::readsADbase3TableWithDeletedRecordsAndMemos()
{
    const QString path = dir.filePath(QStringLiteral("dbase3.dbf"));
    // The 'I' field holds 4 binary bytes, while 'N' and the memo block numbers are right-aligned
    // text.
    const QList<RawField> fields{{"LIDNR", 'C', 6}, {"AANTAL", 'I', 4}, {"BETKENMERK", 'N', 16}, {"MEMO", 'M', 10}};
    QVERIFY(writeFile(path, rawTable(0x83, 0, fields,
                                     {{false, "   7a " + le32(-42) + "1234567890123456" + "         1"},
                                      {true, "   8  " + le32(5) + "               3" + "         2"},
                                      {false, "   9  " + le32(2000000000) + "                " + "          "}})));
    // The memo file has an upper-case name beside the lower-case table, and hasMemoFile below
    // shows it is found anyway.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("DBASE3.DBT")), dbase3Memo({"eerste memo", "tweede memo"})));

    DbfReader table;
    QString error;
    QVERIFY2(table.open(path, &error), qPrintable(error));
    QVERIFY(table.hasMemoFile());
    QCOMPARE(table.recordCount(), 3);
    QVERIFY(table.readRecord(0));
    QVERIFY(!table.isDeleted());
    QCOMPARE(table.integer(QStringLiteral("AANTAL")), std::optional<qint64>(-42));
    // A 16-digit payment reference is read exactly, not through a double.
    QCOMPARE(table.integer(QStringLiteral("BETKENMERK")), std::optional<qint64>(1234567890123456LL));
    QCOMPARE(table.memo(QStringLiteral("MEMO")), QStringLiteral("eerste memo"));
    QCOMPARE(table.rawRecord().left(6), QByteArray("   7a "));
    QVERIFY(table.readRecord(1));
    // A deleted record is still read; isDeleted only reports its flag, and its memo still
    // resolves.
    QVERIFY(table.isDeleted());
    QCOMPARE(table.memo(QStringLiteral("MEMO")), QStringLiteral("tweede memo"));
    QVERIFY(table.readRecord(2));
    QCOMPARE(table.integer(QStringLiteral("AANTAL")), std::optional<qint64>(2000000000));
    // A blank numeric field gives no integer rather than zero, and a blank memo reference below
    // gives an empty string.
    QVERIFY(!table.integer(QStringLiteral("BETKENMERK")));
    QCOMPARE(table.memo(QStringLiteral("MEMO")), QString());
}

void TestDbfReader::readsADbase4MemoFile()
{
    const QString path = dir.filePath(QStringLiteral("dbase4.dbf"));
    QVERIFY(writeFile(path, rawTable(0x8B, 0, {{"MEMO", 'M', 10}}, {{false, "        10"}, {false, "        12"}})));
    // Block 10 at 640 bytes: 512 header bytes, then two blocks of 64 before it.
    QByteArray memo = dbase4Memo({"vulling", "vulling",
                                  "lange tekst die over de blokgrens van vierenzestig bytes heen "
                                  "loopt en dus twee blokken beslaat",
                                  "kort"});
    QVERIFY(writeFile(dir.filePath(QStringLiteral("dbase4.dbt")), memo));
    DbfReader table;
    QString error;
    QVERIFY2(table.open(path, &error), qPrintable(error));
    QVERIFY(table.readRecord(0));
    QCOMPARE(table.memo(0), QStringLiteral("lange tekst die over de blokgrens van vierenzestig bytes heen loopt en "
                                           "dus twee blokken beslaat"));
    QVERIFY(table.readRecord(1));
    QCOMPARE(table.memo(0), QStringLiteral("kort"));
}

void TestDbfReader::decodesTheCodePage_data()
{
    QTest::addColumn<QByteArray>("requested");
    QTest::addColumn<int>("languageByte");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");
    // A requested code page decides the decoding. With none requested, the language byte decides,
    // and with neither the last row expects windows-1252.
    QTest::newRow("OEM 850 asked") << QByteArray("IBM850") << 0 << QByteArray("\x82\x8A\x94") << QStringLiteral("éèö");
    QTest::newRow("OEM 437 asked") << QByteArray("IBM437") << 0 << QByteArray("\x9B\x82\x81") << QStringLiteral("¢éü");
    QTest::newRow("ANSI asked") << QByteArray("windows-1252") << 0 << QByteArray("\x80\xE9\xEB")
                                << QStringLiteral("€éë");
    QTest::newRow("850 by language byte")
        << QByteArray() << 0x02 << QByteArray("\x82\x8A\x94") << QStringLiteral("éèö");
    QTest::newRow("437 by language byte")
        << QByteArray() << 0x01 << QByteArray("\x9B\x82\x81") << QStringLiteral("¢éü");
    QTest::newRow("ANSI by language byte")
        << QByteArray() << 0x57 << QByteArray("\x80\xE9\xEB") << QStringLiteral("€éë");
    QTest::newRow("ANSI without one") << QByteArray() << 0 << QByteArray("\x80\xE9\xEB") << QStringLiteral("€éë");
}

void TestDbfReader::decodesTheCodePage()
{
    QFETCH(QByteArray, requested);
    QFETCH(int, languageByte);
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    const QString path = dir.filePath(QStringLiteral("codepage.dbf"));
    QVERIFY(writeFile(path, rawTable(0x03, uchar(languageByte), {{"NAAM", 'C', 3}}, {{false, stored}})));
    // An empty request passes nullptr, leaving the code page to the file.
    DbfReader table(requested.isEmpty() ? nullptr : requested.constData());
    QString error;
    QVERIFY2(table.open(path, &error), qPrintable(error));
    QVERIFY(table.readRecord(0));
    QCOMPARE(table.text(0), expected);
}

void TestDbfReader::findsFilesAndFieldsWithoutRegardToCase()
{
    QVERIFY(writeFile(dir.filePath(QStringLiteral("GROEPEN.DBF")),
                      rawTable(0x03, 0, {{"GROEPSCODE", 'C', 4}}, {{false, "A1  "}})));
    // The search ignores case and returns the path as spelled on disk; a missing file gives an
    // empty string.
    const QString found = DbfReader::FindFile(dir.path(), QStringLiteral("Groepen.dbf"));
    QCOMPARE(found, dir.filePath(QStringLiteral("GROEPEN.DBF")));
    QVERIFY(DbfReader::FindFile(dir.path(), QStringLiteral("ontbreekt.dbf")).isEmpty());
    DbfReader table;
    // open also works without an error string to fill.
    QVERIFY(table.open(found, nullptr));
    QVERIFY(table.readRecord(0));
    QCOMPARE(table.fieldIndex(QStringLiteral("groepscode")), 0);
    QVERIFY(table.hasField(QStringLiteral("GroepsCode")));
    QVERIFY(!table.hasField(QStringLiteral("naam")));
    QCOMPARE(table.text(QStringLiteral("Groepscode")), QStringLiteral("A1  "));
    // An unknown field name gives an empty string rather than a failure.
    QCOMPARE(table.text(QStringLiteral("naam")), QString());
}

void TestDbfReader::reportsAMissingMemoFileOnTheMemoOnly()
{
    const QString path = dir.filePath(QStringLiteral("zondermemo.dbf"));
    // The table has a memo field but no memo file is written. Opening and plain text still work;
    // only the memo read reports the problem.
    QVERIFY(writeFile(path, rawTable(0x83, 0, {{"NAAM", 'C', 4}, {"MEMO", 'M', 10}}, {{false, "Jan          1"}})));
    DbfReader table;
    QString error;
    QVERIFY2(table.open(path, &error), qPrintable(error));
    QVERIFY(table.readRecord(0));
    QCOMPARE(table.text(0), QStringLiteral("Jan "));
    // ok starts true, so its false value afterwards shows memo itself reported the failure.
    bool ok = true;
    QCOMPARE(table.memo(1, &ok), QString());
    QVERIFY(!ok);
}

void TestDbfReader::refusesAFileThatIsNoTable()
{
    const QString path = dir.filePath(QStringLiteral("tekst.dbf"));
    // The text is long enough to hold a header yet is no table; the two checks tell this message
    // apart from the one for a missing file.
    QVERIFY(writeFile(path, QByteArray("Dit is geen tabel maar gewone tekst, lang genoeg voor een kop.")));
    DbfReader table;
    QString error;
    QVERIFY(!table.open(path, &error));
    QVERIFY(error.contains(QStringLiteral("geen dBase-bestand")));
    QVERIFY(!table.open(dir.filePath(QStringLiteral("bestaatniet.dbf")), &error));
    QVERIFY(error.contains(QStringLiteral("kan niet geopend worden")));
}

// python3-dbfread, which we did not write, reads the same values.
void TestDbfReader::agreesWithAnIndependentReader()
{
    // Only this fixed interpreter path is tried; without it the test is skipped rather than
    // failed.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        QSKIP("the system python3 is not installed");
    const QString path = dir.filePath(QStringLiteral("peer.dbf"));
    QVERIFY(writeFile(path, rawTable(0x03, 0x02, {{"NAAM", 'C', 6}, {"BEDRAG", 'N', 8, 2}, {"DATUM", 'D', 8}},
                                     {{false, "Zo\x82   " + QByteArray("   12.50") + "20240131"},
                                      {true, "Weg   " + QByteArray("    1.00") + "        "}})));
    QProcess peer;
    peer.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import sys, dbfread\n"
                                       "for r in dbfread.DBF(sys.argv[1], encoding='cp850'):\n"
                                       "    print(r['NAAM'], r['BEDRAG'], r['DATUM'])"),
                        path});
    QVERIFY(peer.waitForFinished(30000));
    // A nonzero exit, as when the dbfread module cannot be imported, also skips the test.
    if (peer.exitCode() != 0)
        QSKIP("python3-dbfread is not installed");
    const QString peerOutput = QString::fromUtf8(peer.readAllStandardOutput()).trimmed();

    DbfReader table("IBM850");
    QVERIFY(table.open(path, nullptr));
    QStringList mine;
    for (int i = 0; i < table.recordCount(); ++i) {
        QVERIFY(table.readRecord(i));
        // Deleted records are skipped so both sides list the same records.
        if (table.isDeleted())
            continue;
        // QString::number drops trailing zeros, so the stored 12.50 prints as 12.5. The date is
        // printed in ISO form so the line can be compared with the Python output.
        mine << QStringLiteral("%1 %2 %3")
                    .arg(table.text(0).trimmed(), QString::number(table.decimalText(1).toDouble()),
                         table.date(2).toString(Qt::ISODate));
    }
    QCOMPARE(mine.join(QLatin1Char('\n')), peerOutput);
}

QTEST_GUILESS_MAIN(TestDbfReader)
#include "tst_dbfreader.moc"
