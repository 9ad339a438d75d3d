/*
 * Exports a small member dataset to CSV, XML, fixed-width text and DBF through ExportDataset and
 * reads the files back with outside tools through the PeerReaders helpers, so each format is
 * checked by a reader other than the writer. init runs before every test and builds a fresh
 * temporary folder and a three-row dataset with awkward values: separators and markup characters,
 * a memo with CRLF, nulls, a control character, and letters outside some code pages. Other tests
 * cover the pure helpers (ExportFormatOfChoice, ExportValueText, DbfWriter::ColumnNames),
 * cancellation through a Progress object, and that the caller's dataset keeps its filter, order
 * and position.
 */
#include "PeerReaders.h"

#include "data/ClientDataset.h"
#include "export/ExportDataset.h"
#include "shared/DbfWriter.h"
#include "shared/Progress.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// displayWidth falls back to DefaultDisplayWidth when no width is given; amount is set only for a
// Decimal with scale 2, so KORTING (scale 3) is not an amount.
FieldInfo makeField(const QString &name, FieldType type, int size, int scale = 0, int width = 0)
{
    FieldInfo field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.scale = scale;
    field.displayLabel = name;
    field.displayWidth = width > 0 ? width : DefaultDisplayWidth(field);
    field.amount = type == FieldType::Decimal && scale == 2;
    return field;
}

// Holds a separator, quotes and XML markup characters, so CSV quoting and XML escaping are both
// exercised.
const QString awkwardName = QStringLiteral("Jansen; \"de\" & <Zoon>");
const QString memoText = QStringLiteral("regel 1\r\nregel 2 \u00e9");
// Mixes letters the tests expect every format to keep with letters the CSV and DBF writers must
// replace by a plain form.
const QString foreignName = QStringLiteral("\u015Ctrau\u00DF \u20AC Y\u0131ld\u0131z");

// Stops the run after a number of rows.
class CancellingProgress : public SilentProgress
{
public:
    explicit CancellingProgress(int after)
        : after(after)
    {}
    // counter comes from SilentProgress; the run is reported cancelled once it reaches after.
    bool Cancelled() const override { return counter >= after; }

private:
    int after;
};

} // namespace

class TestExportWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formatOfChoice_data();
    void formatOfChoice();
    void valueTexts_data();
    void valueTexts();
    void csvReadByPython();
    void csvRefusesWhatAnsiCannotHold();
    void xmlReadByXmllint();
    void xmlOfEmptyDataset();
    void fixedWidthPadsAndNeverCuts();
    void dbfReadByDbfread();
    void dbfColumnNamesCutAndUnique();
    void cancelledExportLeavesNoFile_data();
    void cancelledExportLeavesNoFile();
    void datasetIsLeftAsFound();
    void fieldListAndHiddenFields();

private:
    QString path(const QString &name) const { return folder->filePath(name); }

    // Recreated by init, so each test writes into an empty folder, and the previous folder is
    // removed when its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> folder;
    ClientDataset dataset;
};

void TestExportWriter::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // NAAM has display width 12 below its size 40 for the fixed-width test; the two TUSSENVOEGSEL
    // names share their first ten letters so the DBF writer must make them unique.
    FieldList fields{
        makeField(QStringLiteral("RECORD_ID"), FieldType::Integer, 9),
        makeField(QStringLiteral("NAAM"), FieldType::Text, 40, 0, 12),
        makeField(QStringLiteral("TUSSENVOEGSEL"), FieldType::Text, 10),
        makeField(QStringLiteral("TUSSENVOEGSEL2"), FieldType::Text, 10),
        makeField(QStringLiteral("CONTRIBUTIE"), FieldType::Decimal, 18, 2),
        makeField(QStringLiteral("KORTING"), FieldType::Decimal, 18, 3),
        makeField(QStringLiteral("GEBOREN"), FieldType::Date, 0),
        makeField(QStringLiteral("MEMO"), FieldType::Text, 0),
        makeField(QStringLiteral("FACTOR"), FieldType::Float, 8),
        makeField(QStringLiteral("GEHEIM"), FieldType::Text, 10),
    };
    // GEHEIM is hidden, so every export below has nine columns, not ten.
    fields.last().visible = false;
    QVERIFY(dataset.openEmpty(fields));
    // Row 2 is almost all null and has a control character in NAAM; row 3 has empty strings where
    // row 2 has nulls, a negative amount and a float with three decimals.
    const QList<QVariantList> rows{
        {1, awkwardName, QStringLiteral("van der"), QStringLiteral("v"), QStringLiteral("1234.50"),
         QStringLiteral("1.250"), QDate(1980, 2, 3), memoText, 2.5, QStringLiteral("x")},
        {2, QStringLiteral("M\u00fcller\x01"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant()},
        {3, foreignName, QString(), QString(), QStringLiteral("-0.5"), QStringLiteral("0"), QDate(2001, 12, 31),
         QString(), -1234.125, QVariant()},
    };
    for (const QVariantList &row : rows) {
        QVERIFY(dataset.insert());
        for (int i = 0; i < row.size(); ++i)
            QVERIFY2(dataset.setValue(i, row[i]), qPrintable(fields[i].name));
        QVERIFY(dataset.post());
    }
    // Orders by RECORD_ID and moves to the first record, so every test starts on record 1.
    QVERIFY(dataset.setIndexFieldNames(QStringLiteral("RECORD_ID")));
    dataset.first();
}

