/*
 * Checks TDBEdit bound to one field of an in-memory ClientDataset: how showField formats a field
 * and how writeField reads typed text back into the row. EditFixture builds one row with a text,
 * date, integer, three-decimal and amount field, posts it and puts it back in Edit. Writes
 * therefore change a row with no pending changes, which isModified can detect. The tests check
 * that the shown text writes back unchanged and that typed text is stored per kind. Text that is
 * no value yields an error and leaves the row untouched. The range, amount and empty-text rules
 * agree between checkText and writeField.
 */
#include "TestDatabase.h"

#include "data/ClientDataset.h"
#include "data/ui/DBEdit.h"
#include "shared/Messages.h"
#include "shared/Money.h"

#include <QTest>

namespace {

// Text fields get size 20 and others 9; only a decimal with scale 2 is marked as an amount, so
// BEDRAG is one and BREUK (scale 3) is not.
FieldInfo makeField(const QString &name, FieldType type, int scale = 0)
{
    FieldInfo field;
    field.name = name;
    field.type = type;
    field.size = type == FieldType::Text ? 20 : 9;
    field.scale = scale;
    field.amount = type == FieldType::Decimal && scale == 2;
    field.displayLabel = name;
    return field;
}

// One row with a field of every kind, being edited.
struct EditFixture
{
    // Posting before edit leaves a row with no pending changes in Edit state, so writeField can
    // set values and isModified shows whether it did.
    EditFixture()
    {
        const FieldList fields{makeField("NAAM", FieldType::Text), makeField("GEBOREN", FieldType::Date),
                               makeField("NUMMER", FieldType::Integer), makeField("BREUK", FieldType::Decimal, 3),
                               makeField("BEDRAG", FieldType::Decimal, 2)};
        QVERIFY(rows.openEmpty(fields));
        QVERIFY(rows.insert());
        // The trailing blanks let the text case check that showField drops them.
        QVERIFY(rows.setValue("NAAM", "Jansen  "));
        QVERIFY(rows.setValue("GEBOREN", QDate(1990, 2, 1)));
        QVERIFY(rows.setValue("NUMMER", 12));
        QVERIFY(rows.setValue("BREUK", "1.5"));
        QVERIFY(rows.setValue("BEDRAG", QVariant::fromValue(Money::fromCents(123450))));
        QVERIFY(rows.post());
        QVERIFY(rows.edit());
    }

    TDBEdit *edit(EditKind kind, const char *field, int decimals = 0)
    {
        // Each edit is parented to window, which is destroyed before rows, so no edit outlives its
        // dataset.
        auto *edit = new TDBEdit(kind, &window);
        edit->setDataset(&rows);
        edit->setDataField(QString::fromLatin1(field));
        edit->setDecimals(decimals);
        return edit;
    }

    // Declared first, so it is built before rows and window and destroyed after them.
    TestDatabase db;
    ClientDataset rows;
    QWidget window;
};

} // namespace

class TestDBEdit : public QObject
{
    Q_OBJECT

private slots:
    void showsItsField_data();
    void showsItsField();
    void writesWhatIsTyped_data();
    void writesWhatIsTyped();
    void refusesWhatIsNoValue_data();
    void refusesWhatIsNoValue();
    void followsItsRule_data();
    void followsItsRule();
    void storesEmptyTextAsBlank();
};

void TestDBEdit::showsItsField_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text without trailing blanks") << int(EditKind::Text) << "NAAM" << 0 << "Jansen";
    QTest::newRow("date") << int(EditKind::Date) << "GEBOREN" << 0 << "01-02-1990";
    QTest::newRow("integer") << int(EditKind::Integer) << "NUMMER" << 0 << "12";
    // With three decimals, the stored 1.5 shows as 1,500 with a decimal comma.
    QTest::newRow("decimal with its decimals") << int(EditKind::Decimal) << "BREUK" << 3 << "1,500";
    // 123450 cents shows as 1.234,50 with a thousands point.
    QTest::newRow("amount") << int(EditKind::Amount) << "BEDRAG" << 0 << "1.234,50";
}

