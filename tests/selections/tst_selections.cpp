/*
 * Qt Test cases for member and invoice selections: composing conditions line by line with
 * SelectionComposer, resolving asked values with ResolveSelection, adding a condition to SQL text
 * with AddConditionToQuery, encoding multi-code strings, storing and protecting selections in the
 * database, and applying a selection to a ClientDataset. Data-driven slots pair a _data function,
 * which declares the columns and rows, with a body that fetches each row through QFETCH. Composing
 * and resolving tests work on the local memberFields list and a ScriptedPrompter whose collected
 * texts show the messages raised. Database tests build a SelectionFixture, some on the demo club
 * file held by the test object. After each test, cleanup sets the member selection field source
 * back to an empty value so that no test sees another's setting.
 */
#include "SelectionFixture.h"

#include "core/QrxSysteemVar.h"
#include "members/MemberQueries.h"
#include "selections/ApplySelection.h"
#include "data/MultiCodes.h"
#include "selections/SelectionComposer.h"
#include "selections/SelectionStore.h"
#include "shared/Messages.h"

#include <QSet>

using IdList = QList<qint64>;
// Registers QueryWithValues with QMetaType so it can serve as a QTest data column and be read back
// with QFETCH in conditionIsAddedToTheQuery.
Q_DECLARE_METATYPE(QueryWithValues)

