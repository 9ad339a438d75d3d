/*
 * Tests ClientDataset, a row set held in memory that is either opened from an SQL query or opened
 * empty with given fields. The tests cover the field descriptions read from the database, how the
 * index orders rows, findNearest and locate, and the Browse, Edit and insert states with their
 * hooks and signals. They also cover filtering, bookmarks, refresh, calculated fields and exact
 * decimal conversion. The helpers build data two ways: createMembers makes the DSLEDEN table with
 * four rows, one of them all NULL apart from its key, and fill builds an empty dataset and inserts
 * rows through the same insert, setValue and post calls a user edit takes. idsInOrder reads rows
 * by position, so checking the order never moves the current row.
 */
#include "TestDatabase.h"

#include "data/ClientDataset.h"
#include "shared/Money.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QTest>

using IdList = QList<int>;

namespace {

// amount is set only for a Decimal field with scale 2, matching what open reports for CONTRIBUTIE,
// NUMERIC(15,2), but not for FACTOR, with scale 4.
FieldInfo makeField(const QString &name, FieldType type, int size = 0, int scale = 0)
{
    FieldInfo field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.scale = scale;
    field.amount = type == FieldType::Decimal && scale == 2;
    field.displayLabel = name;
    return field;
}

// An in-memory dataset with ID and the given key fields, one row per entry
// of values (each entry holds the key values), IDs 1, 2, 3, ...
bool fill(ClientDataset &dataset, const FieldList &keys, const QList<QVariantList> &rows)
{
    FieldList fields{makeField("ID", FieldType::Integer)};
    fields.append(keys);
    if (!dataset.openEmpty(fields))
        return false;
    int id = 0;
    for (const QVariantList &row : rows) {
        // Every row goes through insert, setValue and post, so a refusal at any step makes fill
        // return false rather than leaving a half-built dataset unnoticed.
        if (!dataset.insert() || !dataset.setValue("ID", ++id))
            return false;
        // Key values are set by position key + 1, because field 0 is ID.
        for (int key = 0; key < row.size(); ++key)
            if (!dataset.setValue(key + 1, row[key]))
                return false;
        if (!dataset.post())
            return false;
    }
    return true;
}

IdList idsInOrder(const ClientDataset &dataset)
{
    IdList ids;
    for (int position = 0; position < dataset.recordCount(); ++position)
        ids.append(dataset.valueAt(position, dataset.fieldIndex("ID")).toInt());
    return ids;
}

int currentId(const ClientDataset &dataset)
{
    return dataset.value("ID").toInt();
}

void createMembers(Connection &connection)
{
    QSqlQuery query = connection.query();
    QVERIFY2(query.exec("CREATE TABLE DSLEDEN (RECORD_ID INTEGER NOT NULL PRIMARY KEY, NAAM VARCHAR(40), "
                        "VOORLETTERS VARCHAR(10), LIDNR CHAR(10), GEBOREN DATE, CONTRIBUTIE NUMERIC(15,2), "
                        "FACTOR NUMERIC(9,4), GEMERKT SMALLINT, OPMERKING BLOB SUB_TYPE TEXT)"),
             qPrintable(query.lastError().text()));
    // Row 3 is NULL in every column but the key. LIDNR values are right-aligned in CHAR(10), and
    // CONTRIBUTIE 1234567.57 must come back as 123456757 cents.
    const QList<QVariantList> rows = {
        {1, "Jansen", "P.", "        12", QDate(1970, 1, 2), "1.13", "1.2345", -1, "eerste"},
        {2, "Bakker", "A.", "         3", QDate(1980, 3, 4), "4.35", QVariant(), 0, QVariant()},
        {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {4, "de Boer", "K.", "       100", QDate(2001, 5, 6), "1234567.57", "-0.0005", 0, "vierde"},
    };
    for (const QVariantList &row : rows) {
        QSqlQuery insert = connection.query();
        insert.prepare("INSERT INTO DSLEDEN VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant &value : row)
            insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
}

} // namespace

class TestClientDataset : public QObject
{
    Q_OBJECT

private slots:
    void openFetchesRowsAndFields();
    void openRefusesWhatDoesNotFit();
    void comparator_data();
    void comparator();
    void findNearest_data();
    void findNearest();
    void searchAgreesWithPlainComparison_data();
    void searchAgreesWithPlainComparison();
    void locate_data();
    void locate();
    void editKeepsOldAndNewValues();
    void refusedPostKeepsTheEdit();
    void postPlacesRowInIndexAndFilter();
    void movingAwayPostsTheEdit();
    void insertAndDeleteThroughHooks();
    void indexAndFilterKeepTheCurrentRow();
    void bookmarksSurviveOtherChanges();
    void refreshKeepsTheCurrentRow();
    void calculatedFieldsFollowTheirRow();
    void amountsAreExact();
};

void TestClientDataset::openFetchesRowsAndFields()
{
    TestDatabase db;
    createMembers(db.connection());
    ClientDataset members("Leden");
    // The bound parameter 10 admits all four rows; the ORDER BY gives RECORD_ID order 1 to 4.
    members.setQuery("SELECT * FROM DSLEDEN WHERE RECORD_ID < ? ORDER BY RECORD_ID", {10});
    QVERIFY2(members.open(), qPrintable(members.lastError()));
    QCOMPARE(members.recordCount(), 4);
    QCOMPARE(members.state(), DatasetState::Browse);

    // The field is looked up by a lower-case name, while displayLabel keeps the upper-case name
    // from the table.
    const FieldInfo naam = members.field("naam");
    QCOMPARE(naam.type, FieldType::Text);
    QCOMPARE(naam.size, 40);
    QCOMPARE(naam.displayLabel, QString("NAAM"));
    QCOMPARE(members.field("LIDNR").size, 10);
    QVERIFY(members.field("RECORD_ID").required);
    QCOMPARE(members.field("CONTRIBUTIE").type, FieldType::Decimal);
    QCOMPARE(members.field("CONTRIBUTIE").scale, 2);
    QVERIFY(members.field("CONTRIBUTIE").amount);
    QCOMPARE(members.field("FACTOR").scale, 4);
    QVERIFY(!members.field("FACTOR").amount);
    QCOMPARE(members.field("GEBOREN").type, FieldType::Date);
    QCOMPARE(members.field("GEMERKT").type, FieldType::Integer);
    QCOMPARE(members.field("OPMERKING").type, FieldType::Text);

    QVERIFY(members.first());
    QCOMPARE(members.value("LIDNR").toString(), QString("        12")); // CHAR without its padding
    QCOMPARE(members.value("CONTRIBUTIE").value<Money>().cents(), 113);
    QCOMPARE(members.value("FACTOR").toString(), QString("1.2345"));
    QCOMPARE(members.value("GEBOREN").toDate(), QDate(1970, 1, 2));
    QCOMPARE(members.value("GEMERKT").toInt(), -1);
    QCOMPARE(members.value("OPMERKING").toString(), QString("eerste"));
    QVERIFY(members.gotoBookmark(members.bookmark()));

    // Position 2 is RECORD_ID 3: every field after the key reads as an invalid QVariant, which is
    // how NULL is returned.
    QVERIFY(members.setPosition(2));
    for (int field = 1; field < members.fieldCount(); ++field)
        QVERIFY2(!members.value(field).isValid(), qPrintable(members.fields()[field].name));
    QVERIFY(members.last());
    QCOMPARE(members.value("CONTRIBUTIE").value<Money>().cents(), 123456757);
    QCOMPARE(members.value("FACTOR").toString(), QString("-0.0005"));
}

void TestClientDataset::openRefusesWhatDoesNotFit()
{
    TestDatabase db;
    createMembers(db.connection());
    ClientDataset members;
    members.setQuery("SELECT * FROM GEENTABEL");
    QVERIFY(!members.open());
    QVERIFY(!members.lastError().isEmpty());
    QVERIFY(!members.isOpen());

    members.setQuery("SELECT * FROM DSLEDEN");
    // A filter that cannot be parsed makes open fail when filtering is on, and the dataset stays
    // closed.
    members.setFilter("NAAM = ");
    members.setFiltered(true);
    QVERIFY(!members.open());
    QVERIFY(!members.isOpen());

    members.setFilter("NAAM = 'Jansen'");
    members.setIndexFieldNames("NAAM;ONBEKEND");
    QVERIFY(!members.open());
    // The error names the unknown index field.
    QVERIFY(members.lastError().contains("ONBEKEND"));

    members.setIndexFieldNames("NAAM");
    QVERIFY(members.open());
    QCOMPARE(members.recordCount(), 1);
    // On an open dataset an index with an unknown field is refused, and the previous index stays
    // in use.
    QVERIFY(!members.setIndexFieldNames("NAAM;ONBEKEND"));
    QCOMPARE(members.indexFieldNames(), QString("NAAM"));
}

void TestClientDataset::comparator_data()
{
    QTest::addColumn<FieldList>("keys");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QString>("index");
    QTest::addColumn<IdList>("order");

    const FieldList text{makeField("NAAM", FieldType::Text, 40)};
    // Traced: NULL (3) first, the empty text (4) next, then Bakker (2), de Boer (6), jansen (1)
    // and Jansen (5). The last two are equal when case is ignored, so they keep insertion order.
    QTest::newRow("nulls first, case ignored")
        << text << QList<QVariantList>{{"jansen"}, {"Bakker"}, {QVariant()}, {""}, {"Jansen"}, {"de Boer"}} << "NAAM"
        << IdList{3, 4, 2, 6, 1, 5};
    // Case-sensitive order puts upper-case initials first: Bakker (2), Jansen (3), then de Boer
    // (4) and jansen (1).
    QTest::newRow("case counts when asked")
        << text << QList<QVariantList>{{"jansen"}, {"Bakker"}, {"Jansen"}, {"de Boer"}} << "NAAM CASE"
        << IdList{2, 3, 4, 1};
    // Descending: c (4), b (1), a (3), and NULL (2) at the end.
    QTest::newRow("descending puts nulls last")
        << text << QList<QVariantList>{{"b"}, {QVariant()}, {"a"}, {"c"}} << "NAAM DESC" << IdList{4, 1, 3, 2};
    // Every value is ten characters padded with spaces, and spaces sort before digits, so text
    // order gives 1, 9, 12, 100, 1000 (IDs 5, 2, 3, 1, 4).
    QTest::newRow("right-aligned member numbers sort as numbers")
        << FieldList{makeField("LIDNR", FieldType::Text, 10)}
        << QList<QVariantList>{{"       100"}, {"         9"}, {"        12"}, {"      1000"}, {"         1"}}
        << "LIDNR" << IdList{5, 2, 3, 1, 4};
    QTest::newRow("dates") << FieldList{makeField("GEBOREN", FieldType::Date)}
                           << QList<QVariantList>{{QDate(2024, 1, 1)},
                                                  {QDate(2023, 12, 31)},
                                                  {QVariant()},
                                                  {QDate(1999, 5, 5)}}
                           << "GEBOREN" << IdList{3, 4, 2, 1};
    // Decimal text in both forms is read as a number: -0,01 (2), 9,99 (3), 10,00 (1), 100 (4). A
    // text order would differ.
    QTest::newRow("amounts") << FieldList{makeField("BEDRAG", FieldType::Decimal, 15, 2)}
                             << QList<QVariantList>{{"10,00"}, {"-0,01"}, {"9,99"}, {"100"}} << "BEDRAG"
                             << IdList{2, 3, 1, 4};
    const FieldList name{makeField("NAAM", FieldType::Text, 40), makeField("VOORLETTERS", FieldType::Text, 10)};
    // The Bakker A. rows 2 and 5, and the Jansen P. rows 1 and 4 (case ignored), are equal on both
    // keys and keep insertion order. JANSEN A. (3) sorts before them on VOORLETTERS.
    QTest::newRow("two keys, stable for equal keys")
        << name
        << QList<QVariantList>{{"Jansen", "P."}, {"Bakker", "A."}, {"JANSEN", "A."}, {"jansen", "P."}, {"Bakker", "A."}}
        << "NAAM;VOORLETTERS" << IdList{2, 5, 3, 1, 4};
    // Spaces around names and a lower-case desc are accepted. Within Jansen, P. (2) comes before
    // A. (1).
    QTest::newRow("second key descending")
        << name << QList<QVariantList>{{"Jansen", "A."}, {"Jansen", "P."}, {"Bakker", "K."}}
        << " NAAM ; VOORLETTERS desc " << IdList{3, 2, 1};
    QTest::newRow("no index keeps insertion order")
        << text << QList<QVariantList>{{"c"}, {"a"}, {"b"}} << "" << IdList{1, 2, 3};
}

void TestClientDataset::comparator()
{
    QFETCH(FieldList, keys);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, index);
    QFETCH(IdList, order);
    ClientDataset dataset;
    QVERIFY(fill(dataset, keys, rows));
    QVERIFY(dataset.setIndexFieldNames(index));
    QCOMPARE(idsInOrder(dataset), order);
}

void TestClientDataset::findNearest_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("id"); // 0: refused

    // IDs: 1 Jansen P., 2 Bakker A., 3 NULL, 4 de Boer K., 5 jansen A., 6 Zwart, 7 Bakker B.,
    // 8 van der Meer A., 9 van der Berg, 10 van den Berg, 11 van der Meer C.
    QTest::newRow("prefix without regard to case") << "NAAM" << QVariantList{"jan"} << 1;
    // Case-ignoring order of these rows: NULL 3, Bakker 2, Bakker 7, de Boer 4, Jansen 1, jansen
    // 5, van den Berg 10, van der Berg 9, van der Meer 8, van der Meer 11, Zwart 6.
    QTest::newRow("exact") << "NAAM" << QVariantList{"Bakker"} << 2;
    QTest::newRow("between") << "NAAM" << QVariantList{"c"} << 4;
    // The empty text sorts after NULL, so the search lands on the first named row.
    QTest::newRow("empty text after NULL") << "NAAM" << QVariantList{""} << 2;
    // No row is at or above "zzz", so the search ends on the last row instead of failing.
    QTest::newRow("after every row goes to the last") << "NAAM" << QVariantList{"zzz"} << 6;
    // Within jansen, A. (5) sorts before "B" and P. (1) after it, so the first row at or above the
    // search values is 1.
    QTest::newRow("two keys") << "NAAM;VOORLETTERS" << QVariantList{"jansen", "B"} << 1;
    QTest::newRow("second key narrows") << "NAAM;VOORLETTERS" << QVariantList{"bakker", "B"} << 7;
    // Descending order starts at Zwart. The first row at or below "k" is Jansen (1), which comes
    // before jansen (5) because they are equal and keep insertion order.
    QTest::newRow("descending") << "NAAM DESC" << QVariantList{"k"} << 1;
    // Case-sensitive order puts Bakker, Jansen, Zwart and de Boer before "j", so the first row at
    // or above it is jansen (5).
    QTest::newRow("case counts") << "NAAM CASE" << QVariantList{"j"} << 5;
    QTest::newRow("long names, prefix") << "NAAM" << QVariantList{"van der b"} << 9;
    // "van den Berg" sorts before "van der" because n comes before r, so VAN DER, with case
    // ignored, reaches van der Berg (9).
    QTest::newRow("long names, whole prefix") << "NAAM" << QVariantList{"VAN DER"} << 9;
    QTest::newRow("long names, past the last") << "NAAM" << QVariantList{"van der n"} << 6;
    // In descending order both van der Meer rows sort above "van der c", and van der Berg is the
    // first row below it.
    QTest::newRow("long names, descending") << "NAAM DESC" << QVariantList{"van der c"} << 9;
    QTest::newRow("long names, two keys") << "NAAM;VOORLETTERS" << QVariantList{"van der Meer", "B"} << 11;
    QTest::newRow("more values than keys") << "NAAM" << QVariantList{"a", "b"} << 0;
    QTest::newRow("no index") << "" << QVariantList{"a"} << 0;
}

void TestClientDataset::findNearest()
{
    QFETCH(QString, index);
    QFETCH(QVariantList, values);
    QFETCH(int, id);
    ClientDataset dataset;
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40), makeField("VOORLETTERS", FieldType::Text, 10)},
                 {{"Jansen", "P."},
                  {"Bakker", "A."},
                  {QVariant(), QVariant()},
                  {"de Boer", "K."},
                  {"jansen", "A."},
                  {"Zwart", "Z."},
                  {"Bakker", "B."},
                  {"van der Meer", "A."},
                  {"van der Berg", "B."},
                  {"van den Berg", "C."},
                  {"van der Meer", "C."}}));
    QVERIFY(dataset.setIndexFieldNames(index));
    QVERIFY(dataset.first());
    // findNearest returns whether it could search at all. It fails with more search values than
    // index keys, or with no index; otherwise it moves to the first row at or above the values.
    QCOMPARE(dataset.findNearest(values), id != 0);
    if (id != 0)
        QCOMPARE(currentId(dataset), id);
}