void TestDBEdit::showsItsField()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    EditFixture f;
    TDBEdit *edit = f.edit(EditKind(kind), field.toLatin1().constData(), decimals);
    edit->showField();
    QCOMPARE(edit->text(), shown);
    // What it shows, written back, changes nothing.
    QString error;
    // Writing the shown text back must give no error and leave the row unmodified.
    QVERIFY(edit->writeField(&error));
    QVERIFY(error.isEmpty());
    QVERIFY(!f.rows.isModified());
}

void TestDBEdit::writesWhatIsTyped_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("text") << int(EditKind::Text) << "NAAM"
                          << "de Vries" << QVariant("de Vries") << "de Vries";
    // Without setStoresEmptyText, empty text becomes NULL; storesEmptyTextAsBlank covers the other
    // case.
    QTest::newRow("empty text is NULL") << int(EditKind::Text) << "NAAM"
                                        << "" << QVariant() << "";
    // Single-digit day and month are accepted and read day first, so 3-4-2001 is 3 April, shown
    // padded as 03-04-2001.
    QTest::newRow("date") << int(EditKind::Date) << "GEBOREN"
                          << "3-4-2001" << QVariant(QDate(2001, 4, 3)) << "03-04-2001";
    QTest::newRow("empty date is NULL") << int(EditKind::Date) << "GEBOREN"
                                        << "" << QVariant() << "";
    QTest::newRow("integer") << int(EditKind::Integer) << "NUMMER"
                             << " 7 " << QVariant(qint64(7)) << "7";
    // 12,5 becomes 1250 cents and shows again with two decimals as 12,50.
    QTest::newRow("amount") << int(EditKind::Amount) << "BEDRAG"
                            << "12,5" << QVariant::fromValue(Money::fromCents(1250)) << "12,50";
}

void TestDBEdit::writesWhatIsTyped()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, shownAfter);
    EditFixture f;
    TDBEdit *edit = f.edit(EditKind(kind), field.toLatin1().constData());
    edit->setText(typed);
    QVERIFY(edit->writeField());
    const QVariant value = f.rows.value(field);
    // Values compare as text; an expected NULL accepts either an invalid or a null variant.
    if (stored.isValid())
        QCOMPARE(value.toString(), stored.toString());
    else
        QVERIFY(!value.isValid() || value.isNull());
    edit->showField();
    QCOMPARE(edit->text(), shownAfter);
}

void TestDBEdit::refusesWhatIsNoValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("date") << int(EditKind::Date) << "GEBOREN"
                          << "31-02-1990"
                          << "31-02-1990 is geen geldige datum";
    QTest::newRow("integer") << int(EditKind::Integer) << "NUMMER"
                             << "twaalf"
                             << "'twaalf' is geen geldig getal";
    QTest::newRow("amount") << int(EditKind::Amount) << "BEDRAG"
                            << "veel"
                            << "'veel' is geen geldig bedrag";
    // The stored message, read once the club's database is there.
    QTest::newRow("decimal") << int(EditKind::Decimal) << "BREUK"
                             << "half"
                             << "FloatFout";
}

// A text that is no value of the edit's kind leaves the row alone and says
// why, without showing anything itself.
void TestDBEdit::refusesWhatIsNoValue()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    EditFixture f;
    // Only the decimal case expects a stored message, with the typed text as its argument; the
    // others expect fixed texts.
    if (message == QLatin1String("FloatFout"))
        message = StoredMessageText(message, typed);
    TDBEdit *edit = f.edit(EditKind(kind), field.toLatin1().constData(), 3);
    const QVariant before = f.rows.value(field);
    edit->setText(typed);
    QString error;
    QVERIFY(!edit->writeField(&error));
    QCOMPARE(error, message);
    // Fails if the stored lookup gave back an empty text or the bare key.
    QVERIFY(!message.isEmpty() && message != QLatin1String("FloatFout"));
    QCOMPARE(f.rows.value(field), before);
    QVERIFY(!f.rows.isModified());
}