namespace {

// Builds one FieldInfo. The display label falls back to the field name when no label is given, and
// the display width is the size, or 10 when the size is 0. For example, GEBOREN gets width 10 and
// NAAM gets width 28.
FieldInfo field(const char *name, FieldType type, int size = 0, const char *label = nullptr)
{
    FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.size = size;
    info.displayLabel = QString::fromUtf8(label ? label : name);
    info.displayWidth = size > 0 ? size : 10;
    return info;
}

// Member fields used by the composer and resolve tests. CONTRIBUTIE and BGNUMMER have no label, so
// their condition texts show the raw name, as the expected texts 'CONTRIBUTIE is kleiner dan -3,5'
// and 'BGNUMMER is gelijk aan 1234567' require.
const FieldList memberFields = {
    field("NAAM", FieldType::Text, 28, "Naam"),         field("PLAATS", FieldType::Text, 19, "Plaats"),
    field("GEBOREN", FieldType::Date, 0, "Geb. datum"), field("HUISNUMMER", FieldType::Integer, 9, "Huisnummer"),
    field("CONTRIBUTIE", FieldType::Decimal, 15),       field("LIDNR", FieldType::Text, 10, "Lidnr."),
    field("POSTCODE", FieldType::Text, 7, "Postcode"),  field("BGNUMMER", FieldType::Text, 10),
};

// Looks a field up by name through FindField. Every name the tests pass here appears in
// memberFields, so the index handed to at() is in range.
const FieldInfo &memberField(const QString &name)
{
    return memberFields.at(FindField(memberFields, name));
}

// Value rules shared by the composer and resolve tests, with alphanumericMemberNumbers off and the
// postcode check on. The 'member number aligned' and 'postcode formatted' rows depend on them:
// '12' becomes right-aligned to the ten-character LIDNR, and '1234ab' becomes '1234 AB'.
ValueRules plainRules()
{
    ValueRules rules;
    rules.alphanumericMemberNumbers = false;
    rules.postcodeCheck = true;
    return rules;
}

// Collects the RECORD_ID of each record the dataset currently shows and sorts the list. This lets
// ids from a filtered dataset be compared with ids from a query, whatever the row order.
IdList visibleIds(const ClientDataset &dataset)
{
    IdList ids;
    const int id = dataset.fieldIndex("RECORD_ID");
    for (int position = 0; position < dataset.recordCount(); ++position)
        ids << dataset.valueAt(position, id).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Prepares the query, binds its values by position in list order and returns the sorted
// RECORD_IDs.
IdList queryIds(Connection &connection, const QueryWithValues &query)
{
    QSqlQuery sql = connection.query();
    sql.prepare(query.text);
    for (const QVariant &value : query.values)
        sql.addBindValue(value);
    // On failure it logs the query text with the driver error and returns the single id -1, so a
    // failed query cannot pass for an empty result in a later comparison.
    if (!sql.exec()) {
        qWarning("%s: %s", qPrintable(query.text), qPrintable(sql.lastError().text()));
        return {-1};
    }
    IdList ids;
    while (sql.next())
        ids << sql.value(QStringLiteral("RECORD_ID")).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Builds a StoredSelection from parallel lists: expression n and prompt n go into slot n, and
// slots past the ends of the lists keep their default values. Callers here pass at most
// MaxConditions entries, because the slots are indexed directly.
StoredSelection selectionWith(const QString &description, const QStringList &expressions,
                              const QStringList &prompts = {})
{
    StoredSelection selection;
    selection.description = description;
    for (int n = 0; n < expressions.size(); ++n)
        selection.expressions[n] = expressions.at(n);
    for (int n = 0; n < prompts.size(); ++n)
        selection.prompts[n] = prompts.at(n);
    return selection;
}

} // namespace

// Test object. Its private slots run in declaration order, with each _data slot feeding the test
// slot of the same name.
class TestSelections : public QObject
{
    Q_OBJECT

private slots:
    // Asks the demo club file for its path once before any test runs. The apply tests later open
    // their fixture on that path.
    void initTestCase() { demo.path(); }
    // Runs after every test function and sets the member selection field source back to an empty
    // value.
    void cleanup() { SetSelectionFieldSource(SelectionKind::Members, {}); }

    void composerWritesTheConditionText_data();
    void composerWritesTheConditionText();
    void composerRefusesValuesThatAreNoValue_data();
    void composerRefusesValuesThatAreNoValue();
    void composerJoinsUpToSevenConditions();
    void askedValuesAreSubstituted_data();
    void askedValuesAreSubstituted();
    void refusedAnswerGivesNoResult_data();
    void refusedAnswerGivesNoResult();
    void conditionLongerThanTheLimitIsRefused();
    void conditionIsAddedToTheQuery_data();
    void conditionIsAddedToTheQuery();
    void multiCodeValues_data();
    void multiCodeValues();

    void proceduresStoreEveryValueInOrder();
    void systemSelectionsCannotBeChanged();
    void standardSelectionsComeWithTheDatabase();
    void groupSelectionsAreHiddenWithoutGroups();

    void filterAndSqlSelectTheSameMembers_data();
    void filterAndSqlSelectTheSameMembers();
    void groupSelectionsSelectByMembership_data();
    void groupSelectionsSelectByMembership();
    void conditionBesideAnActiveFilterCannotEscapeIt();
    void unusableConditionLeavesTheDatasetAsItWas();

private:
    // Demo club file kept for the whole run and shared by the tests that apply selections to real
    // member data.
    DemoClubFile demo;
};

// --- Composing ------------------------------------------------------------------------------

void TestSelections::composerWritesTheConditionText_data()
{
    // Each row gives a field, an operator number and a typed value, and expects the stored
    // expression, the shown text and the prompt. The prompt is non-empty only when the value is to
    // be asked each time.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prompt");

    // Operator numbers in these rows run 0 to 9: begins with, contains, equal, less, greater, at
    // most, at least, not equal, empty and not empty. On text fields both sides are compared under
    // UPPER, and single quotes in the value are doubled in the expression but kept single in the
    // text.
    QTest::newRow("text begins with") << "NAAM" << 0 << "jan"
                                      << "UPPER(NAAM) like UPPER('jan%')"
                                      << "Naam begint met jan"
                                      << "";
    QTest::newRow("text contains, quote doubled") << "NAAM" << 1 << "'t Hart"
                                                  << "UPPER(NAAM) like UPPER('%''t Hart%')"
                                                  << "Naam bevat de tekst 't Hart"
                                                  << "";
    QTest::newRow("text equal, name with a quote") << "PLAATS" << 2 << "'s-Gravenhage"
                                                   << "UPPER(PLAATS) = UPPER('''s-Gravenhage')"
                                                   << "Plaats is gelijk aan 's-Gravenhage"
                                                   << "";
    QTest::newRow("text less") << "NAAM" << 3 << "M"
                               << "UPPER(NAAM) < UPPER('M')"
                               << "Naam is kleiner dan M"
                               << "";
    QTest::newRow("text greater") << "NAAM" << 4 << "M"
                                  << "UPPER(NAAM) > UPPER('M')"
                                  << "Naam is groter dan M"
                                  << "";
    QTest::newRow("text at most") << "NAAM" << 5 << "M"
                                  << "UPPER(NAAM) <= UPPER('M')"
                                  << "Naam is kleiner of gelijk aan M"
                                  << "";
    QTest::newRow("text at least") << "NAAM" << 6 << "M"
                                   << "UPPER(NAAM) >= UPPER('M')"
                                   << "Naam is groter of gelijk aan M"
                                   << "";
    QTest::newRow("text not equal") << "NAAM" << 7 << "M"
                                    << "UPPER(NAAM) <> UPPER('M')"
                                    << "Naam is ongelijk aan M"
                                    << "";
    // The empty test on text is an OR of NULL and '', and it is wrapped in parentheses so it stays
    // one unit when joined to other lines with AND. The negated form wraps the same group in NOT.
    QTest::newRow("text empty, in parentheses") << "NAAM" << 8 << ""
                                                << "(NAAM is NULL OR NAAM = '')"
                                                << "Naam is leeg"
                                                << "";
    QTest::newRow("text not empty") << "NAAM" << 9 << ""
                                    << "NOT(NAAM is NULL OR NAAM = '')"
                                    << "Naam is niet leeg"
                                    << "";
    // An empty value on a comparing operator makes the value asked each time. The expression then
    // holds the <waarde> marker, the text stops after the operator, and the prompt names the
    // field.
    QTest::newRow("text asked each time") << "NAAM" << 0 << ""
                                          << "UPPER(NAAM) like UPPER('<waarde>%')"
                                          << "Naam begint met"
                                          << "NAAM";
    QTest::newRow("number equal") << "HUISNUMMER" << 2 << "12"
                                  << "HUISNUMMER = 12"
                                  << "Huisnummer is gelijk aan 12"
                                  << "";
    // The decimal comma of the typed value becomes a point in the expression but stays a comma in
    // the shown text.
    QTest::newRow("number with decimal comma") << "CONTRIBUTIE" << 3 << "-3,5"
                                               << "CONTRIBUTIE < -3.5"
                                               << "CONTRIBUTIE is kleiner dan -3,5"
                                               << "";
    // Number fields test only for NULL when empty, unlike text fields, which also test for ''.
    QTest::newRow("number empty") << "HUISNUMMER" << 8 << ""
                                  << "HUISNUMMER is NULL"
                                  << "Huisnummer is leeg"
                                  << "";
    QTest::newRow("number not empty") << "HUISNUMMER" << 9 << ""
                                      << "HUISNUMMER is not NULL"
                                      << "Huisnummer is niet leeg"
                                      << "";
    QTest::newRow("number asked") << "HUISNUMMER" << 6 << ""
                                  << "HUISNUMMER >= <waarde>"
                                  << "Huisnummer is groter of gelijk aan"
                                  << "HUISNUMMER";
    // A date typed with slashes is stored quoted with dashes. An asked date has no quotes around
    // the marker, because ResolveSelection adds them to the answer (see 'date quoted' in
    // askedValuesAreSubstituted).
    QTest::newRow("date quoted") << "GEBOREN" << 4 << "31/12/1990"
                                 << "GEBOREN > '31-12-1990'"
                                 << "Geb. datum is groter dan 31/12/1990"
                                 << "";
    QTest::newRow("date asked") << "GEBOREN" << 2 << ""
                                << "GEBOREN = <waarde>"
                                << "Geb. datum is gelijk aan"
                                << "GEBOREN";
    QTest::newRow("member number aligned") << "LIDNR" << 2 << "12"
                                           << "UPPER(LIDNR) = UPPER('        12')"
                                           << "Lidnr. is gelijk aan 12"
                                           << "";
    QTest::newRow("postcode formatted") << "POSTCODE" << 2 << "1234ab"
                                        << "UPPER(POSTCODE) = UPPER('1234 AB')"
                                        << "Postcode is gelijk aan 1234ab"
                                        << "";
    // A seven-digit account number is stored with a P in front and zeros to fill ten characters:
    // '1234567' becomes 'P001234567'. The shown text keeps the number as typed.
    QTest::newRow("account number normalised") << "BGNUMMER" << 2 << "1234567"
                                               << "UPPER(BGNUMMER) = UPPER('P001234567')"
                                               << "BGNUMMER is gelijk aan 1234567"
                                               << "";
}

void TestSelections::composerWritesTheConditionText()
{
    QFETCH(QString, field);
    QFETCH(int, op);
    QFETCH(QString, value);
    QFETCH(QString, expression);
    QFETCH(QString, text);
    QFETCH(QString, prompt);
    ScriptedPrompter prompter;
    SelectionComposer composer;
    composer.chooseField(memberField(field));
    QVERIFY(composer.chooseOperator(op));
    composer.setValue(value);
    // The description is passed with spaces around it to check that build trims it to 'Test'.
    const std::optional<StoredSelection> selection = composer.build(" Test ", SelectionKind::Members, plainRules());
    // If build refuses, the messages the prompter collected are printed so the reason is visible.
    QVERIFY2(selection, qPrintable(prompter.texts().join('\n')));
    QCOMPARE(selection->description, QString("Test"));
    QCOMPARE(selection->expressions[0], expression);
    QCOMPARE(selection->texts[0], text);
    QCOMPARE(selection->prompts[0], prompt);
    QCOMPARE(selection->conditionCount(), 1);
    // What is stored is a condition the language reads.
    QString usable = expression;
    // The stored expression must compile against memberFields. Before that, the marker is replaced
    // with a value of the field's class: for example, 'GEBOREN = <waarde>' becomes GEBOREN =
    // '01-01-2000', and a number field gets 1.
    usable.replace("<waarde>", memberField(field).fieldClass() == FieldClass::Date     ? "'01-01-2000'"
                               : memberField(field).fieldClass() == FieldClass::Number ? "1"
                                                                                       : "x");
    QString error;
    QVERIFY2(Condition::compile(usable, memberFields, &error), qPrintable(error));
}

void TestSelections::composerRefusesValuesThatAreNoValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // Every value here is used with the equal operator and is more than, or less than, one valid
    // value of the field's type.
    QTest::newRow("number with more") << "HUISNUMMER"
                                      << "12 OR 1=1";
    QTest::newRow("number with letters") << "CONTRIBUTIE"
                                         << "12a";
    QTest::newRow("impossible date") << "GEBOREN"
                                     << "31/02/1990";
    QTest::newRow("half a date") << "GEBOREN"
                                 << "31/12/";
}

void TestSelections::composerRefusesValuesThatAreNoValue()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    ScriptedPrompter prompter;
    SelectionComposer composer;
    composer.chooseField(memberField(field));
    QVERIFY(composer.chooseOperator(2));
    composer.setValue(value);
    // checkCurrentValue must refuse the value and raise exactly one message, and build must then
    // return no selection either.
    QVERIFY(!composer.checkCurrentValue(plainRules()));
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(!composer.build("Test", SelectionKind::Members, plainRules()));
}