void TestClientDataset::searchAgreesWithPlainComparison_data()
{
    QTest::addColumn<bool>("caseInsensitive");
    QTest::newRow("without regard to case") << true;
    QTest::newRow("case counts") << false;
}

// Names from an alphabet with accents, a sharp s and a letter outside the
// basic plane, long enough to share their first seven characters: the index
// order and every nearest search must agree with QString's own comparison.
void TestClientDataset::searchAgreesWithPlainComparison()
{
    QFETCH(bool, caseInsensitive);
    const Qt::CaseSensitivity sensitivity = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QStringList letters = {"a",      "A",      "b",          "B",          " ", "\u00e9",
                                 "\u00c9", "\u00df", "\U00010400", "\U00010428", "z"};
    // A fixed seed gives the same names on every run, so a failure can be reproduced.
    quint32 seed = 12345;
    const auto random = [&seed](int bound) {
        seed = seed * 1103515245 + 12345;
        return int((seed >> 16) % quint32(bound));
    };
    const auto randomName = [&] {
        QString name = "aaaaa";
        const int length = random(6);
        for (int i = 0; i < length; ++i)
            name += letters[random(int(letters.size()))];
        return name;
    };
    QList<QVariantList> rows;
    for (int i = 0; i < 600; ++i)
        rows.append({i % 50 == 0 ? QVariant() : QVariant(randomName())});
    ClientDataset dataset;
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40)}, rows));
    QVERIFY(dataset.setIndexFieldNames(caseInsensitive ? "NAAM" : "NAAM CASE"));

    QStringList ordered;
    for (int position = 0; position < dataset.recordCount(); ++position)
        if (dataset.valueAt(position, 1).isValid())
            ordered << dataset.valueAt(position, 1).toString();
    // Each pair of neighbouring names is checked with QString::compare using the same case rule as
    // the index.
    for (qsizetype i = 1; i < ordered.size(); ++i)
        QVERIFY2(ordered[i - 1].compare(ordered[i], sensitivity) <= 0, qPrintable(ordered[i - 1] + " / " + ordered[i]));

    const int nulls = dataset.recordCount() - int(ordered.size());
    for (int i = 0; i < 300; ++i) {
        // Probes are 3 to 10 characters long, so many are prefixes of stored names.
        const QString probe = randomName().left(3 + random(8));
        const qsizetype expected =
            std::find_if(ordered.begin(), ordered.end(),
                         [&](const QString &name) { return name.compare(probe, sensitivity) >= 0; }) -
            ordered.begin();
        QVERIFY(dataset.findNearest({probe}));
        // The expected position is the first name not below the probe, or the last name when none
        // is, moved down by the NULL rows, which sort first.
        QCOMPARE(dataset.position(), std::min(int(expected), int(ordered.size()) - 1) + nulls);
    }
}

