/*
 * Checks that each selection text selects the same members whether the in-memory dataset filters
 * its rows or Condition turns it into a WHERE clause for the database. The second path runs
 * through Condition::compile and toSql, with values bound as parameters. initTestCase builds one
 * six-row SELTEST table and opens a dataset on it. Every test slot shares that table and dataset,
 * and cleanupTestCase releases them. Further tests cover three-valued logic on the all-NULL row
 * and conditions that must be refused while the dataset's filter stays as it was. They also check
 * that literal text never lands in the SQL text and that a calculated field has no SQL form.
 */
#include "TestDatabase.h"

#include "data/ClientDataset.h"
#include "data/Condition.h"

#include <QSqlError>
#include <QTest>
#include <memory>

using IdList = QList<int>;

// Members with the awkward values a selection meets: an apostrophe, empty
// text beside NULL, dates on both sides of a year boundary, right-aligned
// member numbers, amounts with cents.
class TestCondition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameRowsInMemoryAndInDatabase_data();
    void sameRowsInMemoryAndInDatabase();
    void nullLogic_data();
    void nullLogic();
    void wrongConditionsAreRefused_data();
    void wrongConditionsAreRefused();
    void valuesAreBoundNeverSpliced();
    void calculatedFieldHasNoSql();

private:
    // Gives back the IDs the dataset's own filter keeps, or {-1} when setFilter refuses the
    // condition, so a refused condition fails the comparison visibly.
    IdList idsInMemory(const QString &condition);
    // Gives back the IDs the database returns for the compiled condition: {-1} when compiling or
    // translating fails, {-2} when the database rejects the statement.
    IdList idsInDatabase(const QString &condition);

    // Declared before members, but cleanupTestCase resets members first, so the dataset is gone
    // before its connection.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ClientDataset> members;
};