void TestExportWriter::formatOfChoice_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("format");
    // Item 0 (XML) maps to format value 1 and item 1 (CSV) to 0, so item order differs from enum
    // order; out-of-range items -1 and 4 fall back to 1, as XML.
    QTest::newRow("XML") << 0 << 1;
    QTest::newRow("CSV") << 1 << 0;
    QTest::newRow("ASCII") << 2 << 2;
    QTest::newRow("DBF") << 3 << 3;
    QTest::newRow("none") << -1 << 1;
    QTest::newRow("beyond") << 4 << 1;
}

void TestExportWriter::formatOfChoice()
{
    QFETCH(int, item);
    QFETCH(int, format);
    QCOMPARE(int(ExportFormatOfChoice(item)), format);
}

void TestExportWriter::valueTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    const int decimal = int(FieldType::Decimal);
    // Amounts get Dutch grouping and two decimals (1234.5 to "1.234,50"); KORTING, though Decimal
    // with scale 2 here, keeps the shortest form with a comma, so the choice is not made by the
    // field's type and scale alone.
    QTest::newRow("amount") << "BEDRAG" << decimal << 2 << QVariant(QStringLiteral("1234.5")) << "1.234,50";
    QTest::newRow("amount, lower case") << "betaald" << decimal << 2 << QVariant(QStringLiteral("-0.05")) << "-0,05";
    QTest::newRow("null amount") << "BTW" << decimal << 2 << QVariant() << "";
    QTest::newRow("other amount keeps plain text")
        << "KORTING" << decimal << 2 << QVariant(QStringLiteral("1234.50")) << "1234,5";
    // CONTRIBUTIE stored as text is trimmed and formatted as an amount when it parses, and passed
    // through unchanged when it does not.
    QTest::newRow("amount as text") << "CONTRIBUTIE" << int(FieldType::Text) << 0
                                    << QVariant(QStringLiteral(" 1234.5 ")) << "1.234,50";
    QTest::newRow("amount text no number")
        << "CONTRIBUTIE" << int(FieldType::Text) << 0 << QVariant(QStringLiteral("veel")) << "veel";
    // Dates come out as dd-MM-yyyy; a date-time keeps only its date.
    QTest::newRow("date") << "GEBOREN" << int(FieldType::Date) << 0 << QVariant(QDate(2024, 2, 29)) << "29-02-2024";
    QTest::newRow("date time drops time") << "MOMENT" << int(FieldType::DateTime) << 0
                                          << QVariant(QDateTime(QDate(2024, 3, 1), QTime(13, 5))) << "01-03-2024";
    QTest::newRow("text trimmed") << "NAAM" << int(FieldType::Text) << 0 << QVariant(QStringLiteral("  Bos ")) << "Bos";
    QTest::newRow("integer") << "RECORD_ID" << int(FieldType::Integer) << 0 << QVariant(-12) << "-12";
    QTest::newRow("float") << "FACTOR" << int(FieldType::Float) << 0 << QVariant(0.1) << "0,1";
}

void TestExportWriter::valueTexts()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // Every row uses size 18, so only type, scale, name and value vary.
    QCOMPARE(ExportValueText(makeField(name, FieldType(type), 18, scale), value), text);
}

