/*
 * Drives the member card (TLedenScherm) offscreen on a scratch club from MemberFixture, to check
 * how it handles the IBAN, the BIC and the SEPA mandate. CardFixture fixes today's date, opens the
 * card, fills its line edits by object name, and clicks the mandate button. Each test then checks
 * what was stored through the fixture's column and count helpers, ReadMandate and the prompter's
 * recorded messages. The mandate test answers the modal dialog through whenModalShown, which must
 * be registered before the click that opens the dialog.
 */
#include "../members/MemberFixture.h"

#include "members/ui/LedenScherm.h"
#include "sepa/Mandates.h"
#include "shared/DateRules.h"

#include "../support/ModalDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The member card open offscreen on a scratch club.
struct CardFixture : MemberFixture
{
    // Today's date is fixed so that date rules give the same results on every run. The destructor
    // deletes the card and then resets the date to an empty QDate.
    CardFixture() { SetToday(QDate(2026, 12, 1)); }
    ~CardFixture()
    {
        delete card;
        SetToday(QDate());
    }

    TLedenScherm &open()
    {
        card = new TLedenScherm(data);
        // The fixture deletes the card in its destructor, so closing the window must not delete it
        // too.
        card->setAttribute(Qt::WA_DeleteOnClose, false);
        card->resize(1000, 760);
        card->show();
        return *card;
    }

    // Finds the line edit by object name, "ed" plus the field name. A misspelled field gives a
    // null pointer, which type then dereferences.
    QLineEdit *edit(const QString &field) { return card->findChild<QLineEdit *>(QStringLiteral("ed") + field); }
    void type(const QString &field, const QString &text) { edit(field)->setText(text); }

    void typeMember(const QString &name)
    {
        type(QStringLiteral("NAAM"), name);
        type(QStringLiteral("STRAAT"), QStringLiteral("Dorpsstraat"));
        type(QStringLiteral("HUISNUMMER"), QStringLiteral("1"));
        type(QStringLiteral("POSTCODE"), QStringLiteral("1234 AB"));
        type(QStringLiteral("PLAATS"), QStringLiteral("Dorp"));
    }

    // The id of the record the card is on, taken from the card's data set.
    qint64 currentId() { return data.MutatieLeden.value(QStringLiteral("RECORD_ID")).toLongLong(); }

    void clickMandate()
    {
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("btnMachtiging")), Qt::LeftButton);
    }

    TLedenScherm *card = nullptr;
};

} // namespace

class TestSepaMemberCard : public QObject
{
    Q_OBJECT

private slots:
    void theCardEditsTheIbanAndBic();
    void theCardRefusesAWrongIbanAndKeepsTheEdit();
    void theMandateIsEditedFromTheCard();
    void aMemberNotYetSavedHasNoMandate();
};

void TestSepaMemberCard::theCardEditsTheIbanAndBic()
{
    CardFixture f;
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    f.typeMember(QStringLiteral("Jansen"));
    // The IBAN and BIC are typed lowercase with spaces. Below, the stored values must be compact
    // and uppercase, while the card shows the IBAN in groups of four.
    f.type(QStringLiteral("IBAN"), QStringLiteral("nl91 abna 0417 1643 00"));
    f.type(QStringLiteral("BIC"), QStringLiteral("abnanl2a"));
    QVERIFY2(card.Opslaan(), qPrintable(f.prompter.texts().join('\n')));
    const qint64 id = f.currentId();
    QCOMPARE(f.column(id, "IBAN").toString(), QStringLiteral("NL91ABNA0417164300"));
    QCOMPARE(f.column(id, "BIC").toString(), QStringLiteral("ABNANL2A"));
    QCOMPARE(f.edit(QStringLiteral("IBAN"))->text(), QStringLiteral("NL91 ABNA 0417 1643 00"));
    if (const QString folder = qEnvironmentVariable("QUORIX_SCREENSHOT_DIR"); !folder.isEmpty())
        card.grab().save(folder + QStringLiteral("/member-card-iban.png"));
    // The grouped form on the card is the same account: saving keeps the mandate recurring.
    QVERIFY(MarkMandatesRecurring(f.connection(), {id}, nullptr));
    QVERIFY(card.Wijzigen());
    QVERIFY(card.Opslaan());
    QCOMPARE(f.column(id, "IBAN").toString(), QStringLiteral("NL91ABNA0417164300"));
    // Saving the same IBAN again keeps the mandate recurring, and only a different account resets
    // it to FRST.
    QCOMPARE(ReadMandate(f.connection(), id)->sequence, SequenceType::Recurring);
    // Another account on the card: the next collection is a first one again.
    QVERIFY(card.Wijzigen());
    f.type(QStringLiteral("IBAN"), QStringLiteral("NL20 INGB 0001 2345 67"));
    QVERIFY(card.Opslaan());
    QCOMPARE(ReadMandate(f.connection(), id)->sequence, SequenceType::First);
}