void TestCondition::initTestCase()
{
    db = std::make_unique<TestDatabase>();
    QSqlQuery query = db->connection().query();
    QVERIFY2(query.exec("CREATE TABLE SELTEST (ID INTEGER NOT NULL PRIMARY KEY, NAAM VARCHAR(40), "
                        "VOORLETTERS VARCHAR(10), LIDNR CHAR(10), GEBOREN DATE, CONTRIBUTIE NUMERIC(15,2), "
                        "GEMERKT SMALLINT, PLAATS VARCHAR(30))"),
             qPrintable(query.lastError().text()));
    // IDs run 1 to 6 in insertion order; with the dataset's ORDER BY ID a row's position is its ID
    // minus 1, which nullLogic relies on. Row 3 holds '' in PLAATS while row 4 holds NULL
    // everywhere, and LIDNR is padded on the left to ten characters.
    const QList<QVariantList> rows = {
        {1, "Jansen", "J.", "         1", QDate(2023, 12, 31), "12.50", -1, "UTRECHT"},
        {2, "jansen-de Vries", "A.B.", "        12", QDate(2024, 1, 1), "100.00", 0, "Amsterdam"},
        {3, "'t Hart", "P.", "       100", QDate(1980, 6, 15), "0.00", 0, ""},
        {4, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {5, "Bakker", "", "        25", QDate(2024, 1, 31), "1234.56", -1, "Den Haag"},
        {6, QString::fromUtf8("Müller"), "K.", "         7", QDate(1999, 12, 31), "7.25", 0, "UTRECHT"},
    };
    for (const QVariantList &row : rows) {
        QSqlQuery insert = db->connection().query();
        // Positional placeholders let dates, numeric strings and NULLs reach the table as bound
        // values rather than spliced text.
        insert.prepare("INSERT INTO SELTEST VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant &value : row)
            insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    members = std::make_unique<ClientDataset>("SelTest");
    members->setQuery("SELECT * FROM SELTEST ORDER BY ID");
    QVERIFY2(members->open(), qPrintable(members->lastError()));
    // Six records confirm that every insert reached the table before any test relies on it.
    QCOMPARE(members->recordCount(), 6);
}

void TestCondition::cleanupTestCase()
{
    members.reset();
    db.reset();
}

IdList TestCondition::idsInMemory(const QString &condition)
{
    QString error;
    if (!members->setFilter(condition, &error)) {
        qWarning("%s", qPrintable(error));
        return {-1};
    }
    // The filter text is applied only after setFilter accepted it; positions then run over the
    // kept records only.
    members->setFiltered(true);
    IdList ids;
    for (int position = 0; position < members->recordCount(); ++position)
        ids.append(members->valueAt(position, members->fieldIndex("ID")).toInt());
    // Switching filtering off again gives the next data row all six records to filter.
    members->setFiltered(false);
    return ids;
}

IdList TestCondition::idsInDatabase(const QString &condition)
{
    const std::optional<Condition> compiled = Condition::compile(condition, members->fields());
    // A condition that compiles but has no SQL form ends up here as nullopt and yields {-1} like a
    // compile error.
    const std::optional<SqlCondition> sql = compiled ? compiled->toSql() : std::nullopt;
    if (!sql)
        return {-1};
    QSqlQuery query = db->connection().query();
    // ORDER BY ID keeps this list in the same order as the in-memory one, whose dataset is ordered
    // the same way.
    query.prepare("SELECT ID FROM SELTEST WHERE " + sql->text + " ORDER BY ID");
    // Values are bound in the order toSql listed them, which must match the order of placeholders
    // in its text.
    for (const QVariant &value : sql->values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql->text), qPrintable(query.lastError().text()));
        return {-2};
    }
    IdList ids;
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}

void TestCondition::sameRowsInMemoryAndInDatabase_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<IdList>("ids");

    // The selection templates, as the editor stores them.
    QTest::newRow("begint met") << "UPPER(NAAM) like UPPER('jan%')" << IdList{1, 2};
    QTest::newRow("bevat de tekst") << "UPPER(NAAM) like UPPER('%vries%')" << IdList{2};
    QTest::newRow("bevat apostrophe") << "UPPER(NAAM) like UPPER('%''T%')" << IdList{3};
    QTest::newRow("gelijk apostrophe") << "UPPER(NAAM) = UPPER('''t hart')" << IdList{3};
    QTest::newRow("gelijk accent") << "UPPER(NAAM) = UPPER('müller')" << IdList{6};
    // Traced: 'T HART and BAKKER sort below JANSEN, MÜLLER above it, and the NULL name of row 4 is
    // unknown, so only 3 and 5 remain.
    QTest::newRow("kleiner text") << "UPPER(NAAM) < UPPER('Jansen')" << IdList{3, 5};
    QTest::newRow("groter of gelijk text") << "UPPER(NAAM) >= UPPER('jansen')" << IdList{1, 2, 6};
    // Rows 1 and 6 hold UTRECHT and row 4 is NULL, hence unknown and left out; row 3's empty text
    // still counts as different.
    QTest::newRow("ongelijk leaves NULL out") << "UPPER(PLAATS) <> UPPER('utrecht')" << IdList{2, 3, 5};
    QTest::newRow("is leeg text") << "PLAATS is NULL OR PLAATS = ''" << IdList{3, 4};
    QTest::newRow("is niet leeg text") << "NOT(PLAATS is NULL OR PLAATS = '')" << IdList{1, 2, 5, 6};
    QTest::newRow("is leeg number") << "CONTRIBUTIE is NULL" << IdList{4};
    QTest::newRow("is niet leeg number") << "CONTRIBUTIE is not NULL" << IdList{1, 2, 3, 5, 6};
    // The comma is read as the decimal sign, so 12,5 equals the stored 12.50 of row 1.
    QTest::newRow("number decimal comma") << "CONTRIBUTIE = 12,5" << IdList{1};
    QTest::newRow("number decimal point") << "CONTRIBUTIE = 12.50" << IdList{1};
    QTest::newRow("number quoted") << "CONTRIBUTIE = '1234,56'" << IdList{5};
    QTest::newRow("number groter") << "CONTRIBUTIE > 100" << IdList{5};
    QTest::newRow("number groter of gelijk") << "CONTRIBUTIE >= 100" << IdList{2, 5};
    // Only row 6, at 7.25, lies between 7.24 and 7.26, so cents are compared, not rounded away.
    QTest::newRow("cents count") << "CONTRIBUTIE < 7.26 AND CONTRIBUTIE > 7.24" << IdList{6};
    QTest::newRow("negative number") << "GEMERKT = -1" << IdList{1, 5};
    QTest::newRow("date gelijk") << "GEBOREN = '31-12-2023'" << IdList{1};
    // Row 1 (2023-12-31), row 3 (1980) and row 6 (1999) fall before 1 January 2024; row 4's NULL
    // date never qualifies.
    QTest::newRow("date before new year") << "GEBOREN < '01-01-2024'" << IdList{1, 3, 6};
    QTest::newRow("date slashes") << "GEBOREN >= '01/01/2024'" << IdList{2, 5};
    QTest::newRow("bare date") << "GEBOREN <= 31-12-1999" << IdList{3, 6};
    QTest::newRow("month") << "MONTH(GEBOREN) = 12" << IdList{1, 6};
    QTest::newRow("month asked as text") << "MONTH(GEBOREN) = '1'" << IdList{2, 5};
    QTest::newRow("year") << "YEAR(GEBOREN) = 2024" << IdList{2, 5};
    // Padded member numbers compare as text: '       100' has one blank fewer than '        12',
    // so its '1' meets a blank and sorts higher, as does '        25'; the single-digit numbers
    // with nine blanks sort lower.
    QTest::newRow("member numbers right-aligned") << "UPPER(LIDNR) >= UPPER('        12')" << IdList{2, 3, 5};

    // Connectors: AND binds tighter than OR; parentheses as written.
    QTest::newRow("and before or") << "GEMERKT = 0 AND PLAATS = 'UTRECHT' OR NAAM = 'Bakker'" << IdList{5, 6};
    QTest::newRow("parentheses") << "GEMERKT = 0 AND (PLAATS = 'UTRECHT' OR NAAM = 'Bakker')" << IdList{6};
    // NOT takes only GEMERKT = 0, so row 1 (marked, UTRECHT) qualifies and row 6 (unmarked,
    // UTRECHT) does not.
    QTest::newRow("not binds tighter than and") << "NOT GEMERKT = 0 AND PLAATS = 'UTRECHT'" << IdList{1};

    // Filters the program builds itself.
    QTest::newRow("= NULL") << "NAAM = NULL" << IdList{4};
    QTest::newRow("<> NULL") << "NAAM <> NULL AND GEMERKT <> 0" << IdList{1, 5};
    // Rows 1, 2, 3 and 6 have a birth date on or before 2024-01-01; of these only row 3 has a
    // contribution of 0, and the NULL contribution of row 4 is excluded by its NULL date.
    QTest::newRow("cancellation filter")
        << "GEBOREN <= '01-01-2024' AND GEBOREN <> NULL AND ((CONTRIBUTIE = 0) OR (CONTRIBUTIE = NULL))" << IdList{3};
    QTest::newRow("literal on the left") << "'J.' = VOORLETTERS" << IdList{1};
    QTest::newRow("keywords in lower case") << "naam like 'B%' or naam is null" << IdList{4, 5};
    QTest::newRow("quoted field names") << "(\"GEMERKT\" = 0) and (\"PLAATS\" = 'UTRECHT')" << IdList{6};
    // A bare SMALLINT field is true when nonzero: rows 1 and 5 hold -1, and row 4's NULL is
    // unknown, so it is left out here and under NOT below.
    QTest::newRow("bare field") << "GEMERKT" << IdList{1, 5};
    QTest::newRow("not bare field") << "NOT GEMERKT" << IdList{2, 3, 6};
    QTest::newRow("like one character") << "NAAM like '_akker'" << IdList{5};
    QTest::newRow("not like") << "NAAM not like 'J%'" << IdList{2, 3, 5, 6};
    QTest::newRow("empty is not NULL") << "VOORLETTERS = ''" << IdList{5};
    // The trailing blanks of the literal do not keep row 5 from matching in either path.
    QTest::newRow("trailing blanks") << "NAAM = 'Bakker  '" << IdList{5};
    // Blank text is no restriction: every row comes back.
    QTest::newRow("empty condition") << "  " << IdList{1, 2, 3, 4, 5, 6};
}