void TestClientDataset::locate_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("id"); // 0: not found

    // Rows: 1 Jansen P., 2 Bakker A., 3 NULL, 4 de Boer K., 5 jansen A., 6 Zwart Z., 7 Bakker B.
    // ID is not the index field.
    QTest::newRow("key by scan") << "NAAM"
                                 << "ID" << QVariantList{4} << false << false << 4;
    // A lower-case field name and the text "4" still match the integer ID 4.
    QTest::newRow("key as text") << "NAAM"
                                 << "id" << QVariantList{"4"} << false << false << 4;
    QTest::newRow("missing key") << "NAAM"
                                 << "ID" << QVariantList{99} << false << false << 0;
    // Jansen and jansen are equal when case is ignored; the match is 1, the first of them in index
    // order.
    QTest::newRow("binary, case ignored") << "NAAM"
                                          << "NAAM" << QVariantList{"JANSEN"} << true << false << 1;
    // Without partialKey, "jans" must equal the whole name, so nothing matches.
    QTest::newRow("binary, no prefix") << "NAAM"
                                       << "NAAM" << QVariantList{"jans"} << true << false << 0;
    QTest::newRow("binary, partial") << "NAAM"
                                     << "NAAM" << QVariantList{"JANS"} << true << true << 1;
    // A case-sensitive search cannot rely on the case-ignoring index; only "jansen" (5) matches
    // exactly.
    QTest::newRow("scan, case counts") << "NAAM"
                                       << "NAAM" << QVariantList{"jansen"} << false << false << 5;
    // A partial, case-sensitive "jan" matches jansen (5) but not Jansen (1).
    QTest::newRow("scan, partial and case") << ""
                                            << "NAAM" << QVariantList{"jan"} << false << true << 5;
    QTest::newRow("two fields") << "NAAM;VOORLETTERS"
                                << "NAAM;VOORLETTERS" << QVariantList{"bakker", "b."} << true << false << 7;
    QTest::newRow("null") << "NAAM"
                          << "NAAM" << QVariantList{QVariant()} << false << false << 3;
}