void TestExportWriter::csvReadByPython()
{
    ExportOptions options;
    options.fileName = path(QStringLiteral("leden.csv"));
    options.format = ExportFormat::Csv;
    // The export's own index option decides row order in the file.
    options.indexFieldNames = QStringLiteral("RECORD_ID");
    const ExportResult result = ExportDataset(dataset, options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows, 3);

    const QJsonArray rows = ReadCsvWithPython(options.fileName).array();
    QCOMPARE(rows.size(), 3);
    // GEHEIM is absent, KORTING "1.250" becomes "1,25", and the memo keeps its CRLF inside one
    // quoted field.
    const QStringList first{QStringLiteral("1"),          awkwardName,
                            QStringLiteral("van der"),    QStringLiteral("v"),
                            QStringLiteral("1.234,50"),   QStringLiteral("1,25"),
                            QStringLiteral("03-02-1980"), memoText,
                            QStringLiteral("2,5")};
    QCOMPARE(rows[0].toVariant().toStringList(), first);
    // Nulls still give a full row of nine columns, written as empty fields.
    QCOMPARE(rows[1].toArray().size(), 9);
    QCOMPARE(rows[1][4].toString(), QString());
    // Not in the ANSI code page: written as the plain letter.
    QCOMPARE(rows[2][1].toString(), QStringLiteral("Strau\u00DF \u20AC Yildiz"));
    QCOMPARE(rows[2][8].toString(), QStringLiteral("-1234,125"));

    QFile file(options.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Rows are ended with CRLF, including the last.
    QVERIFY(file.readAll().endsWith("\r\n"));
}

void TestExportWriter::csvRefusesWhatAnsiCannotHold()
{
    // With the RECORD_ID index, last() is record 3; its name gets a character the ANSI code page
    // cannot hold.
    QVERIFY(dataset.last());
    QVERIFY(dataset.edit());
    QVERIFY(dataset.setValue(QStringLiteral("NAAM"), QStringLiteral("\u738B")));
    QVERIFY(dataset.post());
    ExportOptions options;
    options.fileName = path(QStringLiteral("leden.csv"));
    options.format = ExportFormat::Csv;
    const ExportResult result = ExportDataset(dataset, options);
    QCOMPARE(result.rows, -1);
    // The error names both the character and the field, and no file is left behind.
    QVERIFY2(result.error.contains(QStringLiteral("\u738B")) && result.error.contains(QStringLiteral("NAAM")),
             qPrintable(result.error));
    QVERIFY(!QFile::exists(options.fileName));
}

void TestExportWriter::xmlReadByXmllint()
{
    ExportOptions options;
    options.fileName = path(QStringLiteral("leden.xml"));
    options.format = ExportFormat::Xml;
    options.indexFieldNames = QStringLiteral("RECORD_ID");
    const ExportResult result = ExportDataset(dataset, options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY(WellFormedForXmllint(options.fileName));
    QCOMPARE(XPathWithXmllint(options.fileName, QStringLiteral("string(/LEDEN/RECORDCOUNT)")), QStringLiteral("3"));
    // FIELDCOUNT counts exported fields, so the hidden GEHEIM is not included.
    QCOMPARE(XPathWithXmllint(options.fileName, QStringLiteral("string(/LEDEN/FIELDCOUNT)")), QStringLiteral("9"));
    QCOMPARE(XPathWithXmllint(options.fileName, QStringLiteral("string(/LEDEN/LEDENREGEL[1]/NAAM)")), awkwardName);
    QCOMPARE(XPathWithXmllint(options.fileName, QStringLiteral("string(/LEDEN/LEDENREGEL[1]/MEMO)")), memoText);
    // XML keeps every letter of foreignName, unlike CSV and DBF.
    QCOMPARE(XPathWithXmllint(options.fileName, QStringLiteral("string(/LEDEN/LEDENREGEL[3]/NAAM)")), foreignName);
    QCOMPARE(XPathWithXmllint(options.fileName, QStringLiteral("string(/LEDEN/LEDENREGEL[1]/CONTRIBUTIE)")),
             QStringLiteral("1.234,50"));
    // The hidden field gets no element at all, not an empty one.
    QCOMPARE(XPathWithXmllint(options.fileName, QStringLiteral("count(/LEDEN/LEDENREGEL[1]/GEHEIM)")),
             QStringLiteral("0"));
    // The control character is left out, and said so.
    QCOMPARE(XPathWithXmllint(options.fileName, QStringLiteral("string(/LEDEN/LEDENREGEL[2]/NAAM)")),
             QStringLiteral("M\u00fcller"));
    // Exactly one warning: the control character in row 2; the other rows pass without any.
    QCOMPARE(result.warnings.size(), 1);
    QVERIFY(result.warnings[0].contains(QStringLiteral("NAAM")));

    QFile file(options.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A little-endian UTF-16 byte order mark followed by the declaration in UTF-16LE.
    QVERIFY(bytes.startsWith("\xFF\xFE<\0?\0x\0m\0l\0"));
}

void TestExportWriter::xmlOfEmptyDataset()
{
    ExportOptions options;
    options.fileName = path(QStringLiteral("leeg.xml"));
    options.format = ExportFormat::Xml;
    // A filter that matches no row: the export still succeeds and writes a file with counts but no
    // rows.
    options.filter = QStringLiteral("RECORD_ID > 100");
    const ExportResult result = ExportDataset(dataset, options);
    QCOMPARE(result.rows, 0);
    QVERIFY(result.ok());
    QFile file(options.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Skips the two byte-order-mark bytes and reads the rest as UTF-16 code units, proving there
    // is no whitespace between elements.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><LEDEN><RECORDCOUNT>0</RECORDCOUNT>"
                            "<FIELDCOUNT>9</FIELDCOUNT></LEDEN>"));
}

void TestExportWriter::fixedWidthPadsAndNeverCuts()
{
    ExportOptions options;
    options.fileName = path(QStringLiteral("leden.txt"));
    options.format = ExportFormat::FixedWidth;
    // Field names are matched ignoring case, and "naam" is listed before RECORD_ID on purpose.
    options.fieldNames = QStringList{QStringLiteral("naam"), QStringLiteral("RECORD_ID")};
    options.indexFieldNames = QStringLiteral("RECORD_ID");
    const ExportResult result = ExportDataset(dataset, options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QFile file(options.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Three lines plus the empty piece after the final newline.
    QCOMPARE(lines.size(), 4);
    const int idWidth = dataset.field(QStringLiteral("RECORD_ID")).displayWidth;
    // Field order, not list order; NAAM (width 12) is longer and written whole.
    QCOMPARE(lines[0], QByteArray("1").leftJustified(idWidth, ' ') + awkwardName.toLatin1() + "\r");
    // "M\xFCller\x01" is seven bytes, padded with five spaces to NAAM's width 12; the control
    // character is kept and the text is Latin-1.
    QCOMPARE(lines[1], QByteArray("2").leftJustified(idWidth, ' ') + "M\xFCller\x01     \r");
}

void TestExportWriter::dbfReadByDbfread()
{
    ExportOptions options;
    options.fileName = path(QStringLiteral("leden.dbf"));
    options.format = ExportFormat::Dbf;
    options.indexFieldNames = QStringLiteral("RECORD_ID");
    const ExportResult result = ExportDataset(dataset, options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows, 3);
    // The memo column is stored in a separate .fpt file beside the .dbf.
    QVERIFY(QFile::exists(path(QStringLiteral("leden.fpt"))));

    const QJsonObject table = ReadDbfWithPython(options.fileName).object();
    QCOMPARE(table[QStringLiteral("version")].toInt(), 0xF5);
    const QJsonArray fields = table[QStringLiteral("fields")].toArray();
    // Names are cut to ten characters and the second cut TUSSENVOEGSEL name gets a _1 suffix; the
    // memo and float columns get their own DBF types.
    const QStringList expectedFields{"RECORD_ID N 11 0",  "NAAM C 40 0",       "TUSSENVOEG C 10 0",
                                     "TUSSENVO_1 C 10 0", "CONTRIBUTI N 20 2", "KORTING N 20 3",
                                     "GEBOREN D 8 0",     "MEMO M 10 0",       "FACTOR F 20 3"};
    QStringList actualFields;
    for (const QJsonValue &field : fields)
        actualFields << QStringLiteral("%1 %2 %3 %4")
                            .arg(field[0].toString(), field[1].toString())
                            .arg(field[2].toInt())
                            .arg(field[3].toInt());
    QCOMPARE(actualFields, expectedFields);

    const QJsonArray rows = table[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0][0].toInt(), 1);
    QCOMPARE(rows[0][1].toString(), awkwardName);
    QCOMPARE(rows[0][4].toDouble(), 1234.5);
    QCOMPARE(rows[0][5].toDouble(), 1.25);
    QCOMPARE(rows[0][6].toString(), QStringLiteral("1980-02-03"));
    QCOMPARE(rows[0][7].toString(), memoText);
    QCOMPARE(rows[0][8].toDouble(), 2.5);
    // Null numbers and dates come back as null, not as zero or an empty date.
    QVERIFY(rows[1][4].isNull());
    QVERIFY(rows[1][6].isNull());
    // Unlike XML, DBF keeps the control character.
    QCOMPARE(rows[1][1].toString(), QStringLiteral("M\u00fcller\x01"));
    // Code page 850 has no euro sign, but a dotless i.
    QCOMPARE(rows[2][1].toString(), QStringLiteral("Strau\u00DF EUR Y\u0131ld\u0131z"));
    QCOMPARE(rows[2][8].toDouble(), -1234.125);
    QCOMPARE(rows[2][4].toDouble(), -0.5);
}

void TestExportWriter::dbfColumnNamesCutAndUnique()
{
    // Names are upper-cased and cut to ten characters; clashes are cut shorter and numbered
    // (AANMELDD_1, AANMELDD_2); the space becomes an underscore and a leading digit gets an F in
    // front.
    QCOMPARE(DbfWriter::ColumnNames({QStringLiteral("AANMELDDATUM"), QStringLiteral("AANMELDDATUM_OUD"),
                                     QStringLiteral("AANMELDDATUM_X"), QStringLiteral("Leeftijdscategorie"),
                                     QStringLiteral("2e naam")}),
             QStringList({QStringLiteral("AANMELDDAT"), QStringLiteral("AANMELDD_1"), QStringLiteral("AANMELDD_2"),
                          QStringLiteral("LEEFTIJDSC"), QStringLiteral("F2E_NAAM")}));
}

void TestExportWriter::cancelledExportLeavesNoFile_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << int(ExportFormat::Csv);
    QTest::newRow("xml") << int(ExportFormat::Xml);
    QTest::newRow("txt") << int(ExportFormat::FixedWidth);
    QTest::newRow("dbf") << int(ExportFormat::Dbf);
}

void TestExportWriter::cancelledExportLeavesNoFile()
{
    QFETCH(int, format);
    ExportOptions options;
    options.format = ExportFormat(format);
    options.fileName = path(QStringLiteral("nieuw") + ExportExtension(options.format));
    // Cancels once two rows are counted, partway through the three-row dataset.
    CancellingProgress progress(2);
    ExportResult result = ExportDataset(dataset, options, &progress);
    QCOMPARE(result.rows, -1);
    QCOMPARE(result.error, ExportCancelledText);
    // The folder stays empty, so neither the target nor any work file is left.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList());

    // An earlier file of that name stays as it was.
    QFile earlier(options.fileName);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("oud");
    earlier.close();
    CancellingProgress again(1);
    // Cancelled again with a file already there: it keeps its bytes, and no other file appears
    // beside it.
    result = ExportDataset(dataset, options, &again);
    QCOMPARE(result.rows, -1);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("oud"));
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files).size(), 1);
}