void TestCondition::sameRowsInMemoryAndInDatabase()
{
    QFETCH(QString, condition);
    QFETCH(IdList, ids);
    QCOMPARE(idsInMemory(condition), ids);
    QCOMPARE(idsInDatabase(condition), ids);
}

void TestCondition::nullLogic_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("id");
    QTest::addColumn<Truth>("truth");

    // Row 4 holds NULL in every field but ID.
    QTest::newRow("comparison") << "NAAM = 'x'" << 4 << Truth::Unknown;
    QTest::newRow("inequality") << "NAAM <> 'x'" << 4 << Truth::Unknown;
    QTest::newRow("not unknown") << "NOT (NAAM = 'x')" << 4 << Truth::Unknown;
    QTest::newRow("unknown or true") << "NAAM = 'x' OR ID = 4" << 4 << Truth::True;
    // Unknown OR false stays unknown and unknown AND false becomes false, the rows that tell
    // three-valued logic from plain NULL-as-false.
    QTest::newRow("unknown or false") << "NAAM = 'x' OR ID = 1" << 4 << Truth::Unknown;
    QTest::newRow("unknown and true") << "NAAM = 'x' AND ID = 4" << 4 << Truth::Unknown;
    QTest::newRow("unknown and false") << "NAAM = 'x' AND ID = 1" << 4 << Truth::False;
    QTest::newRow("is null") << "NAAM IS NULL" << 4 << Truth::True;
    QTest::newRow("is not null") << "NAAM IS NOT NULL" << 4 << Truth::False;
    QTest::newRow("like everything") << "UPPER(NAAM) LIKE '%'" << 4 << Truth::Unknown;
    QTest::newRow("month of null") << "MONTH(GEBOREN) = 1" << 4 << Truth::Unknown;
    QTest::newRow("bare null field") << "GEMERKT" << 4 << Truth::Unknown;
    QTest::newRow("value row") << "NAAM <> 'x'" << 1 << Truth::True;
}