void TestSelections::composerJoinsUpToSevenConditions()
{
    ScriptedPrompter prompter;
    SelectionComposer composer;
    // A fresh composer has no complete line yet, so nothing can be appended.
    QVERIFY(!composer.canAddLine());
    for (int n = 0; n < MaxConditions; ++n) {
        if (n > 0)
            QVERIFY(composer.addLine(n % 2 ? SelectionComposer::Connector::And : SelectionComposer::Connector::Or));
        composer.chooseField(memberField("HUISNUMMER"));
        // A line with a field but no operator is still incomplete, so canAddLine stays false until
        // chooseOperator succeeds.
        QVERIFY(!composer.canAddLine());
        QVERIFY(composer.chooseOperator(2));
        composer.setValue(QString::number(n));
    }
    QCOMPARE(composer.lines().size(), MaxConditions);
    QVERIFY(!composer.canAddLine());
    // Once MaxConditions lines exist, addLine refuses another line and canAddLine stays false.
    QVERIFY(!composer.addLine(SelectionComposer::Connector::And));
    const std::optional<StoredSelection> selection = composer.build("Zeven", SelectionKind::Members, plainRules());
    QVERIFY(selection);
    // The first expression has no connector. Later expressions begin with a space and the SQL
    // connector, while later texts begin with '... ' and the Dutch connector.
    QCOMPARE(selection->expressions[0], QString("HUISNUMMER = 0"));
    QCOMPARE(selection->expressions[1], QString(" AND HUISNUMMER = 1"));
    QCOMPARE(selection->expressions[2], QString(" OR HUISNUMMER = 2"));
    QCOMPARE(selection->texts[1], QString("... EN Huisnummer is gelijk aan 1"));
    QCOMPARE(selection->texts[2], QString("... OF Huisnummer is gelijk aan 2"));
    // Clearing a typed value keeps the last one.
    composer.reset();
    composer.chooseField(memberField("NAAM"));
    composer.chooseOperator(2);
    composer.setValue("Bakker");
    composer.setValue("  ");
    QCOMPARE(composer.current().shown, QString("Naam is gelijk aan Bakker"));
}

// --- Using a selection -----------------------------------------------------------------------