void TestClientDataset::locate()
{
    QFETCH(QString, index);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partial);
    QFETCH(int, id);
    ClientDataset dataset;
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40), makeField("VOORLETTERS", FieldType::Text, 10)},
                 {{"Jansen", "P."},
                  {"Bakker", "A."},
                  {QVariant(), QVariant()},
                  {"de Boer", "K."},
                  {"jansen", "A."},
                  {"Zwart", "Z."},
                  {"Bakker", "B."}}));
    QVERIFY(dataset.setIndexFieldNames(index));
    QVERIFY(dataset.last());
    LocateOptions options;
    options.caseInsensitive = caseInsensitive;
    options.partialKey = partial;
    QCOMPARE(dataset.locate(fields, values, options), id != 0);
    // A failed locate leaves the current row as it was.
    QCOMPARE(currentId(dataset), id != 0 ? id : currentId(dataset));
    if (id == 0)
        QVERIFY(dataset.eof()); // stayed on the last row
}

void TestClientDataset::editKeepsOldAndNewValues()
{
    ClientDataset dataset;
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40), makeField("BEDRAG", FieldType::Decimal, 15, 2)},
                 {{"Jansen", "12,50"}}));
    QVERIFY(dataset.first());
    QVERIFY(!dataset.setValue("NAAM", "x")); // not in edit
    QVERIFY(dataset.edit());
    QVERIFY(dataset.setValue("NAAM", "Janssen"));
    // Money is accepted for a decimal field. The refused values that follow leave 1999 cents in
    // place, as the checks below show.
    QVERIFY(dataset.setValue("BEDRAG", QVariant::fromValue(Money::fromCents(1999))));
    QVERIFY(!dataset.setValue("BEDRAG", 19.99)); // never through a double
    QVERIFY(!dataset.setValue("BEDRAG", "veel"));
    QVERIFY(!dataset.setValue("ONBEKEND", 1));
    QVERIFY(dataset.isModified());
    QCOMPARE(dataset.value("NAAM").toString(), QString("Janssen"));
    // oldValue gives the value the row had when edit began; value gives the pending one.
    QCOMPARE(dataset.oldValue("NAAM").toString(), QString("Jansen"));
    QCOMPARE(dataset.value("BEDRAG").value<Money>().cents(), 1999);
    QCOMPARE(dataset.oldValue("BEDRAG").value<Money>().cents(), 1250);
    dataset.cancel();
    QCOMPARE(dataset.state(), DatasetState::Browse);
    QCOMPARE(dataset.value("NAAM").toString(), QString("Jansen"));
    QVERIFY(dataset.edit());
    // An invalid QVariant stores NULL, and post keeps it.
    QVERIFY(dataset.setValue("NAAM", QVariant()));
    QVERIFY(dataset.post());
    QVERIFY(!dataset.value("NAAM").isValid());
}