void TestCondition::nullLogic()
{
    QFETCH(QString, condition);
    QFETCH(int, id);
    QFETCH(Truth, truth);
    QString error;
    const std::optional<Condition> compiled = Condition::compile(condition, members->fields(), &error);
    QVERIFY2(compiled, qPrintable(error));
    // id - 1 is the row's position because the dataset reads SELTEST ordered by ID.
    QCOMPARE(compiled->evaluate(members->rows(), id - 1), truth);
}

void TestCondition::wrongConditionsAreRefused_data()
{
    QTest::addColumn<QString>("condition");
    QTest::newRow("missing value") << "NAAM =";
    QTest::newRow("open parenthesis") << "(NAAM = 'a'";
    QTest::newRow("unclosed text") << "NAAM = 'abc";
    QTest::newRow("unknown character") << "NAAM ! 'a'";
    QTest::newRow("unknown field") << "NAAMX = 'a'";
    QTest::newRow("text against number") << "NAAM = 12";
    // The date is well formed but does not exist, so it must be refused rather than rolled into
    // March.
    QTest::newRow("no date") << "GEBOREN = '31-02-2020'";
    QTest::newRow("no number") << "CONTRIBUTIE = 'veel'";
    QTest::newRow("order with NULL") << "NAAM < NULL";
    QTest::newRow("upper of a date") << "UPPER(GEBOREN) = 'X'";
    QTest::newRow("like a number") << "NAAM LIKE 5";
    QTest::newRow("unknown function") << "LOWER(NAAM) = 'a'";
    QTest::newRow("bare text field") << "NAAM";
    QTest::newRow("lone keyword") << "AND";
    QTest::newRow("trailing connector") << "NAAM = 'a' AND";
    // Placeholders left in a stored template are neither fields nor values and must not compile.
    QTest::newRow("unfilled template") << "UPPER(NAAM) like UPPER('<waarde>%') AND <veld> = 1";
    // Five thousand levels of parentheses around a valid comparison must still give a refusal with
    // a message.
    QTest::newRow("absurd nesting") << QString(5000, u'(') + "NAAM = 'a'" + QString(5000, u')');
}

void TestCondition::wrongConditionsAreRefused()
{
    QFETCH(QString, condition);
    QString error;
    QVERIFY(!Condition::compile(condition, members->fields(), &error));
    QVERIFY(!error.isEmpty());
    // The dataset keeps the filter it had.
    QVERIFY(members->setFilter("ID = 1"));
    QVERIFY(!members->setFilter(condition));
    QCOMPARE(members->filter(), QString("ID = 1"));
}

void TestCondition::valuesAreBoundNeverSpliced()
{
    // The doubled quote keeps the semicolon, DELETE and comment marks inside one text literal,
    // followed by an OR on a date.
    const QString hostile = "NAAM = 'x''; DELETE FROM SELTEST; --' OR GEBOREN = '31-12-2023'";
    const std::optional<Condition> compiled = Condition::compile(hostile, members->fields());
    QVERIFY(compiled);
    // The mapper sets the SQL expression for each field; here each name gets an S. prefix, which
    // the check on S.NAAM confirms was used.
    const std::optional<SqlCondition> sql = compiled->toSql([](const FieldInfo &field) { return "S." + field.name; });
    QVERIFY(sql);
    QVERIFY(!sql->text.contains("DELETE"));
    QVERIFY(sql->text.contains("S.NAAM"));
    // Values appear in the order of the condition: the text literal with its quote undoubled
    // first, then the parsed date.
    QCOMPARE(sql->values.value(0).toString(), QString("x'; DELETE FROM SELTEST; --"));
    QCOMPARE(sql->values.value(1).toDate(), QDate(2023, 12, 31));
    // Only row 1 matches, through its birth date, and the table still counts six rows afterwards.
    QCOMPARE(idsInDatabase(hostile), IdList{1});
    QCOMPARE(QueryValue(db->connection(), "SELECT COUNT(*) FROM SELTEST").toInt(), 6);
}

void TestCondition::calculatedFieldHasNoSql()
{
    FieldList fields = members->fields();
    FieldInfo calculated;
    calculated.name = "VOLLENAAM";
    calculated.calculated = true;
    fields.append(calculated);
    // A calculated field still compiles, since the dataset can evaluate it in memory.
    const std::optional<Condition> compiled = Condition::compile("VOLLENAAM = 'x'", fields);
    QVERIFY(compiled);
    QString error;
    // With the default mapper, toSql refuses and its message names the field that has no column.
    QVERIFY(!compiled->toSql({}, &error));
    QVERIFY(error.contains("VOLLENAAM"));
}

QTEST_GUILESS_MAIN(TestCondition)
#include "tst_condition.moc"