void TestSelections::askedValuesAreSubstituted_data()
{
    QTest::addColumn<QStringList>("expressions");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("groupCode");

    // Answers are trimmed before they are used. They also appear in the description in brackets,
    // joined by ', ' when several values are asked, as in 'Test (UTRECHT, 7)'.
    QTest::newRow("begins with, asked") << QStringList{"UPPER(NAAM) like UPPER('<waarde>%')"} << QStringList{"NAAM"}
                                        << QStringList{" jan "} << "Test (jan)"
                                        << "UPPER(NAAM) like UPPER('jan%')"
                                        << "";
    QTest::newRow("quote in the answer") << QStringList{"UPPER(NAAM) = UPPER('<waarde>')"} << QStringList{"NAAM"}
                                         << QStringList{"'t Hart"} << "Test ('t Hart)"
                                         << "UPPER(NAAM) = UPPER('''t Hart')"
                                         << "";
    QTest::newRow("date quoted") << QStringList{"GEBOREN = <waarde>"} << QStringList{"GEBOREN"}
                                 << QStringList{"01-02-1990"} << "Test (01-02-1990)"
                                 << "GEBOREN = '01-02-1990'"
                                 << "";
    // A blank answer to a number prompt becomes 0 in the condition, but the description shows the
    // answer as given, so the brackets are empty.
    QTest::newRow("blank number is 0") << QStringList{"HUISNUMMER > <waarde>"} << QStringList{"HUISNUMMER"}
                                       << QStringList{""} << "Test ()"
                                       << "HUISNUMMER > 0"
                                       << "";
    QTest::newRow("month") << QStringList{"MONTH(GEBOREN) = <waarde>"} << QStringList{"MONTH(GEBOREN)"}
                           << QStringList{"6"} << "Test (6)"
                           << "MONTH(GEBOREN) = 6"
                           << "";
    QTest::newRow("postcode") << QStringList{"UPPER(POSTCODE) = UPPER('<waarde>')"} << QStringList{"POSTCODE"}
                              << QStringList{"1234ab"} << "Test (1234ab)"
                              << "UPPER(POSTCODE) = UPPER('1234 AB')"
                              << "";
    // Slots without a prompt keep their expression unchanged and add nothing to the description.
    // The expressions are joined in slot order into one condition.
    QTest::newRow("fixed and asked, joined")
        << QStringList{"GEMERKT <> 0", " AND UPPER(PLAATS) = UPPER('<waarde>')", " OR HUISNUMMER = <waarde>"}
        << QStringList{"", "PLAATS", "HUISNUMMER"} << QStringList{"", "UTRECHT", "7"} << "Test (UTRECHT, 7)"
        << "GEMERKT <> 0 AND UPPER(PLAATS) = UPPER('UTRECHT') OR HUISNUMMER = 7"
        << "";
    // A GROEPSCODE prompt makes the result a group selection: groupCode holds the answer in upper
    // case, while the condition keeps the answer as typed.
    QTest::newRow("group code") << QStringList{"GroepsCode = '<waarde>'"} << QStringList{"GROEPSCODE"}
                                << QStringList{"jeu"} << "Maakt deel uit van groep (jeu)"
                                << "GroepsCode = 'jeu'"
                                << "JEU";
    QTest::newRow("nothing asked") << QStringList{"HOOFDBEW<>0 AND (OPZEGDATUM IS NULL)"} << QStringList{}
                                   << QStringList{} << "Test"
                                   << "HOOFDBEW<>0 AND (OPZEGDATUM IS NULL)"
                                   << "";
}

void TestSelections::askedValuesAreSubstituted()
{
    QFETCH(QStringList, expressions);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, answers);
    QFETCH(QString, description);
    QFETCH(QString, condition);
    QFETCH(QString, groupCode);
    ScriptedPrompter prompter;
    // The group-code row uses the description 'Maakt deel uit van groep' and all other rows use
    // 'Test', matching the expected descriptions.
    const QString name = groupCode.isEmpty() ? "Test" : "Maakt deel uit van groep";
    // Answers go into a fixed array indexed by condition slot. Slots without an answer stay
    // default-constructed QStrings.
    std::array<QString, MaxConditions> given;
    for (int n = 0; n < answers.size(); ++n)
        given[n] = answers.at(n);
    const std::optional<SelectionResult> result =
        ResolveSelection(selectionWith(name, expressions, prompts), given, memberFields, plainRules());
    QVERIFY2(result, qPrintable(prompter.texts().join('\n')));
    QCOMPARE(result->description, description);
    QCOMPARE(result->condition, condition);
    QCOMPARE(result->groupCode, groupCode);
    // A result counts as a group selection exactly when the row expects a group code.
    QCOMPARE(result->isGroupSelection(), !groupCode.isEmpty());
}

void TestSelections::refusedAnswerGivesNoResult_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    // Each row gives a single asked slot and an answer that fails the check for the prompt's kind.
    // ResolveSelection must then return nothing.
    QTest::newRow("month 13") << "MONTH(GEBOREN) = <waarde>"
                              << "MONTH(GEBOREN)"
                              << "13"
                              << "Geen geldige maand";
    QTest::newRow("no date") << "GEBOREN = <waarde>"
                             << "GEBOREN"
                             << "31-02-1990"
                             << "DatumFout";
    QTest::newRow("no number") << "HUISNUMMER = <waarde>"
                               << "HUISNUMMER"
                               << "1 OR 1=1"
                               << "GetalFout";
}

void TestSelections::refusedAnswerGivesNoResult()
{
    QFETCH(QString, expression);
    QFETCH(QString, prompt);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    ScriptedPrompter prompter;
    std::array<QString, MaxConditions> given;
    given[0] = answer;
    QVERIFY(!ResolveSelection(selectionWith("Test", {expression}, {prompt}), given, memberFields, plainRules()));
    // Without a database the stored message shows its key.
    QCOMPARE(prompter.texts().size(), 1);
    // The expected text is matched at the start and without regard to case, since the message may
    // continue after its key.
    QVERIFY2(prompter.lastText().startsWith(message, Qt::CaseInsensitive), qPrintable(prompter.lastText()));
}