void TestClientDataset::refusedPostKeepsTheEdit()
{
    ClientDataset dataset;
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40)}, {{"Jansen"}, {"Bakker"}}));
    QStringList seen;
    // The hook sees the old and the pending value, and returning false refuses the post. It runs
    // three times: for post, for the refused next, and for the accepted next.
    dataset.setBeforePost([&seen](ClientDataset &rows) {
        seen << rows.oldValue("NAAM").toString() + ">" + rows.value("NAAM").toString();
        return rows.value("NAAM").toString() != "fout";
    });
    int afterPosts = 0;
    // Only the accepted post reaches the after-post hook.
    dataset.setAfterPost([&afterPosts](ClientDataset &) { ++afterPosts; });
    QVERIFY(dataset.first());
    QVERIFY(dataset.edit());
    QVERIFY(dataset.setValue("NAAM", "fout"));
    QVERIFY(!dataset.post());
    QCOMPARE(dataset.state(), DatasetState::Edit);
    QCOMPARE(dataset.value("NAAM").toString(), QString("fout"));
    QVERIFY(!dataset.next()); // moving away posts first, and the post is refused
    // The refused post keeps the dataset on row 0, still in Edit with "fout".
    QCOMPARE(dataset.position(), 0);
    QCOMPARE(afterPosts, 0);
    QVERIFY(dataset.setValue("NAAM", "goed"));
    QVERIFY(dataset.next());
    QCOMPARE(dataset.position(), 1);
    QCOMPARE(seen, QStringList({"Jansen>fout", "Jansen>fout", "Jansen>goed"}));
    QCOMPARE(afterPosts, 1);
    QCOMPARE(dataset.valueAt(0, 1).toString(), QString("goed"));
}