void TestSepaMemberCard::theCardRefusesAWrongIbanAndKeepsTheEdit()
{
    CardFixture f;
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    f.typeMember(QStringLiteral("Jansen"));
    f.type(QStringLiteral("IBAN"), QStringLiteral("NL91 ABNA 0417 1643 01"));
    // The save fails because the last digit breaks the IBAN check, the card stays in edit mode,
    // and no member row is written until the IBAN is corrected.
    QVERIFY(!card.Opslaan());
    QVERIFY(card.isEditing());
    QVERIFY2(f.prompter.lastText().contains(QStringLiteral("controlecijfers kloppen niet")),
             qPrintable(f.prompter.lastText()));
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 0);
    f.type(QStringLiteral("IBAN"), QStringLiteral("NL91 ABNA 0417 1643 00"));
    QVERIFY(card.Opslaan());
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 1);
}

// The club had the mandate on paper: its reference and date replace the
// defaults. A reference another member's mandate holds is refused and the
// page stays open.
void TestSepaMemberCard::theMandateIsEditedFromTheCard()
{
    CardFixture f;
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    f.typeMember(QStringLiteral("Pietersen"));
    QVERIFY(card.Opslaan());
    const qint64 first = f.currentId();
    QVERIFY(card.Toevoegen());
    f.typeMember(QStringLiteral("Jansen"));
    QVERIFY(card.Opslaan());
    const qint64 id = f.currentId();
    // The mandate reference of the first member, used below to try a duplicate.
    const QString taken = ReadMandate(f.connection(), first)->reference;

    QStringList shown;
    whenModalShown([&](QWidget *dialog) {
        auto *reference = dialog->findChild<QLineEdit *>(QStringLiteral("edKenmerk"));
        // Records the default reference and sequence label. The dialog is then accepted with the
        // taken reference and "1-3-2019" (1 March 2019); it must stay open, and the second accept
        // with a new reference closes it.
        shown << reference->text() << dialog->findChild<QLabel *>(QStringLiteral("lblVolgorde"))->text();
        reference->setText(taken);
        dialog->findChild<QLineEdit *>(QStringLiteral("edOndertekend"))->setText(QStringLiteral("1-3-2019"));
        QMetaObject::invokeMethod(dialog, "accept");
        shown << (dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        reference->setText(QStringLiteral("MACHT-2019-7"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    f.clickMandate();

    // The default reference is "LID" followed by the trimmed member number, and a new mandate
    // starts as FRST.
    QCOMPARE(shown.value(0), QStringLiteral("LID") + f.column(id, "LIDNR").toString().trimmed());
    QVERIFY(shown.value(1).contains(QStringLiteral("FRST")));
    QCOMPARE(shown.value(2), QStringLiteral("open"));
    const Mandate mandate = *ReadMandate(f.connection(), id);
    QCOMPARE(mandate.reference, QStringLiteral("MACHT-2019-7"));
    QCOMPARE(mandate.signedOn, QDate(2019, 3, 1));
    // The refused attempt left the first member's mandate unchanged.
    QCOMPARE(ReadMandate(f.connection(), first)->reference, taken);
}

void TestSepaMemberCard::aMemberNotYetSavedHasNoMandate()
{
    CardFixture f;
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    f.typeMember(QStringLiteral("Jansen"));
    // The member has not been saved yet, so the click shows a message instead of a dialog and the
    // card stays in edit mode.
    f.clickMandate();
    QVERIFY2(f.prompter.lastText().contains(QStringLiteral("nog geen machtiging")), qPrintable(f.prompter.lastText()));
    QVERIFY(card.isEditing());
}

QTEST_MAIN(TestSepaMemberCard)
#include "tst_sepamembercard.moc"