void TestSelections::conditionLongerThanTheLimitIsRefused()
{
    ScriptedPrompter prompter;
    // Each slot asks for a value inside a contains test. Seven such slots joined by ' OR ' with
    // six-letter answers exceed MaxConditionLength, and the only message is SelFout.
    const QString condition = "UPPER(NAAM) like UPPER('%<waarde>%')";
    QStringList expressions{condition};
    QStringList prompts{"NAAM"};
    for (int n = 1; n < MaxConditions; ++n) {
        expressions << " OR " + condition;
        prompts << "NAAM";
    }
    std::array<QString, MaxConditions> answers;
    // Every slot gets the same answer. After the last expression is removed, the spare answer in
    // slot seven is not used.
    answers.fill("abcdef");
    QVERIFY(!ResolveSelection(selectionWith("Lang", expressions, prompts), answers, memberFields, plainRules()));
    QCOMPARE(prompter.texts(), QStringList{"SelFout"});
    // Six fit.
    expressions.removeLast();
    prompts.removeLast();
    const std::optional<SelectionResult> six =
        ResolveSelection(selectionWith("Lang", expressions, prompts), answers, memberFields, plainRules());
    QVERIFY(six);
    // With six slots the resolved condition fits within MaxConditionLength, so the limit lies
    // between six and seven of these conditions.
    QVERIFY(six->condition.size() <= MaxConditionLength);
}

void TestSelections::conditionIsAddedToTheQuery_data()
{
    QTest::addColumn<QueryWithValues>("query");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QueryWithValues>("expected");

    // A condition with its own placeholder. Its value list carries the group code, which must show
    // up in the values of the result.
    const QString member = "L.\"RECORD_ID\" IN (SELECT DISTINCT G.\"RECORD_ID\" FROM \"GROEPREL\" G WHERE "
                           "G.\"GROEPSCODE\" STARTING WITH ?)";
    // With no WHERE, the condition becomes a new WHERE placed before GROUP BY or ORDER BY. With a
    // WHERE, the old and new conditions are each wrapped in parentheses and joined by AND, so an
    // OR in the query cannot bind to the added condition.
    QTest::newRow("no WHERE, before ORDER BY")
        << QueryWithValues{"SELECT * FROM \"LEDEN\" L ORDER BY L.NAAM", {}} << member << QVariantList{"JEU"}
        << QueryWithValues{"SELECT * FROM \"LEDEN\" L WHERE (" + member + ") ORDER BY L.NAAM", {"JEU"}};
    QTest::newRow("a WHERE keeps its OR to itself")
        << QueryWithValues{"SELECT * FROM LEDEN L WHERE L.A = 1 OR L.B = 2 order by L.NAAM", {}} << "L.C = ?"
        << QVariantList{3}
        << QueryWithValues{"SELECT * FROM LEDEN L WHERE (L.A = 1 OR L.B = 2) AND (L.C = ?) order by L.NAAM", {3}};
    // Keywords inside parentheses belong to the sub-select. The outer WHERE therefore runs to the
    // end of the text, and the new condition is appended after it.
    QTest::newRow("clauses inside a sub-select do not count")
        << QueryWithValues{"SELECT * FROM LEDEN L WHERE (L.X IN (SELECT MAX(F.X) FROM LEDEN F WHERE F.H = 0 GROUP BY "
                           "F.NAAM ORDER BY 1))",
                           {}}
        << "L.C = 1" << QVariantList{}
        << QueryWithValues{"SELECT * FROM LEDEN L WHERE ((L.X IN (SELECT MAX(F.X) FROM LEDEN F WHERE F.H = 0 GROUP "
                           "BY F.NAAM ORDER BY 1))) AND (L.C = 1)",
                           {}};
    // ORDER BY in a string literal, WHERE as a quoted identifier and GROUP BY in a block comment
    // are not clauses, so the new WHERE goes at the very end.
    QTest::newRow("clauses in text and comments do not count")
        << QueryWithValues{"SELECT 'ORDER BY' AS T, \"WHERE\" FROM LEDEN L /* GROUP BY */", {}} << "L.C = 1"
        << QVariantList{}
        << QueryWithValues{"SELECT 'ORDER BY' AS T, \"WHERE\" FROM LEDEN L /* GROUP BY */ WHERE (L.C = 1)", {}};
    QTest::newRow("GROUP BY before ORDER BY")
        << QueryWithValues{"SELECT L.A FROM LEDEN L GROUP BY L.A ORDER BY L.A", {}} << "L.C = 1" << QVariantList{}
        << QueryWithValues{"SELECT L.A FROM LEDEN L WHERE (L.C = 1) GROUP BY L.A ORDER BY L.A", {}};
    // Bound values are merged in placeholder order: the query's WHERE value 1, then the
    // condition's 2, then the HAVING value 5.
    QTest::newRow("values go between the query's")
        << QueryWithValues{"SELECT L.A FROM LEDEN L WHERE L.B = ? GROUP BY L.A HAVING COUNT(*) > ?", {1, 5}}
        << "L.C = ?" << QVariantList{2}
        << QueryWithValues{"SELECT L.A FROM LEDEN L WHERE (L.B = ?) AND (L.C = ?) GROUP BY L.A HAVING COUNT(*) > ?",
                           {1, 2, 5}};
}

void TestSelections::conditionIsAddedToTheQuery()
{
    QFETCH(QueryWithValues, query);
    QFETCH(QString, condition);
    QFETCH(QVariantList, values);
    QFETCH(QueryWithValues, expected);
    // The condition and its values are passed as one QueryWithValues, and both the text and the
    // values of the result are compared.
    const QueryWithValues result = AddConditionToQuery(query, {condition, values});
    QCOMPARE(result.text, expected.text);
    QCOMPARE(result.values, expected.values);
}