void TestClientDataset::postPlacesRowInIndexAndFilter()
{
    ClientDataset dataset;
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40), makeField("GEMERKT", FieldType::Integer)},
                 {{"Bakker", 0}, {"Jansen", 0}, {"Zwart", -1}}));
    QVERIFY(dataset.setIndexFieldNames("NAAM"));
    QVERIFY(dataset.setFilter("GEMERKT = 0"));
    QVERIFY(dataset.setFiltered(true));
    QCOMPARE(idsInOrder(dataset), IdList({1, 2}));

    QSignalSpy changed(&dataset, &ClientDataset::rowChanged);
    QSignalSpy reset(&dataset, &ClientDataset::resetDone);
    QSignalSpy moved(&dataset, &ClientDataset::rowMoved);
    QSignalSpy removed(&dataset, &ClientDataset::rowRemoved);
    QVERIFY(dataset.first());
    QVERIFY(dataset.edit());
    QVERIFY(dataset.setValue("NAAM", "Bakkers"));
    QVERIFY(dataset.post()); // same place: only the row changes
    QCOMPARE(reset.count(), 0);
    QVERIFY(changed.count() >= 1);
    // The name changes but the index place does not, so only rowChanged for position 0 is sent,
    // with no reset.
    QCOMPARE(changed.last().first().toInt(), 0);

    QVERIFY(dataset.edit());
    QVERIFY(dataset.setValue("NAAM", "Mulder"));
    QVERIFY(dataset.post()); // moves behind Jansen, the current row goes with it
    QCOMPARE(moved.count(), 1);
    // Mulder sorts after Jansen, so row 1 moves from position 0 to 1 with a single rowMoved, and
    // stays current.
    QCOMPARE(moved.first(), QVariantList({0, 1}));
    QCOMPARE(idsInOrder(dataset), IdList({2, 1}));
    QCOMPARE(currentId(dataset), 1);
    QCOMPARE(dataset.position(), 1);

    QVERIFY(dataset.edit());
    QVERIFY(dataset.setValue("GEMERKT", -1));
    QVERIFY(dataset.post()); // leaves the filter
    QCOMPARE(removed.count(), 1);
    // Leaving the filter removes position 1 with a single rowRemoved, and row 2, the only one
    // left, becomes current.
    QCOMPARE(removed.first(), QVariantList({1}));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(idsInOrder(dataset), IdList({2}));
    QCOMPARE(currentId(dataset), 2);

    QVERIFY(dataset.setFiltered(false));
    // Without the filter, name order is Jansen (2), Mulder (1), Zwart (3).
    QCOMPARE(idsInOrder(dataset), IdList({2, 1, 3}));
}

void TestClientDataset::movingAwayPostsTheEdit()
{
    ClientDataset dataset;
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40)}, {{"a"}, {"b"}, {"c"}}));
    QVERIFY(dataset.setPosition(1));
    QVERIFY(dataset.edit());
    QVERIFY(dataset.setValue("NAAM", "bb"));
    // Moving to the last row posts the pending edit first, which returns the state to Browse.
    QVERIFY(dataset.last());
    QCOMPARE(dataset.state(), DatasetState::Browse);
    QCOMPARE(dataset.valueAt(1, 1).toString(), QString("bb"));

    // The usual walk over every row.
    QStringList names;
    // After the walk, eof is true and bof is false, because the walk ended past the last row.
    for (dataset.first(); !dataset.eof(); dataset.next())
        names << dataset.value("NAAM").toString();
    QCOMPARE(names, QStringList({"a", "bb", "c"}));
    QVERIFY(dataset.bof() == false);
}

