/*
 * Tests TDBCodeComboBox and TDBCodeChkCombo bound to the CODE field of a one-row ClientDataset.
 * ComboFixture builds the dataset, the combo with four code/text pairs, a line edit to move the
 * focus to and a button marked as cancel. It then shows the window and focuses the combo. Tests
 * drive keys, the clipboard and focus changes, then read currentText, CodeValue, the dataset state
 * and the stored field. Leaving the combo stores the chosen code, so tests move the focus to other
 * before reading stored().
 */
#include "data/ClientDataset.h"
#include "data/ui/DBCodeComboBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A dataset of one row with a code field, and a window holding a code combo
// over it, an edit to move the focus to and a cancel button.
struct ComboFixture
{
    // checking selects TDBCodeChkCombo; code is the initial CODE value, posted before the combo is
    // bound so the row starts in Browse.
    explicit ComboFixture(bool checking = false, const QVariant &code = QVariant())
    {
        FieldInfo field;
        field.name = QStringLiteral("CODE");
        field.size = 10;
        rows.openEmpty({field});
        rows.insert();
        rows.setValue(QStringLiteral("CODE"), code);
        rows.post();
        combo = checking ? new TDBCodeChkCombo(&window) : new TDBCodeComboBox(&window);
        // Codes and texts pair by position: A–Aap, AB–aardbei, B–Banaan, BE–Bes. The order decides
        // prefix lookups; "a", with case ignored, matches Aap before aardbei.
        combo->setCodeItems({"A", "AB", "B", "BE"}, {"Aap", "aardbei", "Banaan", "Bes"});
        combo->setDataset(&rows);
        combo->setDataField(QStringLiteral("CODE"));
        other = new QLineEdit(&window);
        cancel = new QPushButton(QStringLiteral("&Annuleren"), &window);
        // The checking combo skips its required and validity checks when the focus moves to a
        // widget with this property.
        cancel->setProperty("cancelButton", true);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        layout->addWidget(cancel);
        window.show();
        // The focus tests depend on an active window; a failure here only warns, and later focus
        // checks then fail.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        combo->setFocus();
    }

    QString stored() const { return rows.value(QStringLiteral("CODE")).toString(); }
    // Valid only for a fixture built with checking set to true.
    TDBCodeChkCombo *checking() const { return static_cast<TDBCodeChkCombo *>(combo); }

    ClientDataset rows;
    QWidget window;
    TDBCodeComboBox *combo = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *cancel = nullptr;
};

// A '\b' in the string becomes a Backspace key; every other character is sent as its own key
// click.
void typeKeys(QWidget *widget, const QString &keys)
{
    for (const QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else
            QTest::keyClicks(widget, QString(key));
    }
}

} // namespace

class TestCodeCombo : public QObject
{
    Q_OBJECT

private slots:
    void quickLookupSelectsByPrefix_data();
    void quickLookupSelectsByPrefix();
    void pasteSelectsTheFirstMatch_data();
    void pasteSelectsTheFirstMatch();
    void showsAndStoresTheCode();
    void rowThatCannotBeChangedIsNotChanged();
    void escapeRestoresTheFieldValue();
    void showCodeIsSwitchedOnAndOff();
    void requiredComboKeepsTheFocus();
    void invalidTextKeepsTheFocusWhenForced();
};

void TestCodeCombo::quickLookupSelectsByPrefix_data()
{
    QTest::addColumn<bool>("listOnly");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("beeps");
    // Both combo styles must give the same results for every row.
    for (const bool listOnly : {false, true}) {
        const QByteArray style = listOnly ? "list: " : "edit: ";
        QTest::newRow(style + "first of two, case ignored") << listOnly << "A"
                                                            << "Aap" << 0;
        QTest::newRow(style + "longer prefix") << listOnly << "aar"
                                               << "aardbei" << 0;
        // Example: "a" and "aa" both select Aap, since "aap" begins with "aa"; "aax" matches
        // nothing, keeps Aap and beeps once.
        QTest::newRow(style + "no item begins so") << listOnly << "aax"
                                                   << "Aap" << 1;
        QTest::newRow(style + "second letter") << listOnly << "be"
                                               << "Bes" << 0;
        // "bes" selects Bes, one backspace leaves "be" (still Bes), the second leaves "b", so the
        // result is Banaan.
        QTest::newRow(style + "backspace shortens") << listOnly << "bes\b\b"
                                                    << "Banaan" << 0;
        // Backspacing to an empty prefix selects the first item, Aap.
        QTest::newRow(style + "backspace at the start") << listOnly << "b\b"
                                                        << "Aap" << 0;
    }
}