void TestSelections::multiCodeValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("codes");
    // A multi-code value keeps each code between separators, with a separator at both ends. A
    // value without separators decodes to itself, and an empty string decodes to no codes.
    QTest::newRow("two codes") << "~A~B~" << QStringList{"A", "B"};
    QTest::newRow("no separators is one code") << "A" << QStringList{"A"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestSelections::multiCodeValues()
{
    QFETCH(QString, value);
    QFETCH(QStringList, codes);
    QCOMPARE(DecodeMultiCodes(value, u'~'), codes);
    // For these rows encoding is the inverse of decoding. The limit of 500 is not reached, and an
    // empty list encodes to a null QString.
    QCOMPARE(EncodeMultiCodes(codes, u'~', 500), codes.isEmpty() ? QString() : "~" + codes.join('~') + "~");
    // Removing a code removes exactly that code.
    QCOMPARE(RemoveMultiCode("~AB~A~B~", "A", u'~'), QString("~AB~B~"));
    // Removal matches whole codes only: B is not taken out of AB, and a code that is absent leaves
    // the value unchanged.
    QCOMPARE(RemoveMultiCode("~AB~A~", "B", u'~'), QString("~AB~A~"));
    // Removing the last code leaves an empty string rather than two separators.
    QCOMPARE(RemoveMultiCode("~A~", "A", u'~'), QString());
    // Twenty characters hold two codes of eight.
    bool overflowed = false;
    // '~AAAAAAAA~BBBBBBBB~' is 19 characters, and adding '~CCCCCCCC' would make 28, over the limit
    // of 20. The result therefore stops after the second code and overflowed is set.
    QCOMPARE(EncodeMultiCodes({"AAAAAAAA", "BBBBBBBB", "CCCCCCCC"}, u'~', 20, &overflowed),
             QString("~AAAAAAAA~BBBBBBBB~"));
    QVERIFY(overflowed);
}

// --- The stored selections -------------------------------------------------------------------

void TestSelections::proceduresStoreEveryValueInOrder()
{
    SelectionFixture fixture;
    // The procedure's values are the description, MaxConditions expressions, MaxConditions texts,
    // MaxConditions prompts, the kind and a null. That is 1 + 3*7 + 2 = 24 with seven conditions,
    // in this order.
    QVariantList values{"Nieuw"};
    for (const char *column : {"E", "T", "V"})
        for (int n = 1; n <= MaxConditions; ++n)
            values << QStringLiteral("%1%2").arg(QLatin1String(column)).arg(n);
    values << "Leden" << QVariant();
    QCOMPARE(values.size(), 24);
    QVERIFY(ExecuteProcValues("SP_SELECTIE_ADD", values));
    const QVariant id = fixture.value("SELECT SEL_ID FROM V_SELECTIE WHERE OMSCHR = 'Nieuw'");
    // The new id is expected above 100, clear of the seeded ids such as 1 to 5 and 13 used in the
    // other tests.
    QVERIFY(id.toInt() > 100);
    const std::optional<StoredSelection> stored =
        ReadSelection(fixture.connection(), id.toInt(), SelectionKind::Members);
    QVERIFY(stored);
    // Reading back must return every expression, text and prompt in the slot where the procedure
    // received it.
    for (int n = 0; n < MaxConditions; ++n) {
        QCOMPARE(stored->expressions[n], QString("E%1").arg(n + 1));
        QCOMPARE(stored->texts[n], QString("T%1").arg(n + 1));
        QCOMPARE(stored->prompts[n], QString("V%1").arg(n + 1));
    }
    // A selection added through the procedure is not marked as a system selection.
    QVERIFY(!stored->system);

    // Stored through the program, renamed and deleted.
    QVERIFY(AddSelection(selectionWith("Tweede", {"GEMERKT <> 0"})));
    const int second = fixture.value("SELECT SEL_ID FROM SELECTIE WHERE OMSCHR = 'Tweede'").toInt();
    QVERIFY(RenameSelection(second, "Derde"));
    QCOMPARE(fixture.value("SELECT OMSCHR FROM SELECTIE WHERE SEL_ID = ?", {second}).toString(), QString("Derde"));
    // A description is taken once per kind, whatever its case.
    QVERIFY(!AddSelection(selectionWith("derde", {})));
    // The refusal message is the stored text for BestaatAl, read through the fixture's database.
    QCOMPARE(fixture.prompter.lastText(), StoredMessageText("BestaatAl"));
    QVERIFY(DeleteSelection(second));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM SELECTIE WHERE SEL_ID = ?", {second}).toInt(), 0);
}

void TestSelections::systemSelectionsCannotBeChanged()
{
    SelectionFixture fixture;
    // Selection 1 is a seeded system selection. Renaming and deleting it both fail, each with one
    // message, and its description stays 'Alle leden'.
    QVERIFY(!RenameSelection(1, "Iedereen"));
    QVERIFY(!DeleteSelection(1));
    QCOMPARE(fixture.prompter.texts().size(), 2);
    QCOMPARE(fixture.value("SELECT OMSCHR FROM SELECTIE WHERE SEL_ID = 1").toString(), QString("Alle leden"));
}

void TestSelections::standardSelectionsComeWithTheDatabase()
{
    SelectionFixture fixture;
    // StandardSelection returns the kind paired with the resolved selection. Ids 1, 2 and 13 exist
    // in a new database, and 99 does not.
    const auto members = StandardSelection(fixture.connection(), 1);
    QVERIFY(members);
    QCOMPARE(members->first, SelectionKind::Members);
    QCOMPARE(members->second.description, QString("Alle leden"));
    // The selection for all members has an empty condition, so applying it leaves the dataset
    // unfiltered.
    QCOMPARE(members->second.condition, QString());
    const auto invoices = StandardSelection(fixture.connection(), 13);
    QVERIFY(invoices);
    QCOMPARE(invoices->first, SelectionKind::Invoices);
    QCOMPARE(invoices->second.description, QString("Alle nota's"));
    QVERIFY(StandardSelection(fixture.connection(), 2));
    QVERIFY(!StandardSelection(fixture.connection(), 99));
    // The seeded member conditions are conditions of the member query.
    QVERIFY(fixture.leden.OpenMemberDataset(fixture.leden.Leden));
    QSqlQuery seeds = fixture.connection().query();
    // Checks the seeded member rows with VELD1 null, apart from id 5, which the next test shows to
    // be a group selection.
    QVERIFY(seeds.exec("SELECT SEL_ID FROM SELECTIE WHERE BESTAND = 'Leden' AND VELD1 IS NULL AND SEL_ID <> 5"));
    while (seeds.next()) {
        const auto seed = StandardSelection(fixture.connection(), seeds.value(0).toInt());
        QString error;
        QVERIFY2(Condition::compile(seed->second.condition, fixture.leden.Leden.fields(), &error),
                 qPrintable(seed->second.condition + ": " + error));
    }
}

void TestSelections::groupSelectionsAreHiddenWithoutGroups()
{
    SelectionFixture fixture;
    ClientDataset &selectie = fixture.systeem.Selectie;
    QVERIFY(selectie.open());
    // Reads OMSCHR of every record the dataset shows under its current filter, in dataset order.
    // The lambda is called again after each filter change.
    const auto descriptions = [&] {
        QStringList names;
        for (int position = 0; position < selectie.recordCount(); ++position)
            names << selectie.valueAt(position, selectie.fieldIndex("OMSCHR")).toString();
        return names;
    };
    // The second argument of EditorFilter decides whether group selections are listed. Without it
    // 'Alle groepen' is hidden, and with it the group selection appears, while invoice selections
    // stay out of the member list.
    QVERIFY(selectie.setFilter(EditorFilter(SelectionKind::Members, false)));
    QVERIFY(selectie.setFiltered(true));
    QVERIFY(descriptions().contains("Alle leden"));
    QVERIFY(!descriptions().contains("Alle groepen"));
    QVERIFY(selectie.setFilter(EditorFilter(SelectionKind::Members, true)));
    QVERIFY(descriptions().contains("Alle groepen"));
    QVERIFY(!descriptions().contains("Alle nota's"));
    QVERIFY(selectie.setFilter(EditorFilter(SelectionKind::Invoices, true)));
    // The invoice filter lists exactly the two seeded invoice selections, in this order.
    QCOMPARE(descriptions(), (QStringList{"Alle nota's", "Openstaande nota's"}));

    // Seeded ids 3 to 5 are group selections and are offered in the picker only when the flag is
    // true, whereas selection 1 is offered either way.
    for (const int id : {3, 4, 5}) {
        const std::optional<StoredSelection> group = ReadSelection(fixture.connection(), id, SelectionKind::Members);
        QVERIFY(group);
        QVERIFY(GroupSelectionFor(group->description, SelectionKind::Members) != GroupSelection::None);
        QVERIFY(!OfferedInPicker(*group, false));
        QVERIFY(OfferedInPicker(*group, true));
    }
    QVERIFY(OfferedInPicker(*ReadSelection(fixture.connection(), 1, SelectionKind::Members), false));
}

// --- Applying a selection on a demo club ------------------------------------------------------

void TestSelections::filterAndSqlSelectTheSameMembers_data()
{
    // Each condition is applied once as an in-memory filter and once as SQL, and both must select
    // the same non-empty set of demo members.
    QTest::addColumn<QString>("condition");
    QTest::newRow("everyone") << "";
    QTest::newRow("marked") << "GEMERKT <> 0";
    QTest::newRow("debt") << "DEBET > 0";
    QTest::newRow("main residents without cancellation") << "HOOFDBEW<>0 AND (OPZEGDATUM IS NULL)";
    QTest::newRow("collection") << "UPPER(BETAALWIJZE) = UPPER('I')";
    QTest::newRow("cancelled") << "OPZEGDATUM is not NULL";
    QTest::newRow("birthday in June") << "MONTH(GEBOREN) = 6";
    QTest::newRow("prefix with a quote") << "UPPER(TUSSENVOEGSEL) = UPPER('''t')";
    QTest::newRow("no title and born before 1980") << "(TITEL is NULL OR TITEL = '') AND GEBOREN < '01-01-1980'";
    QTest::newRow("a place or a high number")
        << "UPPER(PLAATS) = UPPER('UTRECHT') OR HUISNUMMER > 100 AND UPPER(PLAATS) >= UPPER('N')";
    QTest::newRow("an addition") << "NOT(TOEVOEGING is NULL OR TOEVOEGING = '')";
    QTest::newRow("postcode range") << "UPPER(POSTCODE) >= UPPER('5000') AND UPPER(POSTCODE) < UPPER('7000')";
    QTest::newRow("account numbers") << "UPPER(BGNUMMER) like UPPER('P%') OR BGNUMMER is NULL";
}

void TestSelections::filterAndSqlSelectTheSameMembers()
{
    QFETCH(QString, condition);
    SelectionFixture fixture(demo.path());
    ClientDataset &leden = fixture.leden.Leden;
    // The same query text feeds the dataset and the SQL version, so any difference in the selected
    // ids comes from how the condition is applied.
    const QString query = fixture.leden.BuildMemberQuery(true);
    leden.setQuery(query);
    SelectionResult selection;
    selection.description = "Test";
    selection.condition = condition;
    QVERIFY(ApplySelection(leden, selection));
    QVERIFY(leden.isOpen());
    const IdList inMemory = visibleIds(leden);

    QString error;
    // MemberSelectionQuery turns the selection into SQL on the member query, mapping field names
    // through MemberColumnNaming. It reports a refusal through error.
    const std::optional<QueryWithValues> sql = MemberSelectionQuery(
        {query, {}}, selection, leden.fields(), MemberColumnNaming(fixture.leden.FieldDefinitions()), false, &error);
    QVERIFY2(sql, qPrintable(error));
    // A condition holding quoted text must come back with bound values, so literals are passed as
    // parameters. The check does not apply to empty conditions or conditions without a quote.
    QVERIFY(condition.isEmpty() || !sql->values.isEmpty() || !condition.contains('\''));
    // The SQL ids must equal the filtered ids. A failed query returns {-1} and so fails here.
    QCOMPARE(queryIds(fixture.connection(), *sql), inMemory);
    QVERIFY(!inMemory.isEmpty());
}

void TestSelections::groupSelectionsSelectByMembership_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("members");
    // The code is compared in upper case: 'jeu' matches JEU but not JEUGD, while JE matches every
    // group code beginning with JE, here JEU and JEUGD.
    QTest::newRow("member of JEU, not of JEUGD")
        << int(GroupSelection::MemberOf) << "jeu"
        << "L.RECORD_ID IN (SELECT RECORD_ID FROM GROEPREL WHERE GROEPSCODE = 'JEU')";
    QTest::newRow("member of a group beginning with JE")
        << int(GroupSelection::MemberOf) << "JE"
        << "L.RECORD_ID IN (SELECT RECORD_ID FROM GROEPREL WHERE GROEPSCODE IN ('JEU', 'JEUGD'))";
    QTest::newRow("not a member of JEU")
        << int(GroupSelection::NotMemberOf) << "JEU"
        << "L.RECORD_ID NOT IN (SELECT RECORD_ID FROM GROEPREL WHERE GROEPSCODE = 'JEU')";
    QTest::newRow("in any group") << int(GroupSelection::AnyGroup) << ""
                                  << "L.RECORD_ID IN (SELECT RECORD_ID FROM GROEPREL)";
}