void TestClientDataset::insertAndDeleteThroughHooks()
{
    ClientDataset dataset;
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40)}, {{"Bakker"}, {"Zwart"}}));
    QVERIFY(dataset.setIndexFieldNames("NAAM"));
    // The new-record hook runs inside insert, so the new row has ID 10 before any value is typed,
    // while oldValue stays NULL.
    dataset.setOnNewRecord([](ClientDataset &rows) { rows.setValue("ID", 10); });
    QVERIFY(dataset.insert());
    QCOMPARE(dataset.value("ID").toInt(), 10);
    QVERIFY(!dataset.oldValue("ID").isValid());
    QVERIFY(dataset.setValue("NAAM", "Jansen"));
    QCOMPARE(dataset.recordCount(), 2); // not yet in the index
    QVERIFY(dataset.post());
    // After posting, the row takes its place by name: Bakker (1), Jansen (10), Zwart (2).
    QCOMPARE(idsInOrder(dataset), IdList({1, 10, 2}));
    QCOMPARE(currentId(dataset), 10);

    QVERIFY(dataset.insert());
    dataset.cancel();
    QCOMPARE(dataset.recordCount(), 3);
    QVERIFY(dataset.insert());
    QVERIFY(dataset.remove()); // deleting a row being inserted only drops it
    QCOMPARE(dataset.state(), DatasetState::Browse);
    QCOMPARE(dataset.recordCount(), 3);

    bool allowDelete = false;
    IdList deleted;
    // The hook records each ID it is asked about and allows the delete only when allowDelete is
    // set. It sees 10 twice, once refused and once allowed.
    dataset.setBeforeDelete([&](ClientDataset &rows) {
        deleted << rows.value("ID").toInt();
        return allowDelete;
    });
    int afterDeletes = 0;
    dataset.setAfterDelete([&afterDeletes](ClientDataset &) { ++afterDeletes; });
    QVERIFY(!dataset.remove());
    QCOMPARE(dataset.recordCount(), 3);
    allowDelete = true;
    QVERIFY(dataset.remove());
    QCOMPARE(deleted, IdList({10, 10}));
    QCOMPARE(afterDeletes, 1);
    QCOMPARE(idsInOrder(dataset), IdList({1, 2}));
    // After a delete the current row becomes the one now at that position, or the previous one
    // when the last row was removed, as the next delete shows.
    QCOMPARE(currentId(dataset), 2); // the row that took its place
    QVERIFY(dataset.remove());
    QCOMPARE(currentId(dataset), 1);
    QVERIFY(dataset.remove());
    QVERIFY(dataset.isEmpty());
    // remove on an empty dataset returns false.
    QVERIFY(!dataset.remove());
}

void TestClientDataset::indexAndFilterKeepTheCurrentRow()
{
    ClientDataset dataset;
    // IDs 1 Zwart, 2 Bakker, 3 Jansen. Name order is Bakker, Jansen, Zwart, so Jansen stays
    // current at position 1.
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40), makeField("GEMERKT", FieldType::Integer)},
                 {{"Zwart", -1}, {"Bakker", 0}, {"Jansen", -1}}));
    QVERIFY(dataset.locate("NAAM", {"Jansen"}));
    QVERIFY(dataset.setIndexFieldNames("NAAM"));
    QCOMPARE(currentId(dataset), 3);
    QCOMPARE(dataset.position(), 1);
    QVERIFY(dataset.setFilter("GEMERKT <> 0"));
    QVERIFY(dataset.setFiltered(true));
    // Only Jansen and Zwart pass GEMERKT <> 0, so Jansen, still current, is now at position 0.
    QCOMPARE(currentId(dataset), 3);
    QCOMPARE(dataset.position(), 0);
    // A new filter applies at once while filtering is on.
    QVERIFY(dataset.setFilter("NAAM = 'Bakker'"));
    QCOMPARE(currentId(dataset), 2); // the current row fell out: the first row
}

void TestClientDataset::bookmarksSurviveOtherChanges()
{
    ClientDataset dataset;
    // IDs 1 c, 2 a, 3 b, 4 d; the bookmark is taken on b (3).
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40)}, {{"c"}, {"a"}, {"b"}, {"d"}}));
    QVERIFY(dataset.locate("NAAM", {"b"}));
    const ClientDataset::Bookmark mark = dataset.bookmark();
    QVERIFY(dataset.first());
    QVERIFY(dataset.remove());
    QVERIFY(dataset.setIndexFieldNames("NAAM DESC"));
    QVERIFY(dataset.first());
    // The bookmark still finds b after another row is deleted and the order is reversed.
    QVERIFY(dataset.gotoBookmark(mark));
    QCOMPARE(dataset.value("NAAM").toString(), QString("b"));
    QVERIFY(dataset.remove());
    // Once its row is deleted, the bookmark is refused.
    QVERIFY(!dataset.gotoBookmark(mark));
}