void TestCodeCombo::quickLookupSelectsByPrefix()
{
    QFETCH(bool, listOnly);
    QFETCH(QString, keys);
    QFETCH(QString, selected);
    QFETCH(int, beeps);
    ComboFixture fixture;
    if (listOnly)
        fixture.combo->setStyle(TDBCodeComboBox::Style::DropDownList);
    QSignalSpy beeped(fixture.combo, &TDBCodeComboBox::beeped);
    typeKeys(fixture.combo, keys);
    QCOMPARE(fixture.combo->currentText(), selected);
    QCOMPARE(beeped.count(), beeps);
    // Typing put the row into edit; leaving stores the code.
    QCOMPARE(fixture.rows.state(), DatasetState::Edit);
    fixture.other->setFocus();
    // Moving the focus away writes the selected item's code, not its text, to the field.
    QCOMPARE(fixture.stored(), fixture.combo->CodeValue());
}

void TestCodeCombo::pasteSelectsTheFirstMatch_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("beeps");
    // The combo starts on Bes; a pasted prefix selects the first item that begins with it, while
    // no match or an empty paste keeps Bes and beeps once.
    QTest::newRow("prefix") << "ba"
                            << "Banaan" << 0;
    QTest::newRow("no match") << "zz"
                              << "Bes" << 1;
    QTest::newRow("empty") << ""
                           << "Bes" << 1;
}

void TestCodeCombo::pasteSelectsTheFirstMatch()
{
    QFETCH(QString, pasted);
    QFETCH(QString, selected);
    QFETCH(int, beeps);
    ComboFixture fixture(false, "BE");
    QSignalSpy beeped(fixture.combo, &TDBCodeComboBox::beeped);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keySequence(fixture.combo, QKeySequence::Paste);
    QCOMPARE(fixture.combo->currentText(), selected);
    QCOMPARE(beeped.count(), beeps);
}

void TestCodeCombo::showsAndStoresTheCode()
{
    ComboFixture fixture(false, "AB");
    QCOMPARE(fixture.combo->currentText(), QString("aardbei"));
    QCOMPARE(fixture.combo->CodeValue(), QString("AB"));
    // A value that is no code is shown as it is.
    fixture.rows.edit();
    fixture.rows.setValue("CODE", "XYZ");
    QCOMPARE(fixture.combo->currentText(), QString("XYZ"));
    QCOMPARE(fixture.combo->CodeValue(), QString("XYZ"));
    fixture.rows.cancel();
    QCOMPARE(fixture.combo->currentText(), QString("aardbei"));
    // Choosing another item and leaving stores its code.
    fixture.combo->setQuickLookup(false);
    QTest::keyClick(fixture.combo, Qt::Key_Down);
    QCOMPARE(fixture.combo->currentText(), QString("Banaan"));
    fixture.other->setFocus();
    QCOMPARE(fixture.stored(), QString("B"));
    // Appending an item keeps showing the field's value.
    fixture.combo->AddCodeItem("C", "Citroen");
    QCOMPARE(fixture.combo->currentText(), QString("Banaan"));
    QCOMPARE(fixture.combo->codeList().last(), QString("C"));
}