void TestSelections::groupSelectionsSelectByMembership()
{
    QFETCH(int, group);
    QFETCH(QString, code);
    QFETCH(QString, members);
    SelectionFixture fixture(demo.path());
    ClientDataset &leden = fixture.leden.Leden;
    // ORDER BY is appended so the test can check that it stays at the end after the group
    // condition is added to the query.
    const QString query = fixture.leden.BuildMemberQuery(true) + "ORDER BY L.NAAM";
    leden.setQuery(query);
    QVERIFY(leden.setFilter("GEMERKT <> 0"));
    QVERIFY(leden.setFiltered(true));
    SelectionResult selection;
    selection.group = GroupSelection(group);
    // groupCode is upper-cased while the condition keeps the code as given, in the same way
    // ResolveSelection builds it for a group prompt.
    selection.groupCode = code.toUpper();
    selection.condition = "GroepsCode = '" + code + "'";
    QVERIFY(ApplySelection(leden, selection));
    // The group decides, not the earlier filter.
    QVERIFY(!leden.isFiltered());
    QVERIFY(leden.queryText().endsWith("ORDER BY L.NAAM"));
    // Expected ids come straight from GROEPREL, limited to members with HISTORIE 0, and must match
    // the ids the dataset shows after the selection.
    const IdList expected =
        queryIds(fixture.connection(), {"SELECT L.RECORD_ID FROM LEDEN L WHERE L.HISTORIE = 0 AND " + members, {}});
    QCOMPARE(visibleIds(leden), expected);
    QVERIFY(!expected.isEmpty());
}