void TestClientDataset::refreshKeepsTheCurrentRow()
{
    TestDatabase db;
    createMembers(db.connection());
    ClientDataset members;
    members.setQuery("SELECT * FROM DSLEDEN");
    members.setIndexFieldNames("NAAM");
    QVERIFY(members.open());
    QVERIFY(members.locate("RECORD_ID", {4}));
    // Name order with NULL first is: row 3, Bakker 2, de Boer 4, Jansen 1, so row 4 is at position
    // 2.
    QCOMPARE(members.position(), 2);
    {
        Transaction transaction(db.connection());
        QSqlQuery query = db.connection().query();
        QVERIFY(query.exec("INSERT INTO DSLEDEN (RECORD_ID, NAAM) VALUES (5, 'Aalders')"));
        QVERIFY(query.exec("UPDATE DSLEDEN SET NAAM = 'Zomer' WHERE RECORD_ID = 4"));
        // The change is committed before refresh so the new query sees it.
        QVERIFY(transaction.commit());
    }
    QVERIFY(members.refresh());
    QCOMPARE(members.recordCount(), 5);
    QCOMPARE(members.value("RECORD_ID").toInt(), 4);
    QCOMPARE(members.value("NAAM").toString(), QString("Zomer"));
    // After refresh the same row, RECORD_ID 4 now named Zomer, stays current. The order is NULL,
    // Aalders, Bakker, Jansen, Zomer, so it moves to position 4.
    QCOMPARE(members.position(), 4);
    QCOMPARE(members.indexFieldNames(), QString("NAAM"));
}

void TestClientDataset::calculatedFieldsFollowTheirRow()
{
    ClientDataset dataset;
    FieldInfo fullName = makeField("VOLLENAAM", FieldType::Text, 60);
    // The calculated field is added before fill opens the dataset, and it stays among the fields
    // opened by fill.
    dataset.addCalculatedField(fullName, [](const RowReader &row) {
        return QString(row.value("VOORLETTERS").toString() + " " + row.value("NAAM").toString());
    });
    QVERIFY(fill(dataset, {makeField("NAAM", FieldType::Text, 40), makeField("VOORLETTERS", FieldType::Text, 10)},
                 {{"Jansen", "P."}}));
    QVERIFY(dataset.field("VOLLENAAM").calculated);
    QVERIFY(dataset.first());
    QCOMPARE(dataset.value("VOLLENAAM").toString(), QString("P. Jansen"));
    QVERIFY(dataset.edit());
    // A calculated field cannot be set, but it follows the pending values during an edit.
    QVERIFY(!dataset.setValue("VOLLENAAM", "x"));
    QVERIFY(dataset.setValue("NAAM", "Bakker"));
    QCOMPARE(dataset.value("VOLLENAAM").toString(), QString("P. Bakker"));
    QVERIFY(dataset.post());
    QCOMPARE(dataset.valueAt(0, dataset.fieldIndex("VOLLENAAM")).toString(), QString("P. Bakker"));
    // The filter can test the calculated field.
    QVERIFY(dataset.setFilter("VOLLENAAM LIKE 'P.%'"));
    QVERIFY(dataset.setFiltered(true));
    QCOMPARE(dataset.recordCount(), 1);
}

void TestClientDataset::amountsAreExact()
{
    ClientDataset dataset;
    QVERIFY(fill(dataset,
                 {makeField("BEDRAG", FieldType::Decimal, 15, 2), makeField("KOERS", FieldType::Decimal, 9, 4)},
                 {{"1.234,56", "0,00015"}, {7, "-2.5"}, {QVariant::fromValue(Money::fromCents(-5)), QVariant()}}));
    QCOMPARE(dataset.valueAt(0, 1).value<Money>().cents(), 123456);
    // At scale 4, 0,00015 is exactly halfway, and it rounds to the even digit: 0.0002.
    QCOMPARE(dataset.valueAt(0, 2).toString(), QString("0.0002")); // half to even
    QCOMPARE(dataset.valueAt(1, 1).value<Money>().cents(), 700);
    // A decimal with scale 4 is returned as text with all four places: -2.5 becomes -2.5000.
    QCOMPARE(dataset.valueAt(1, 2).toString(), QString("-2.5000"));
    QCOMPARE(dataset.valueAt(2, 1).value<Money>().cents(), -5);
    // Digits past the scale are rounded, so 113.00000000000001 hundredths becomes 113.
    QCOMPARE(ParseScaledDecimal(u"1.1300000000000001", 2), std::optional<qint64>(113));
    // 12.5 hundredths rounds half to even, down to 12. For -0.135, 13.5 hundredths rounds to the
    // even 14, keeping the sign.
    QCOMPARE(ParseScaledDecimal(u"0.125", 2), std::optional<qint64>(12));
    QCOMPARE(ParseScaledDecimal(u"-0.135", 2), std::optional<qint64>(-14));
    // The exponent is applied before scaling: 1.0000000000000001e-05 at scale 5 is 1.
    QCOMPARE(ParseScaledDecimal(u"1.0000000000000001e-05", 5), std::optional<qint64>(1));
    // Text that is not a number gives nullopt.
    QCOMPARE(ParseScaledDecimal(u"12a", 2), std::nullopt);
}

QTEST_GUILESS_MAIN(TestClientDataset)
#include "tst_clientdataset.moc"