void TestCodeCombo::rowThatCannotBeChangedIsNotChanged()
{
    ComboFixture fixture(false, "A");
    fixture.combo->setReadOnly(true);
    // On a read-only combo, neither Down nor typing changes the item, and the row never leaves
    // Browse.
    QTest::keyClick(fixture.combo, Qt::Key_Down);
    typeKeys(fixture.combo, "b");
    QCOMPARE(fixture.combo->currentText(), QString("Aap"));
    QCOMPARE(fixture.rows.state(), DatasetState::Browse);
    QVERIFY(fixture.combo->lineEdit()->isReadOnly());
}

void TestCodeCombo::escapeRestoresTheFieldValue()
{
    ComboFixture fixture(false, "A");
    // As when the combo is entered with the tab key: the text is selected,
    // so typing looks up from the start.
    fixture.combo->lineEdit()->selectAll();
    typeKeys(fixture.combo, "b");
    QCOMPARE(fixture.combo->currentText(), QString("Banaan"));
    QTest::keyClick(fixture.combo, Qt::Key_Escape);
    // Escape undoes the typed lookup and shows the field's value again with its text selected.
    QCOMPARE(fixture.combo->currentText(), QString("Aap"));
    QCOMPARE(fixture.combo->lineEdit()->selectedText(), QString("Aap"));
}

void TestCodeCombo::showCodeIsSwitchedOnAndOff()
{
    ComboFixture fixture;
    // "Aap" begins with its code "A", but not with the code and a space.
    fixture.combo->setShowCode(true);
    QCOMPARE(fixture.combo->items(), (QStringList{"A Aap", "AB aardbei", "B Banaan", "BE Bes"}));
    fixture.combo->AddCodeItem("C", "Citroen");
    QCOMPARE(fixture.combo->items().last(), QString("C Citroen"));
    fixture.combo->setShowCode(false);
    // Switching the code off also removes the prefix from the item appended while it was on.
    QCOMPARE(fixture.combo->items(), (QStringList{"Aap", "aardbei", "Banaan", "Bes", "Citroen"}));
}

void TestCodeCombo::requiredComboKeepsTheFocus()
{
    ComboFixture fixture(true);
    TDBCodeChkCombo *combo = fixture.checking();
    combo->setRequired(true);
    QSignalSpy required(combo, &TDBCodeChkCombo::requiredError);
    // Not being edited: no check.
    fixture.other->setFocus();
    QCOMPARE(required.count(), 0);
    fixture.rows.edit();
    // Editing the row with a null CODE puts a required combo in error before any key is typed.
    QVERIFY(combo->InError());
    combo->setFocus();
    fixture.other->setFocus();
    // processEvents lets pending events run before the signal count and the focus are read.
    QCoreApplication::processEvents();
    QCOMPARE(required.count(), 1);
    QVERIFY(combo->hasFocus());
    // Moving to a cancel button is not checked.
    fixture.cancel->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(required.count(), 1);
    QVERIFY(fixture.cancel->hasFocus());
}

void TestCodeCombo::invalidTextKeepsTheFocusWhenForced()
{
    ComboFixture fixture(true);
    TDBCodeChkCombo *combo = fixture.checking();
    combo->setQuickLookup(false);
    QSignalSpy invalid(combo, &TDBCodeChkCombo::invalidError);
    // With lookup off, "Peer" stays as free text matching no item, and typing it puts the row into
    // Edit.
    QTest::keyClicks(combo, "Peer");
    QCOMPARE(fixture.rows.state(), DatasetState::Edit);
    QVERIFY(combo->InError());
    fixture.other->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(invalid.count(), 1);
    QVERIFY(combo->hasFocus());
    // With force-valid off, the focus may leave and the free text "Peer" is stored as it is.
    combo->setForceValid(false);
    fixture.other->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(fixture.other->hasFocus());
    QCOMPARE(fixture.stored(), QString("Peer"));
    // Typing an item's text exactly selects it.
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, "Bes");
    // Typing an item's text exactly selects it: "Bes" is index 3, and the combo is no longer in
    // error.
    QCOMPARE(combo->currentIndex(), 3);
    QVERIFY(!combo->InError());
}

QTEST_MAIN(TestCodeCombo)
#include "tst_codecombo.moc"