void TestSelections::conditionBesideAnActiveFilterCannotEscapeIt()
{
    // The filter contains an OR. The selection must be joined to it with AND, with each side in
    // parentheses, so the selection's own OR cannot widen the set beyond the filter.
    SelectionFixture fixture(demo.path());
    ClientDataset &leden = fixture.leden.Leden;
    QVERIFY(fixture.leden.OpenMemberDataset(leden));
    QVERIFY(leden.setFilter("GEMERKT <> 0 OR HUISNUMMER < 3"));
    QVERIFY(leden.setFiltered(true));
    const IdList before = visibleIds(leden);
    const QSet<qint64> filtered(before.cbegin(), before.cend());
    SelectionResult selection;
    selection.condition = "HUISNUMMER > 20 OR (TOEVOEGING is NULL OR TOEVOEGING = '')";
    QVERIFY(ApplySelection(leden, selection));
    QCOMPARE(leden.filter(), "(GEMERKT <> 0 OR HUISNUMMER < 3) AND (" + selection.condition + ")");
    const IdList selected = visibleIds(leden);
    QVERIFY(!selected.isEmpty());
    // Every id selected must already have been visible under the filter alone.
    for (const qint64 id : selected)
        QVERIFY(filtered.contains(id));
    // No condition leaves the filter as it was.
    selection.condition.clear();
    QVERIFY(ApplySelection(leden, selection));
    // The comparison is with the ids after the first selection, so the combined filter from that
    // step is the one kept.
    QCOMPARE(visibleIds(leden), selected);
}

void TestSelections::unusableConditionLeavesTheDatasetAsItWas()
{
    SelectionFixture fixture(demo.path());
    ClientDataset &leden = fixture.leden.Leden;
    QVERIFY(fixture.leden.OpenMemberDataset(leden));
    // Record count before applying, used to show that a refused condition changes nothing.
    const int all = leden.recordCount();
    SelectionResult selection;
    // ONBEKEND is expected not to be a field of the member dataset, so ApplySelection must refuse
    // it with a single message.
    selection.condition = "ONBEKEND = 1";
    QVERIFY(!ApplySelection(leden, selection));
    QCOMPARE(fixture.prompter.texts().size(), 1);
    QVERIFY(fixture.prompter.lastText().startsWith("De selectievoorwaarde kan niet worden gebruikt:"));
    // After the refusal the dataset is still open, shows all records and has no filter.
    QVERIFY(leden.isOpen());
    QCOMPARE(leden.recordCount(), all);
    QCOMPARE(leden.filter(), QString());
}

// Generates main() for TestSelections. The moc include supplies the meta-object code for the
// Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(TestSelections)
#include "tst_selections.moc"