// The rules a window gives an edit: a range for whole numbers and amounts,
// and empty text stored as ''. A refusal is "GetalFout" with its argument
// (the message text itself when it has no colon) and leaves the row alone.
void TestDBEdit::followsItsRule_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // the value as text; empty when refused
    QTest::addColumn<QString>("refusal"); // empty when stored
    QTest::newRow("number in range") << int(EditKind::Integer) << "NUMMER"
                                     << " 18 "
                                     << "18"
                                     << "";
    QTest::newRow("empty number") << int(EditKind::Integer) << "NUMMER"
                                  << ""
                                  << ""
                                  << "GetalFout:<leeg>";
    QTest::newRow("negative number") << int(EditKind::Integer) << "NUMMER"
                                     << "-1"
                                     << ""
                                     << "GetalFout:<negatief>";
    QTest::newRow("number above range") << int(EditKind::Integer) << "NUMMER"
                                        << "100"
                                        << ""
                                        << "GetalFout:100";
    QTest::newRow("no number") << int(EditKind::Integer) << "NUMMER"
                               << "1a"
                               << ""
                               << "GetalFout:1a";
    QTest::newRow("amount with thousands point") << int(EditKind::Amount) << "BEDRAG"
                                                 << "999.999,99"
                                                 << "999999.99"
                                                 << "";
    QTest::newRow("empty amount is 0") << int(EditKind::Amount) << "BEDRAG"
                                       << ""
                                       << "0.00"
                                       << "";
    // This refusal is a fixed text, not the stored message.
    QTest::newRow("amount above range") << int(EditKind::Amount) << "BEDRAG"
                                        << "1000000"
                                        << ""
                                        << "Getal moet tussen 0 en 999999,99 liggen.";
    QTest::newRow("amount no number") << int(EditKind::Amount) << "BEDRAG"
                                      << "12a"
                                      << ""
                                      << "GetalFout:12a";
    QTest::newRow("text trimmed") << int(EditKind::Text) << "NAAM"
                                  << "  Piet "
                                  << "Piet"
                                  << "";
}

void TestDBEdit::followsItsRule()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    EditFixture f;
    // "GetalFout:" is ten characters, so mid(10) yields the argument: "GetalFout:100" becomes the
    // stored text for 100.
    if (refusal.startsWith(QLatin1String("GetalFout:")))
        refusal = StoredMessageText("GetalFout", refusal.mid(10));
    TDBEdit *edit = f.edit(EditKind(kind), field.toLatin1().constData());
    // The same rules are set on every edit; as the data rows show, the range limits the integer,
    // the amount setting the amount and empty-text storage the text.
    edit->setRange(0, 99);
    edit->setAmountRange(6, false);
    edit->setStoresEmptyText(true);
    const QVariant before = f.rows.value(field);
    edit->setText(typed);
    QString checked;
    QString error;
    // checkText and writeField must agree and report the same refusal text.
    QCOMPARE(edit->checkText(&checked), refusal.isEmpty());
    QCOMPARE(edit->writeField(&error), refusal.isEmpty());
    QCOMPARE(error, refusal);
    QCOMPARE(checked, refusal);
    if (refusal.isEmpty()) {
        const QVariant value = f.rows.value(field);
        // Amounts compare through DbAmount: typed "999.999,99" must read back as 999999.99, and
        // empty text as 0.00.
        QCOMPARE(kind == int(EditKind::Amount) ? DbAmount(value).toString() : value.toString(), stored);
    } else {
        // A remaining GetalFout prefix would mean the key was not replaced by its stored text.
        QVERIFY(!refusal.startsWith(QLatin1String("GetalFout")));
        QCOMPARE(f.rows.value(field), before);
        QVERIFY(!f.rows.isModified());
    }
}

// Empty text is stored as '' where the table's columns hold no NULL.
void TestDBEdit::storesEmptyTextAsBlank()
{
    EditFixture f;
    TDBEdit *edit = f.edit(EditKind::Text, "NAAM");
    edit->setStoresEmptyText(true);
    edit->setText(QString());
    QVERIFY(edit->writeField());
    const QVariant value = f.rows.value("NAAM");
    // With setStoresEmptyText the value must be a real empty string, not NULL as in the empty text
    // row of writesWhatIsTyped.
    QVERIFY(value.isValid() && !value.isNull());
    QCOMPARE(value.toString(), QString(""));
}

QTEST_MAIN(TestDBEdit)
#include "tst_dbedit.moc"