void TestExportWriter::datasetIsLeftAsFound()
{
    // Filter hides record 2, order is by NAAM and the cursor is on record 3, all of which must
    // survive the export.
    QVERIFY(dataset.setFilter(QStringLiteral("RECORD_ID <> 2")));
    QVERIFY(dataset.setFiltered(true));
    QVERIFY(dataset.setIndexFieldNames(QStringLiteral("NAAM")));
    QVERIFY(dataset.locate(QStringLiteral("RECORD_ID"), {3}));
    const int position = dataset.position();

    ExportOptions options;
    options.fileName = path(QStringLiteral("alles.csv"));
    options.format = ExportFormat::Csv;
    options.indexFieldNames = QStringLiteral("RECORD_ID DESC");
    const ExportResult result = ExportDataset(dataset, options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    // Three rows are written although the dataset's own filter shows two, so the export does not
    // use the caller's filter.
    QCOMPARE(result.rows, 3);
    QCOMPARE(dataset.filter(), QStringLiteral("RECORD_ID <> 2"));
    QVERIFY(dataset.isFiltered());
    QCOMPARE(dataset.indexFieldNames(), QStringLiteral("NAAM"));
    QCOMPARE(dataset.recordCount(), 2);
    QCOMPARE(dataset.position(), position);
    QCOMPARE(dataset.value(QStringLiteral("RECORD_ID")).toInt(), 3);
    const QJsonArray rows = ReadCsvWithPython(options.fileName).array();
    // The export's descending index puts record 3 first.
    QCOMPARE(rows[0][0].toString(), QStringLiteral("3"));
}

void TestExportWriter::fieldListAndHiddenFields()
{
    ExportOptions options;
    options.fileName = path(QStringLiteral("twee.csv"));
    options.format = ExportFormat::Csv;
    // GEHEIM is hidden and ONBEKEND is unknown; both are skipped without failing, and "Naam"
    // matches NAAM ignoring case.
    options.fieldNames = QStringList{QStringLiteral("geheim"), QStringLiteral("Naam"), QStringLiteral("ONBEKEND")};
    options.filter = QStringLiteral("RECORD_ID = 1");
    QVERIFY(ExportDataset(dataset, options).ok());
    const QJsonArray rows = ReadCsvWithPython(options.fileName).array();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].toVariant().toStringList(), QStringList{awkwardName});
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestExportWriter)
#include "tst_exportwriter.moc"
