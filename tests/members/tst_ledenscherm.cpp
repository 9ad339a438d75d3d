/*
 * Drives the member card (TLedenScherm) offscreen against a test database and checks what its
 * edits store and what it asks through the fixture's prompter. CardFixture extends MemberFixture
 * in three ways: it fixes today, it opens a card that it deletes itself, and it finds the card's
 * controls by object name. ProgramWindow instead opens the card through the member commands of a
 * main window, which then owns it. Each test seeds rows through the fixture and queues prompter
 * answers before the action that asks. It then calls card methods or clicks controls, and reads
 * the rows back with column, count or value.
 */
#include "DialogDriver.h"
#include "MemberFixture.h"

#include "core/CommandManager.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/MainForm.h"
#include "data/ui/DBMultiSelect.h"
#include "members/CardRules.h"
#include "members/CodeTables.h"
#include "members/DemoClub.h"
#include "members/FederationFieldControls.h"
#include "members/Households.h"
#include "members/ui/FraFind.h"
#include "members/ui/FindMemberOrder.h"
#include "members/ui/GroepenDlg.h"
#include "members/ui/LedenBrowse.h"
#include "members/ui/LedenScherm.h"
#include "members/ui/MemberCommands.h"
#include "members/ui/MemoDlg.h"
#include "shared/DateRules.h"
#include "shared/MemberRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// Fixed date that every CardFixture sets as today, so stamped dates and the future-birth check
// give known results; a birth date of 16-06-2026 is the day after it.
const QDate today(2026, 6, 15);

// The stored message of a member that misses its name or address.
const QString naamVerpl = QStringLiteral("Naam, straat, huisnummer, postcode en plaats moeten ingevuld zijn; bij een "
                                         "bondslid ook voorletters, geboortedatum en geslacht (M of V).");

// A club with the card open on it, offscreen.
struct CardFixture : MemberFixture
{
    // Sets the program's today before any card exists. The destructor resets it with a null date,
    // so no later test inherits it.
    CardFixture() { SetToday(today); }
    ~CardFixture()
    {
        // The card was opened with WA_DeleteOnClose off, so it survives close() and is freed here.
        // Tests that borrow a main-window card set card back to nullptr before the fixture dies,
        // so this delete never touches a card it does not own.
        delete card;
        SetToday(QDate());
    }

    TLedenScherm &open()
    {
        // Built on the fixture's data module, so the card browses the same datasets, such as
        // MutatieLeden, that the tests locate, set and refresh.
        card = new TLedenScherm(data);
        // Keeps the object alive after close(); closingAsksForUnsavedChanges and
        // lockedCardClosesAfterSave inspect the card after closing it.
        card->setAttribute(Qt::WA_DeleteOnClose, false);
        // Large enough that smallWindowScrolls can shrink it and see scroll bars appear.
        card->resize(1000, 760);
        card->show();
        return *card;
    }

    // The card names its line edits ed plus the field name and its check boxes chk plus the field
    // name. findChild returns null when no such control exists, which extraFieldsOfEveryType uses
    // to see that a hidden extra field has no edit.
    QLineEdit *edit(const QString &field) { return card->findChild<QLineEdit *>(QStringLiteral("ed") + field); }
    // Sets the text directly, without focus or key events, so field-exit checks do not run; tests
    // that need those move the focus themselves.
    void type(const QString &field, const QString &text) { edit(field)->setText(text); }
    QCheckBox *check(const QString &field) { return card->findChild<QCheckBox *>(QStringLiteral("chk") + field); }
    QPushButton *button(const QString &name) { return card->findChild<QPushButton *>(name); }

    // Fills the address fields a save requires.
    void typeAddress(const QString &name, const QString &postcode = QStringLiteral("1234 AB"), int number = 1)
    {
        type(QStringLiteral("NAAM"), name);
        type(QStringLiteral("STRAAT"), QStringLiteral("Dorpsstraat"));
        type(QStringLiteral("HUISNUMMER"), QString::number(number));
        type(QStringLiteral("POSTCODE"), postcode);
        type(QStringLiteral("PLAATS"), QStringLiteral("Dorp"));
    }

    // RECORD_ID of the current row of MutatieLeden, the dataset the card shows; after saving a new
    // member this is the new member's id.
    qint64 currentId() { return data.MutatieLeden.value(QStringLiteral("RECORD_ID")).toLongLong(); }

    // A federation member at the fixture's address, with what the
    // federation requires of one.
    QHash<QString, QVariant> federationMember(const QString &name)
    {
        // Starts from address() and adds what the naamVerpl message demands of a federation
        // member: initials, birth date and sex.
        auto values = address();
        values.insert(QStringLiteral("NAAM"), name);
        values.insert(QStringLiteral("VOORLETTERS"), name.left(1) + u'.');
        values.insert(QStringLiteral("GESLACHT"), QStringLiteral("V"));
        values.insert(QStringLiteral("GEBOREN"), QDate(1980, 3, 4));
        // Stored as -1, the same value federationDatesOnlyWithTheExchange expects back after a
        // save that keeps the member in the federation.
        values.insert(QStringLiteral("BONDSLID"), -1);
        return values;
    }

    // The member as the federation has processed it: no change pending and
    // nothing queued.
    void settle(qint64 id)
    {
        // Zeroes GEWIJZIGD and BONDSSTATUS and empties TEVERZENDEN. Later asserts on those columns
        // and on the number of queued rows then only see what the card's own save adds.
        QVERIFY(run(QStringLiteral("UPDATE LEDEN SET GEWIJZIGD = 0, BONDSSTATUS = 0 WHERE RECORD_ID = ?"), {id}));
        QVERIFY(run(QStringLiteral("DELETE FROM TEVERZENDEN")));
        // The dataset keeps its own copy of the row; without this refresh the card would still
        // show the values from before the UPDATE.
        data.RefreshMutatieLeden();
    }

    // The defaults match those of typeAddress, so members added with defaults share one address.
    // That is how addressChangeMovesHousehold puts two members in one household.
    QHash<QString, QVariant> address(const QString &postcode = QStringLiteral("1234 AB"), int number = 1)
    {
        return {{QStringLiteral("STRAAT"), QStringLiteral("Dorpsstraat")},
                {QStringLiteral("HUISNUMMER"), number},
                {QStringLiteral("POSTCODE"), postcode},
                {QStringLiteral("PLAATS"), QStringLiteral("Dorp")}};
    }

    // Owned by the fixture only when open() created it.
    TLedenScherm *card = nullptr;
};

// The program's main window with the member commands, and the card opened
// from its menu.
struct ProgramWindow
{
    // Connects the member commands to the main form and runs the card command once, so each test
    // starts with one card in the MDI area.
    ProgramWindow()
    {
        WireMemberCommands(commands, mainForm);
        commands.execute(QStringLiteral("actLedenScherm"));
    }
    // The card is a single instance reached through a static accessor. It turns null once the card
    // window is closed and destroyed, which tests wait for with QTRY_VERIFY.
    TLedenScherm *card() const { return TLedenScherm::instance(); }

    // The permission callback grants every command, so no action is disabled for lack of rights.
    CommandManager commands{[](const QString &) { return true; }};
    // Declared after commands because members are built in declaration order and the form takes
    // the manager by reference.
    TMainForm mainForm{commands};
};

Money money(const char *text)
{
    // Dereferences the parse result without a check, so callers pass only amounts that parse, such
    // as "12.50" and "120".
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// Each slot builds its own fixture and card, so no card object carries over from one test to the
// next.
class TestLedenScherm : public QObject
{
    Q_OBJECT

private slots:
    // A _data slot feeds rows to the test of the same name; QFETCH in that test reads one row per
    // run.
    void closingAsksForUnsavedChanges_data();
    void closingAsksForUnsavedChanges();
    void closingTheProgramAsksTheCard();
    void groupsAreChangedFromTheCard();
    void findBarOrdersAndListToggle();
    void listCannotSaveTheCardsEdit();

    void addsMember();
    void refusedSaveWritesNothing();
    void takenNumberGetsNextNumber();
    void duplicateNameAsks();
    void addressChangeMovesHousehold();
    void cancelsFederationMember();
    void saveWithoutChangesWritesNothing();
    void closingSaveNormalisesTheMemberNumber();
    void federationDatesOnlyWithTheExchange();
    void reactivationSurvivesAFailedWrite();
    void switchesHistoryAndBack();
    void showsContributionAndCounter();
    void fieldExitRefuses_data();
    void fieldExitRefuses();
    void postcodeFillsPlace();
    void extraFieldsOfEveryType();
    void panelFieldsKeepWhatIsStored();
    void federationFieldsFollowTheSchema();
    void accountHolderButtons();
    void commandsDriveTheCard();
    void lockedCardClosesAfterSave();
    void lockedCardLocksTheMenus();
    void pendingFederationChangeWarns();
    void memoWritesBackWhileEditing();
    void memoFrameEnlargesAndRestores();
    void demoClubDay();
    void smallWindowScrolls();
    void screenshot();
};

void TestLedenScherm::addsMember()
{
    CardFixture f;
    // Two categories make the combo count of two checkable and give a second value to pick instead
    // of the first.
    QVERIFY(f.run(QStringLiteral("INSERT INTO CATEGORIEEN (CAT) VALUES ('Jeugd')")));
    QVERIFY(f.run(QStringLiteral("INSERT INTO CATEGORIEEN (CAT) VALUES ('Senior')")));
    TLedenScherm &card = f.open();
    auto *category = card.findChild<QComboBox *>(QStringLiteral("cbCATEGORIE"));
    QCOMPARE(category->count(), 2);
    QVERIFY(f.button("btnToevoegen")->isEnabled());
    // Browsing has no caret in the fields.
    card.activateWindow();
    // While browsing, the card moves the focus away from a field to its buttonBar; QTRY waits
    // because activation and focus changes arrive asynchronously.
    f.edit(QStringLiteral("NAAM"))->setFocus();
    QTRY_VERIFY(card.focusWidget() && card.focusWidget()->objectName() == QStringLiteral("buttonBar"));
    // Toevoegen starts a new member: the save button becomes visible and Herstel is expected to be
    // disabled at the start of the add.
    QVERIFY(card.Toevoegen());
    category->setCurrentIndex(category->findText(QStringLiteral("Senior")));
    QVERIFY(f.button("btnOpslaan")->isVisibleTo(&card));
    QVERIFY(!f.button("btnHerstel")->isEnabled());
    // Name, street, number, postcode and place are the minimum for a save. The birth date typed as
    // 01-02-1990 in dd-mm-yyyy form reads back as 1 February 1990.
    f.typeAddress(QStringLiteral("Jansen"));
    f.type(QStringLiteral("VOORLETTERS"), QStringLiteral("P."));
    f.type(QStringLiteral("GEBOREN"), QStringLiteral("01-02-1990"));
    // Opslaan returns true only when the row was written and editing ended.
    QVERIFY(card.Opslaan());
    QVERIFY(!card.isEditing());
    const qint64 id = f.currentId();
    QVERIFY(id > 0);
    QCOMPARE(f.column(id, "NAAM").toString(), QStringLiteral("Jansen"));
    QCOMPARE(f.column(id, "GEBOREN").toDate(), QDate(1990, 2, 1));
    QCOMPARE(f.column(id, "CATEGORIE").toString(), QStringLiteral("Senior"));
    QCOMPARE(category->currentText(), QStringLiteral("Senior"));
    // For a new member the test expects GEWIJZIGD -2, BONDSSTATUS 1 and LID_SINDS equal to the
    // fixture's today.
    QCOMPARE(f.column(id, "GEWIJZIGD").toInt(), -2);
    QCOMPARE(f.column(id, "BONDSSTATUS").toInt(), 1);
    QCOMPARE(f.column(id, "LID_SINDS").toDate(), today);
    // The counter shows position and count of members, 1 of 1 here, followed by a star.
    QCOMPARE(card.counterText(), QStringLiteral("1/1 *"));
    // No question or message was shown at any step of the add.
    QVERIFY(f.prompter.texts().isEmpty());
}

void TestLedenScherm::refusedSaveWritesNothing()
{
    CardFixture f;
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    // A name alone is not enough: the save stops with naamVerpl, the card stays in edit mode and
    // LEDEN stays empty.
    f.type(QStringLiteral("NAAM"), QStringLiteral("Zonder Adres"));
    QVERIFY(!card.Opslaan());
    QVERIFY(card.isEditing());
    QCOMPARE(f.prompter.lastText(), naamVerpl);
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 0);
}

void TestLedenScherm::takenNumberGetsNextNumber()
{
    CardFixture f;
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    // Remembers the member number the card proposed when the add began.
    const QString proposed = f.edit(QStringLiteral("LIDNR"))->text();
    // Another workstation takes the number meanwhile.
    QVERIFY(f.run(QStringLiteral("INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, HISTORIE) VALUES (777, ?, 'Ander', 0)"),
                  {f.data.NextMemberNumber()}));
    f.typeAddress(QStringLiteral("Pietersen"));
    // The first save refuses with a message containing "komt al voor" and puts a new number in the
    // LIDNR edit, so a second save with nothing else changed succeeds.
    QVERIFY(!card.Opslaan());
    QVERIFY(card.isEditing());
    QVERIFY2(f.prompter.lastText().contains(QStringLiteral("komt al voor")), qPrintable(f.prompter.lastText()));
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 1);
    QVERIFY(f.edit(QStringLiteral("LIDNR"))->text() != proposed);
    QVERIFY(card.Opslaan());
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 2);
}

void TestLedenScherm::duplicateNameAsks()
{
    CardFixture f;
    // Stores a member with the same name and initials the card will type.
    QVERIFY(f.add({{QStringLiteral("NAAM"), QStringLiteral("De Vries")},
                   {QStringLiteral("VOORLETTERS"), QStringLiteral("J.")},
                   {QStringLiteral("STRAAT"), QStringLiteral("Dorpsstraat")},
                   {QStringLiteral("HUISNUMMER"), 1},
                   {QStringLiteral("POSTCODE"), QStringLiteral("1234 AB")},
                   {QStringLiteral("PLAATS"), QStringLiteral("Dorp")}}));
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    f.typeAddress(QStringLiteral("De Vries"));
    f.type(QStringLiteral("VOORLETTERS"), QStringLiteral("J."));
    f.prompter.clear();
    // The answer is queued before Opslaan because the question is asked inside the save. No leaves
    // the save refused with one row in LEDEN; Yes writes a second row.
    f.prompter.answer(PromptAnswer::No);
    QVERIFY(!card.Opslaan());
    QVERIFY(f.prompter.lastText().endsWith(QStringLiteral("\nbestaat al. Toch opslaan?")));
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 1);
    f.prompter.answer(PromptAnswer::Yes);
    QVERIFY(card.Opslaan());
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 2);
}

void TestLedenScherm::addressChangeMovesHousehold()
{
    CardFixture f;
    // Both members get the same default address, so adding the second links it to the first; the
    // non-zero MEDEBEW of Beer checks that link before the card opens.
    auto first = f.address();
    first.insert(QStringLiteral("NAAM"), QStringLiteral("Aap"));
    auto second = f.address();
    second.insert(QStringLiteral("NAAM"), QStringLiteral("Beer"));
    const qint64 aap = f.add(first);
    const qint64 beer = f.add(second);
    QVERIFY(aap && beer);
    QVERIFY(f.column(beer, "MEDEBEW").toInt() != 0);
    TLedenScherm &card = f.open();
    // locate moves the card's dataset to Aap's row, and the card shows it.
    QVERIFY(f.data.MutatieLeden.locate(QStringLiteral("RECORD_ID"), {aap}));
    QCOMPARE(f.edit(QStringLiteral("NAAM"))->text(), QStringLiteral("Aap"));
    QVERIFY(card.Wijzigen());
    f.type(QStringLiteral("POSTCODE"), QStringLiteral("5678 CD"));
    f.type(QStringLiteral("HUISNUMMER"), QStringLiteral("9"));
    f.prompter.clear();
    // Yes to AddressChangeQuestion moves the rest of the household along: Beer gets postcode 5678
    // CD and house number 9 even though only Aap was edited.
    f.prompter.answer(PromptAnswer::Yes);
    QVERIFY(card.Opslaan());
    QCOMPARE(f.prompter.texts().value(0), AddressChangeQuestion + u'?');
    QCOMPARE(f.column(aap, "POSTCODE").toString(), QStringLiteral("5678 CD"));
    QCOMPARE(f.column(beer, "POSTCODE").toString(), QStringLiteral("5678 CD"));
    QCOMPARE(f.column(beer, "HUISNUMMER").toInt(), 9);
    QCOMPARE(f.column(aap, "GEWIJZIGD").toInt(), -2);
}

void TestLedenScherm::cancelsFederationMember()
{
    CardFixture f;
    // With the federation exchange on, a cancellation also deregisters the member and queues one
    // request.
    f.enableFederation();
    const qint64 id = f.add(f.federationMember(QStringLiteral("Bondslid")));
    QVERIFY(id);
    // Settled so that GEWIJZIGD, BONDSSTATUS and TEVERZENDEN start from zero and empty.
    f.settle(id);

    TLedenScherm &card = f.open();
    QVERIFY(f.data.MutatieLeden.locate(QStringLiteral("RECORD_ID"), {id}));
    // Opzeggen fills both the cancellation date and the deregistration date with today and clears
    // the federation check box. It leaves the card in edit mode, so Opslaan is what writes them.
    QVERIFY(card.Opzeggen());
    QCOMPARE(f.edit(QStringLiteral("OPZEGDATUM"))->text(), DateToText(today));
    QCOMPARE(f.edit(QStringLiteral("AFMELDDATUM"))->text(), DateToText(today));
    QVERIFY(!f.check(QStringLiteral("BONDSLID"))->isChecked());
    QVERIFY(card.Opslaan());
    QCOMPARE(f.column(id, "OPZEGDATUM").toDate(), today);
    QCOMPARE(f.column(id, "AFMELDDATUM").toDate(), today);
    QCOMPARE(f.column(id, "BONDSLID").toInt(), 0);
    // The save leaves GEWIJZIGD 3, BONDSSTATUS 1 and exactly one TEVERZENDEN row, whose function
    // code is that of a deregistration.
    QCOMPARE(f.column(id, "GEWIJZIGD").toInt(), 3);
    QCOMPARE(f.column(id, "BONDSSTATUS").toInt(), 1);
    QCOMPARE(f.count(QStringLiteral("TEVERZENDEN")), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT \"FunctieCode\" FROM TEVERZENDEN")).toString(),
             FederationFunctionCode(FederationRequestKind::Deregistration));
}

void TestLedenScherm::saveWithoutChangesWritesNothing()
{
    CardFixture f;
    f.enableFederation();
    const qint64 id = f.add(f.federationMember(QStringLiteral("Rustig")));
    QVERIFY(id);
    f.settle(id);
    TLedenScherm &card = f.open();
    // Wijzigen followed by Opslaan with nothing typed must end editing, keep GEWIJZIGD at the
    // settled 0 and queue nothing for the federation.
    QVERIFY(card.Wijzigen());
    QVERIFY(card.Opslaan());
    QVERIFY(!card.isEditing());
    QCOMPARE(f.column(id, "GEWIJZIGD").toInt(), 0);
    QCOMPARE(f.count(QStringLiteral("TEVERZENDEN")), 0);
}

void TestLedenScherm::closingSaveNormalisesTheMemberNumber()
{
    CardFixture f;
    const qint64 id = f.add(f.address());
    QVERIFY(id);
    TLedenScherm &card = f.open();
    QVERIFY(card.Wijzigen());
    // The member number is typed in short form. Closing the card with the edit pending asks
    // whether to save, and the queued Yes makes close() save.
    f.type(QStringLiteral("LIDNR"), QStringLiteral("77"));
    f.prompter.answer(PromptAnswer::Yes);
    QVERIFY(card.close());
    // The stored number is what NormaliseMemberNumber gives for 77 with false, so a closing save
    // applies the same normalisation as an ordinary save.
    QCOMPARE(f.column(id, "LIDNR").toString(), NormaliseMemberNumber(QStringLiteral("77"), false));
}

// Without the exchange with the federation a save stamps no deregistration
// date on a member who stays a federation member.
void TestLedenScherm::federationDatesOnlyWithTheExchange()
{
    CardFixture f;
    // Only the club's federation setting is turned on; enableFederation, which the exchange tests
    // call, is not.
    Ini().vereniging.bondsLid = true;
    auto values = f.federationMember(QStringLiteral("Lid"));
    const qint64 id = f.add(values);
    QVERIFY(id);
    TLedenScherm &card = f.open();
    QVERIFY(card.Wijzigen());
    f.type(QStringLiteral("TELEFOON"), QStringLiteral("0123-456789"));
    QVERIFY(card.Opslaan());
    QCOMPARE(f.column(id, "TELEFOON").toString(), QStringLiteral("0123-456789"));
    // The changed phone number is stored, while AFMELDDATUM stays null and BONDSLID stays -1.
    QVERIFY(f.column(id, "AFMELDDATUM").isNull());
    QCOMPARE(f.column(id, "BONDSLID").toInt(), -1);
}

// A former federation member whose deregistration date has not passed comes
// back as a change, also when the first attempt to save failed.
void TestLedenScherm::reactivationSurvivesAFailedWrite()
{
    CardFixture f;
    // A check constraint that refuses the phone text kapot makes the first save fail in the
    // database after the card's own checks have passed.
    QVERIFY(f.run(QStringLiteral("ALTER TABLE LEDEN ADD CONSTRAINT CK_TEST_TELEFOON CHECK (TELEFOON IS NULL OR "
                                 "TELEFOON <> 'kapot')")));
    f.enableFederation();
    auto values = f.federationMember(QStringLiteral("Terug"));
    values.insert(QStringLiteral("BONDSLID"), 0);
    // BONDSLID 0 with a deregistration date ten days after today: the member has left the
    // federation, but that date is still ahead.
    values.insert(QStringLiteral("AFMELDDATUM"), today.addDays(10));
    const qint64 id = f.add(values);
    QVERIFY(id);
    f.settle(id);
    TLedenScherm &card = f.open();
    QVERIFY(f.data.MutatieLeden.locate(QStringLiteral("RECORD_ID"), {id}));
    QVERIFY(card.Wijzigen());
    // Ticking the box again reactivates the member. The save then fails on the constraint, stays
    // in edit mode and queues nothing.
    f.check(QStringLiteral("BONDSLID"))->setChecked(true);
    f.type(QStringLiteral("TELEFOON"), QStringLiteral("kapot"));
    QVERIFY(!card.Opslaan());
    QVERIFY(card.isEditing());
    QCOMPARE(f.count(QStringLiteral("TEVERZENDEN")), 0);
    // After the phone is corrected, the second save must still treat the reactivation as a change:
    // it clears the deregistration date and queues one request with the change function code.
    f.type(QStringLiteral("TELEFOON"), QStringLiteral("06-12345678"));
    QVERIFY(card.Opslaan());
    QVERIFY(f.column(id, "AFMELDDATUM").isNull());
    QCOMPARE(f.count(QStringLiteral("TEVERZENDEN")), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT \"FunctieCode\" FROM TEVERZENDEN")).toString(),
             FederationFunctionCode(FederationRequestKind::Change));
}

void TestLedenScherm::switchesHistoryAndBack()
{
    CardFixture f;
    auto current = f.address();
    current.insert(QStringLiteral("NAAM"), QStringLiteral("Actief"));
    auto former = f.address(QStringLiteral("9999 ZZ"), 3);
    former.insert(QStringLiteral("NAAM"), QStringLiteral("Oud"));
    QVERIFY(f.add(current));
    const qint64 old = f.add(former);
    // HISTORIE = 1 takes the second member out of the active set; after the refresh MutatieLeden
    // holds one row.
    QVERIFY(f.run(QStringLiteral("UPDATE LEDEN SET HISTORIE = 1 WHERE RECORD_ID = ?"), {old}));
    f.data.RefreshMutatieLeden();
    TLedenScherm &card = f.open();
    QVERIFY(card.windowTitle().startsWith(QStringLiteral("Ledenscherm (Actief) - Volgorde: ")));
    QCOMPARE(f.data.MutatieLeden.recordCount(), 1);

    // SwitchHistory moves the card to the history rows: the title changes, the former member
    // shows, adding is disabled and the contribution texts are empty.
    card.SwitchHistory();
    QVERIFY(card.isHistory());
    QVERIFY(card.windowTitle().startsWith(QStringLiteral("Ledenscherm (Historie) - Volgorde: ")));
    QCOMPARE(f.edit(QStringLiteral("NAAM"))->text(), QStringLiteral("Oud"));
    QVERIFY(!f.button("btnToevoegen")->isEnabled());
    QVERIFY(card.contributionTexts().join(QString()).isEmpty());

    // In history mode Opzeggen deletes the record after a question. No keeps both rows; Yes
    // deletes it, and the counter drops to 0/0 because no history rows remain.
    f.prompter.answer(PromptAnswer::No);
    QVERIFY(!card.Opzeggen());
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Weet u zeker dat u dit historie record wil verwijderen?"));
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 2);
    f.prompter.answer(PromptAnswer::Yes);
    QVERIFY(card.Opzeggen());
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 1);
    QCOMPARE(card.counterText(), QStringLiteral("0/0"));

    // Switching back shows the active member again and enables adding.
    card.SwitchHistory();
    QVERIFY(!card.isHistory());
    QCOMPARE(f.edit(QStringLiteral("NAAM"))->text(), QStringLiteral("Actief"));
    QVERIFY(f.button("btnToevoegen")->isEnabled());
}

void TestLedenScherm::showsContributionAndCounter()
{
    CardFixture f;
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Betaler"));
    // The stored contribution is 12.50 with BETAALPER K. The card shows 3,12 per kwartaal, a
    // quarter of 12.50 (3.125) written with two decimals and a decimal comma.
    values.insert(QStringLiteral("CONTRIBUTIE"), QVariant::fromValue(money("12.50")));
    values.insert(QStringLiteral("BETAALPER"), QStringLiteral("K"));
    QVERIFY(f.add(values));
    TLedenScherm &card = f.open();
    QCOMPARE(card.contributionTexts(),
             (QStringList{QStringLiteral("Contributie is:"), QStringLiteral("3,12"), QStringLiteral("per kwartaal")}));
    QCOMPARE(card.counterText(), QStringLiteral("1/1 *"));

    // A click on "Gemerkt" while browsing saves the mark at once.
    const qint64 id = f.currentId();
    // A real mouse click goes through the check box's click handling. That writes GEMERKT at once
    // (-1 in the row) without putting the card in edit mode.
    QTest::mouseClick(f.check(QStringLiteral("GEMERKT")), Qt::LeftButton);
    QVERIFY(!card.isEditing());
    QCOMPARE(f.column(id, "GEMERKT").toInt(), -1);
    QVERIFY(f.check(QStringLiteral("GEMERKT"))->isChecked());
}

void TestLedenScherm::fieldExitRefuses_data()
{
    // Each row names a field, the text typed, the message expected when focus leaves the field and
    // the text left in the edit; an empty shownAfter means the edit was emptied.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shownAfter");
    // X for sex is refused but stays in the edit.
    QTest::newRow("sex") << "GESLACHT"
                         << "X"
                         << "Alleen (M)an, (V)rouw of spatie."
                         << "X";
    // 31 February is no date, so the edit is emptied.
    QTest::newRow("no date") << "GEBOREN"
                             << "31-02-1990"
                             << "31-02-1990 is geen geldige datum"
                             << "";
    // One day after the fixture's today lies in the future and is refused, but the text stays.
    QTest::newRow("born tomorrow") << "GEBOREN"
                                   << "16-06-2026"
                                   << "Geboortedatum kan niet in de toekomst liggen."
                                   << "16-06-2026";
}

// Leaving a control with a wrong value shows why; the value never reaches
// the database.
void TestLedenScherm::fieldExitRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, shownAfter);
    CardFixture f;
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Veld"));
    const qint64 id = f.add(values);
    TLedenScherm &card = f.open();
    // Focus events only reach widgets in the active window, so the card is activated and the test
    // waits for that before moving the focus.
    QApplication::setActiveWindow(&card);
    QVERIFY(QTest::qWaitForWindowActive(&card));
    QVERIFY(card.Wijzigen());
    QLineEdit *edit = f.edit(field);
    // The focus must be in the field before the text is set and leave it afterwards, because the
    // check runs on leaving the field.
    edit->setFocus();
    edit->setText(typed);
    f.prompter.clear();
    // Moving the focus to PLAATS triggers the exit check of the field under test.
    f.edit(QStringLiteral("PLAATS"))->setFocus();
    QCOMPARE(f.prompter.lastText(), message);
    QCOMPARE(edit->text(), shownAfter);
    // Annuleren drops the edit; the column is then checked to be null or empty, proving the wrong
    // value was never written.
    card.Annuleren();
    QVERIFY(f.column(id, field).isNull() || f.column(id, field).toString().isEmpty());
}

void TestLedenScherm::postcodeFillsPlace()
{
    CardFixture f;
    // PostcodeControle turns the postcode check on, and PCTABEL gets a row naming Amsterdam for
    // the lookup.
    QVERIFY(SysVars().SetBool(QStringLiteral("Basis"), QStringLiteral("PostcodeControle"), true));
    QVERIFY(f.run(QStringLiteral("INSERT INTO PCTABEL (ITEM, NAAM) VALUES (1999, 'Amsterdam')")));
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Verhuizer"));
    // LAND starts as BELGIE so the test can see it cleared once a Dutch postcode is typed.
    values.insert(QStringLiteral("LAND"), QStringLiteral("BELGIE"));
    const qint64 id = f.add(values);
    TLedenScherm &card = f.open();
    QApplication::setActiveWindow(&card);
    QVERIFY(QTest::qWaitForWindowActive(&card));
    QVERIFY(card.Wijzigen());
    QLineEdit *postcode = f.edit(QStringLiteral("POSTCODE"));
    postcode->setFocus();
    postcode->clear();
    // keyClicks sends real key events, so the edit's own handling runs: 1500XY becomes 1500 XY,
    // PLAATS is filled from PCTABEL and LAND is emptied.
    QTest::keyClicks(postcode, QStringLiteral("1500XY"));
    QCOMPARE(postcode->text(), QStringLiteral("1500 XY"));
    QCOMPARE(f.edit(QStringLiteral("PLAATS"))->text(), QStringLiteral("Amsterdam"));
    QCOMPARE(f.edit(QStringLiteral("LAND"))->text(), QString());

    // An invalid postcode asks; No empties it and keeps the focus there.
    postcode->clear();
    // B-1000 is not a Dutch postcode, so leaving the edit asks whether to continue. No empties the
    // edit and puts the focus back in it; QTRY waits because the focus returns later.
    QTest::keyClicks(postcode, QStringLiteral("B-1000"));
    f.prompter.clear();
    f.prompter.answer(PromptAnswer::No);
    f.edit(QStringLiteral("NAAM"))->setFocus();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Ongeldige Nederlandse postcode ingegeven. Doorgaan?"));
    QCOMPARE(postcode->text(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), postcode);
    // A valid postcode typed again and the focus moved off lets the save store the postcode, the
    // looked-up place and an empty country.
    QTest::keyClicks(postcode, QStringLiteral("1500XY"));
    f.edit(QStringLiteral("NAAM"))->setFocus();
    QVERIFY(card.Opslaan());
    QCOMPARE(f.column(id, "POSTCODE").toString(), QStringLiteral("1500 XY"));
    QCOMPARE(f.column(id, "PLAATS").toString(), QStringLiteral("Amsterdam"));
    QVERIFY(f.column(id, "LAND").toString().isEmpty());
}

// The main menu opens one card, switches to the card's menu bars and back.
void TestLedenScherm::extraFieldsOfEveryType()
{
    CardFixture f;
    // VELDVISIBLE in EXTINST decides which extra fields get controls. EXTRA9, EXTRA7 and EXTRA8
    // hold a date, a whole number and a decimal.
    QVERIFY(
        f.run(QStringLiteral("UPDATE EXTINST SET VELDVISIBLE = 1 WHERE VELDNAAM IN ('EXTRA9', 'EXTRA7', 'EXTRA8')")));
    auto values = f.address();
    values.insert(QStringLiteral("EXTRA9"), QDate(2020, 2, 1));
    values.insert(QStringLiteral("EXTRA7"), 7);
    values.insert(QStringLiteral("EXTRA8"), QStringLiteral("12.5"));
    const qint64 id = f.add(values);
    QVERIFY(id);
    TLedenScherm &card = f.open();
    // Display uses dd-mm-yyyy and a decimal comma with two decimals, so 12.5 shows as 12,50.
    QCOMPARE(f.edit(QStringLiteral("EXTRA9"))->text(), QStringLiteral("01-02-2020"));
    QCOMPARE(f.edit(QStringLiteral("EXTRA7"))->text(), QStringLiteral("7"));
    QCOMPARE(f.edit(QStringLiteral("EXTRA8"))->text(), QStringLiteral("12,50"));

    QVERIFY(card.Wijzigen());
    // twaalf is not a number, so the save refuses and editing goes on.
    f.type(QStringLiteral("EXTRA8"), QStringLiteral("twaalf"));
    QVERIFY(!card.Opslaan());
    QVERIFY(card.isEditing());
    // 3,455 is stored at two decimals as 3.46 and shown as 3,46. The query joins both columns into
    // one text, here 8/3.46.
    f.type(QStringLiteral("EXTRA8"), QStringLiteral("3,455"));
    f.type(QStringLiteral("EXTRA7"), QStringLiteral("8"));
    QVERIFY(card.Opslaan());
    const QString stored = QStringLiteral("SELECT CAST(EXTRA7 AS VARCHAR(10)) || '/' || CAST(EXTRA8 AS VARCHAR(20)) "
                                          "FROM EXTLEDEN WHERE RECORD_ID = ?");
    QCOMPARE(f.value(stored, {id}).toString(), QStringLiteral("8/3.46"));
    QCOMPARE(f.edit(QStringLiteral("EXTRA8"))->text(), QStringLiteral("3,46"));

    // Edited definitions show at once, and a rebuild keeps what was typed.
    QVERIFY(!f.edit(QStringLiteral("EXTRA1")));
    // EXTRA1 had no edit. Making it visible and calling FieldDefinitionsChanged while editing
    // rebuilds the controls, adds EXTRA1 and keeps the unsaved 9 in EXTRA7, which the next save
    // stores.
    QVERIFY(f.run(QStringLiteral("UPDATE EXTINST SET VELDVISIBLE = 1 WHERE VELDNAAM = 'EXTRA1'")));
    QVERIFY(card.Wijzigen());
    f.type(QStringLiteral("EXTRA7"), QStringLiteral("9"));
    f.data.FieldDefinitionsChanged();
    QVERIFY(f.edit(QStringLiteral("EXTRA1")));
    QCOMPARE(f.edit(QStringLiteral("EXTRA7"))->text(), QStringLiteral("9"));
    QVERIFY(card.Opslaan());
    QCOMPARE(f.value(stored, {id}).toString(), QStringLiteral("9/3.46"));
}

// The display length and decimals chosen for a field only change how it is
// shown: a save of the card never cuts or clears the stored value.
void TestLedenScherm::panelFieldsKeepWhatIsStored()
{
    CardFixture f;
    // VELDLENGTE 10 and 0 and VELDDECIMALEN 0 are display settings; the values stored are longer
    // or more precise than those settings.
    QVERIFY(f.run(QStringLiteral("UPDATE EXTINST SET VELDVISIBLE = 1, VELDLENGTE = 10 WHERE VELDNAAM = 'EXTRA1'")));
    QVERIFY(f.run(QStringLiteral("UPDATE EXTINST SET VELDVISIBLE = 1, VELDLENGTE = 0 WHERE VELDNAAM = 'EXTRA2'")));
    QVERIFY(f.run(QStringLiteral("UPDATE EXTINST SET VELDVISIBLE = 1, VELDDECIMALEN = 0 WHERE VELDNAAM = 'EXTRA8'")));
    const QString longText = QStringLiteral("Dertig tekens lang, tot hier..");
    // Pins the text at 30 characters, so the maxLength expectation below is tied to it.
    QCOMPARE(longText.size(), 30);
    auto values = f.address();
    values.insert(QStringLiteral("EXTRA1"), longText);
    values.insert(QStringLiteral("EXTRA2"), QStringLiteral("kort"));
    values.insert(QStringLiteral("EXTRA8"), QStringLiteral("12.75"));
    const qint64 id = f.add(values);
    QVERIFY(id);
    TLedenScherm &card = f.open();
    // maxLength is 30 although the display length is 10, so the whole stored text fits in the
    // edit.
    QCOMPARE(f.edit(QStringLiteral("EXTRA1"))->maxLength(), 30);
    QCOMPARE(f.edit(QStringLiteral("EXTRA1"))->text(), longText);
    QCOMPARE(f.edit(QStringLiteral("EXTRA2"))->text(), QStringLiteral("kort"));
    // With zero display decimals, 12.75 still shows as 12,75.
    QCOMPARE(f.edit(QStringLiteral("EXTRA8"))->text(), QStringLiteral("12,75"));
    // The display length sets the width only.
    QVERIFY(f.edit(QStringLiteral("EXTRA1"))->minimumWidth() > f.edit(QStringLiteral("EXTRA2"))->minimumWidth());

    QVERIFY(card.Wijzigen());
    // Only the name changes; the save must write the extra fields back unchanged.
    f.type(QStringLiteral("NAAM"), QStringLiteral("Anders"));
    QVERIFY(card.Opslaan());
    // Reads an EXTLEDEN column as text through a cast, so the decimal comes back with a point,
    // such as 12.75.
    const auto extra = [&](const char *column) {
        return f
            .value(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM EXTLEDEN WHERE RECORD_ID = ?")
                       .arg(QLatin1String(column)),
                   {id})
            .toString();
    };
    QCOMPARE(f.column(id, "NAAM").toString(), QStringLiteral("Anders"));
    QCOMPARE(extra("EXTRA1"), longText);
    QCOMPARE(extra("EXTRA2"), QStringLiteral("kort"));
    QCOMPARE(extra("EXTRA8"), QStringLiteral("12.75"));
}

void TestLedenScherm::federationFieldsFollowTheSchema()
{
    CardFixture f;
    f.enableFederation();
    // Adds four columns to BNDLEDEN and registers each in BNDINST through SP_BNDINST_ADD, so the
    // card builds controls for them.
    QVERIFY(f.run(QStringLiteral("ALTER TABLE BNDLEDEN ADD \"Wedstrijd\" VARCHAR(1), ADD \"Akkoord\" VARCHAR(1), "
                                 "ADD \"Niveau\" VARCHAR(5), ADD \"Disciplines\" VARCHAR(20)")));
    for (const char *name : {"Wedstrijd", "Akkoord", "Niveau", "Disciplines"})
        QVERIFY(f.run(QStringLiteral("EXECUTE PROCEDURE SP_BNDINST_ADD(?, ?, 'Tekst', 20, 20, 0, 0, 1)"),
                      {QString::fromLatin1(name), QString::fromLatin1(name)}));
    // Each element gives a field a list of values. The test expects a check box for Wedstrijd,
    // combo boxes for Akkoord and Niveau and a multi-select for Disciplines; Sportklasse, not
    // listed, stays a line edit.
    f.data.SetFederationElements({{QStringLiteral("Wedstrijd"), {0, 1, QStringLiteral("J;N")}},
                                  {QStringLiteral("AKKOORD"), {1, 1, QStringLiteral("1;0")}},
                                  {QStringLiteral("Niveau"), {0, 1, QStringLiteral("A;B;C")}},
                                  {QStringLiteral("Disciplines"), {0, -1, QStringLiteral("Baan;Weg;Veld")}}});
    auto values = f.federationMember(QStringLiteral("Bondslid"));
    values.insert(QStringLiteral("Niveau"), QStringLiteral("B"));
    // Choices of a multi-select are stored between tildes; ~Baan~ holds one choice.
    values.insert(QStringLiteral("Disciplines"), QStringLiteral("~Baan~"));
    const qint64 id = f.add(values);
    QVERIFY(id);
    TLedenScherm &card = f.open();
    auto *wedstrijd = card.findChild<QCheckBox *>(QStringLiteral("chkWedstrijd"));
    auto *akkoord = card.findChild<QComboBox *>(QStringLiteral("cbAkkoord"));
    auto *niveau = card.findChild<QComboBox *>(QStringLiteral("cbNiveau"));
    auto *disciplines = card.findChild<TDBMultiSelect *>(QStringLiteral("msDisciplines"));
    QPushButton *changeDisciplines = f.button(QStringLiteral("btnWijzigDisciplines"));
    QVERIFY(wedstrijd && akkoord && niveau && disciplines && changeDisciplines);
    QVERIFY(f.edit(QStringLiteral("Sportklasse"))); // not described by the schema
    // Wedstrijd has no stored value, so it starts partially checked. Akkoord starts empty, Niveau
    // on B of three items, Disciplines with one entry, and its change button is disabled while
    // browsing.
    QCOMPARE(wedstrijd->checkState(), Qt::PartiallyChecked);
    QCOMPARE(akkoord->currentText(), QString());
    QCOMPARE(niveau->currentText(), QStringLiteral("B"));
    QCOMPARE(niveau->count(), 3);
    QCOMPARE(disciplines->count(), 1);
    QVERIFY(!changeDisciplines->isEnabled());
    // Replaces the multi-select's choice dialog with one returning Baan and Veld, so clicking the
    // change button needs no user.
    disciplines->setChooser([](const QStringList &, const QStringList &, int, bool) {
        return std::optional<QStringList>(QStringList{QStringLiteral("Baan"), QStringLiteral("Veld")});
    });

    QVERIFY(card.Wijzigen());
    QCOMPARE(wedstrijd->checkState(), Qt::Unchecked); // undecided becomes its unchecked value
    f.prompter.clear();
    // Akkoord is required, so the save refuses with "Veld Akkoord is verplicht." until a value is
    // chosen.
    QVERIFY(!card.Opslaan());
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Veld Akkoord is verplicht."));
    // setCurrentIndex does not emit activated, the signal a user's pick sends, so the lambda emits
    // it by hand.
    const auto choose = [](QComboBox *combo, const QString &text) {
        combo->setCurrentIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex());
    };
    choose(akkoord, QStringLiteral("Nee"));
    choose(niveau, QStringLiteral("C"));
    QVERIFY(changeDisciplines->isEnabled());
    QTest::mouseClick(changeDisciplines, Qt::LeftButton);
    QVERIFY(card.Opslaan());
    const QString stored = QStringLiteral("SELECT \"Wedstrijd\" || \"Akkoord\" || \"Niveau\" || \"Disciplines\" "
                                          "FROM BNDLEDEN WHERE RECORD_ID = ?");
    // The joined row reads N0C~Baan~Veld~: unchecked Wedstrijd as N, Nee as 0, Niveau C, and the
    // two disciplines between tildes. The record id is bound as a string here.
    QCOMPARE(f.value(stored, {QString::number(id)}).toString(), QStringLiteral("N0C~Baan~Veld~"));
    QCOMPARE(disciplines->count(), 2);
    QCOMPARE(akkoord->currentText(), QStringLiteral("Nee"));
}

void TestLedenScherm::accountHolderButtons()
{
    CardFixture f;
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Rekening"));
    // PB_STATUS 1 is set so the test can see it cleared after the account holder's name is stored.
    values.insert(QStringLiteral("PB_STATUS"), QStringLiteral("1"));
    const qint64 id = f.add(values);
    TLedenScherm &card = f.open();
    // With no account number, the alternative-address button shows the stored LeegBgNr message.
    QTest::mouseClick(f.button(QStringLiteral("btnAfwAdres")), Qt::LeftButton);
    QCOMPARE(f.prompter.lastText(), StoredMessageText(QStringLiteral("LeegBgNr")));

    // A number typed on the card counts before it is saved.
    QVERIFY(card.Wijzigen());
    // The nine-digit number is typed but not saved; the Te naam button already uses it and answers
    // with the OnlyPostNr message.
    f.type(QStringLiteral("BGNUMMER"), QStringLiteral("123456789"));
    f.prompter.clear();
    QTest::mouseClick(f.button(QStringLiteral("btnTeNaam")), Qt::LeftButton);
    QCOMPARE(f.prompter.lastText(), StoredMessageText(QStringLiteral("OnlyPostNr")));
    f.type(QStringLiteral("BGNUMMER"), QStringLiteral("P1234567"));
    QVERIFY(card.Opslaan());

    // DialogDriver fills and accepts the next dialog with the two given texts. The test expects
    // one page, Te naamstelling, and a TENAAM row for P1234567.
    DialogDriver driver;
    driver.add({QStringLiteral("J. Jansen"), QStringLiteral("Utrecht")});
    QTest::mouseClick(f.button(QStringLiteral("btnTeNaam")), Qt::LeftButton);
    QCOMPARE(driver.pagesShown(), QStringList{QStringLiteral("Te naamstelling")});
    QCOMPARE(f.value(QStringLiteral("SELECT NAAM FROM TENAAM WHERE BGNUMMER = 'P1234567'")).toString(),
             QStringLiteral("J. Jansen"));
    // After the holder is registered, PB_STATUS is null and the card is not editing.
    QVERIFY(f.column(id, QStringLiteral("PB_STATUS")).isNull());
    QVERIFY(!card.isEditing());
}

void TestLedenScherm::commandsDriveTheCard()
{
    CardFixture f;
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Menu"));
    QVERIFY(f.add(values));
    // The same address map with a new name makes a second member, which is then moved to history.
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Vroeger"));
    const qint64 former = f.add(values);
    QVERIFY(f.run(QStringLiteral("UPDATE LEDEN SET HISTORIE = 1 WHERE RECORD_ID = ?"), {former}));
    // ProgramWindow opens the card from the menu. Running the command again keeps a single
    // sub-window and the card's menu bar.
    ProgramWindow program;
    CommandManager &commands = program.commands;
    TMainForm &mainForm = program.mainForm;
    TLedenScherm *card = program.card();
    QVERIFY(card);
    QCOMPARE(mainForm.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(mainForm.currentBar(), MenuBarKind::MemberCard);
    commands.execute(QStringLiteral("actLedenScherm"));
    QCOMPARE(mainForm.mdiArea()->subWindowList().size(), 1);

    // The history command toggles. First it switches to history and its menu bar; after the
    // history delete has removed the former member, it switches back to the card's bar.
    commands.execute(QStringLiteral("actCreateHistorieLedenSchermExecute"));
    QVERIFY(card->isHistory());
    QCOMPARE(mainForm.currentBar(), MenuBarKind::MemberHistory);
    f.prompter.answer(PromptAnswer::Yes);
    commands.execute(QStringLiteral("actHistorieVerwijderen"));
    QCOMPARE(f.count(QStringLiteral("LEDEN"), QStringLiteral("RECORD_ID = ?"), {former}), 0);
    commands.execute(QStringLiteral("actCreateHistorieLedenSchermExecute"));
    QCOMPARE(mainForm.currentBar(), MenuBarKind::MemberCard);

    // Lidkaart wijzigen starts editing. After Annuleren the close command closes the card, and the
    // main menu bar returns once the card is gone.
    commands.execute(QStringLiteral("actLidkaartWijzigen"));
    QVERIFY(card->isEditing());
    card->Annuleren();
    commands.execute(QStringLiteral("actVensterSluiten"));
    QTRY_VERIFY(!TLedenScherm::instance());
    QCOMPARE(mainForm.currentBar(), MenuBarKind::Main);
}

void TestLedenScherm::findBarOrdersAndListToggle()
{
    CardFixture f;
    // Visser and Bakker get different postcodes, so name order and postcode order put them first
    // in turn.
    for (const auto &[name, postcode] : {std::pair{"Visser", "1000 AA"}, std::pair{"Bakker", "9999 ZZ"}}) {
        auto values = f.address(QString::fromLatin1(postcode));
        values.insert(QStringLiteral("NAAM"), QString::fromLatin1(name));
        QVERIFY(f.add(values));
    }
    ProgramWindow program;
    CommandManager &commands = program.commands;
    TLedenScherm *card = program.card();
    QVERIFY(card);
    f.card = card; // for the field look-ups; the main window owns it
    // The card opens in name order, on Bakker.
    QCOMPARE(card->windowTitle(), QStringLiteral("Ledenscherm (Actief) - Volgorde: naam"));
    QCOMPARE(f.edit(QStringLiteral("NAAM"))->text(), QStringLiteral("Bakker"));

    // Typing in the find bar goes to the nearest member in the chosen order.
    auto *findBar = card->findChild<TfraFind *>(QStringLiteral("fraFind"));
    QVERIFY(findBar);
    // Typing vi goes to Visser.
    QTest::keyClicks(findBar->searchEdit(), QStringLiteral("vi"));
    QCOMPARE(f.edit(QStringLiteral("NAAM"))->text(), QStringLiteral("Visser"));

    // The postcode order from the menu reaches the card's find bar and caption.
    commands.execute(QString::fromLatin1(MemberOrderCommand(2)));
    QVERIFY(card->windowTitle().startsWith(QStringLiteral("Ledenscherm (Actief) - Volgorde: postcode")));
    QCOMPARE(f.data.MutatieLeden.indexFieldNames().section(QLatin1Char(';'), 0, 0), QStringLiteral("POSTCODE"));

    // "Lijst" opens the member list beside the card and closes it again.
    QPushButton *list = f.button(QStringLiteral("btnLijst"));
    QVERIFY(list->isEnabled());
    // Lijst is checkable. The first click opens the TLedenBrowse instance and checks the button;
    // the second closes the list, and both the instance and the check clear later, hence QTRY.
    QTest::mouseClick(list, Qt::LeftButton);
    QVERIFY(TLedenBrowse::instance());
    QVERIFY(list->isChecked());
    QTest::mouseClick(list, Qt::LeftButton);
    QTRY_VERIFY(!TLedenBrowse::instance());
    QTRY_VERIFY(!list->isChecked());
    // Released before closing, so the fixture's destructor does not delete a card the main window
    // disposes of.
    f.card = nullptr;
    commands.execute(QStringLiteral("actVensterSluiten"));
    QTRY_VERIFY(!TLedenScherm::instance());
}

// While the card edits a member, neither the list nor a move of the dataset
// stores that member past the card's checks; closing the card closes the list.
void TestLedenScherm::listCannotSaveTheCardsEdit()
{
    CardFixture f;
    for (const char *name : {"Aap", "Beer"}) {
        auto values = f.address();
        values.insert(QStringLiteral("NAAM"), QString::fromLatin1(name));
        QVERIFY(f.add(values));
    }
    ProgramWindow program;
    TLedenScherm *card = program.card();
    QVERIFY(card);
    f.card = card;
    QTest::mouseClick(f.button(QStringLiteral("btnLijst")), Qt::LeftButton);
    TLedenBrowse *list = TLedenBrowse::instance();
    QVERIFY(list);
    QVERIFY(list->isEnabled());
    const qint64 id = f.currentId();

    // Entering edit mode disables the list window and the Lijst button.
    QVERIFY(card->Wijzigen());
    QVERIFY(!list->isEnabled());
    QVERIFY(!f.button(QStringLiteral("btnLijst"))->isEnabled());
    // The invoice list has no window yet: its button stays off.
    QVERIFY(!f.button(QStringLiteral("btnNotas"))->isEnabled());
    // Empties the name both in the edit and in the dataset's field, so the row itself is invalid.
    f.type(QStringLiteral("NAAM"), QString());
    f.data.MutatieLeden.setValue(QStringLiteral("NAAM"), QVariant());
    // Any other way the row could be posted goes through the member save.
    f.prompter.clear();
    // Moving the dataset would post the row. The post goes through the member save, which refuses
    // with naamVerpl alone, so next() fails and the card keeps editing.
    QVERIFY(!f.data.MutatieLeden.next());
    QCOMPARE(f.prompter.texts(), QStringList{naamVerpl});
    QVERIFY(card->isEditing());
    // A refresh of the member datasets also leaves the edit in place, and the stored name is still
    // Aap.
    f.data.RefreshMemberDatasets();
    QVERIFY(card->isEditing());
    QCOMPARE(f.column(id, "NAAM").toString(), QStringLiteral("Aap"));

    card->Annuleren();
    QVERIFY(list->isEnabled());
    f.card = nullptr;
    // Closing the card also closes the list.
    program.commands.execute(QStringLiteral("actVensterSluiten"));
    QTRY_VERIFY(!TLedenScherm::instance());
    QTRY_VERIFY(!TLedenBrowse::instance());
}

void TestLedenScherm::groupsAreChangedFromTheCard()
{
    CardFixture f;
    // Adds two groups through SP_GROEPEN_ADD and turns on UseGroepen, so the card shows its group
    // buttons.
    for (const char *code : {"JEU", "SEN"})
        QVERIFY(ExecuteProcValues("SP_GROEPEN_ADD", {code, "", "", "", "", "", "", "0", "", 0}));
    QVERIFY(SysVars().SetBool(QStringLiteral("Diversen"), QStringLiteral("UseGroepen"), true));
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Groep"));
    const qint64 id = f.add(values);
    QVERIFY(id);
    TLedenScherm &card = f.open();
    QPushButton *change = f.button(QStringLiteral("btnWijzigGroepen"));
    // The memberships change while the member is being changed.
    QVERIFY(!change->isEnabled());
    QVERIFY(card.Wijzigen());
    QVERIFY(change->isEnabled());
    // The dialog is modal, so the click blocks. A zero-delay timer runs once the dialog's event
    // loop has started; it toggles the membership of JEU and accepts.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TGroepenDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(dialog->membershipRows().locate("GROEPSCODE", {"JEU"}));
        dialog->toggleMembership();
        dialog->accept();
    });
    QTest::mouseClick(change, Qt::LeftButton);
    // The membership is written at once, not by the member save: the row reads JEU and
    // GroepenPerLid has one row, and the edit is cancelled afterwards.
    QCOMPARE(ReadGroupMemberships(f.connection(), id), QStringList{"JEU"});
    QCOMPARE(f.data.GroepenPerLid.recordCount(), 1);
    // Annuleren ends editing and disables the change button again, while Details stays enabled.
    card.Annuleren();
    QVERIFY(!change->isEnabled());

    QPushButton *details = f.button(QStringLiteral("btnDetails"));
    QVERIFY(details->isEnabled());
    QString shownGroup;
    // Same timer technique: checks that the dialog opens on its data page, reads the group code
    // shown, then rejects.
    QTimer::singleShot(0, [&shownGroup] {
        auto *dialog = qobject_cast<TGroepenDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->currentPage(), TGroepenDlg::GegevensPage);
        shownGroup = dialog->detailCodeLabel()->text();
        dialog->reject();
    });
    QTest::mouseClick(details, Qt::LeftButton);
    QCOMPARE(shownGroup, QStringLiteral("JEU"));
}

void TestLedenScherm::closingAsksForUnsavedChanges_data()
{
    // answer is the prompter's reply to the unsaved-changes question, closed is what close()
    // should return, and storedName is the name in the row afterwards.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("storedName");
    QTest::newRow("yes saves") << int(PromptAnswer::Yes) << true << "Nieuw";
    QTest::newRow("no discards") << int(PromptAnswer::No) << true << "Oud";
    QTest::newRow("cancel stays open") << int(PromptAnswer::Cancel) << false << "Oud";
}

void TestLedenScherm::closingAsksForUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, storedName);
    CardFixture f;
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Oud"));
    const qint64 id = f.add(values);
    QVERIFY(id);
    TLedenScherm &card = f.open();
    QVERIFY(card.Wijzigen());
    f.type(QStringLiteral("NAAM"), QStringLiteral("Nieuw"));
    f.prompter.clear();
    // Yes saves Nieuw and closes, No closes without saving, and Cancel keeps the card open; the
    // first question is the same in every row.
    f.prompter.answer(PromptAnswer(answer));
    QCOMPARE(card.close(), closed);
    QCOMPARE(f.prompter.texts().value(0),
             QStringLiteral("De wijzigingen van dit lid zijn nog niet opgeslagen. Wilt u ze opslaan?"));
    QCOMPARE(f.column(id, QStringLiteral("NAAM")).toString(), storedName);
}

void TestLedenScherm::closingTheProgramAsksTheCard()
{
    CardFixture f;
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Oud"));
    const qint64 id = f.add(values);
    ProgramWindow program;
    TMainForm &mainForm = program.mainForm;
    TLedenScherm *card = program.card();
    QVERIFY(card && card->Wijzigen());
    // The name is changed in edit mode on the card the main window opened.
    card->findChild<QLineEdit *>(QStringLiteral("edNAAM"))->setText(QStringLiteral("Nieuw"));

    f.prompter.clear();
    // Closing the main form asks the card first. Cancel stops the whole close, so the card remains
    // with its edit and only one question was shown.
    f.prompter.answer(PromptAnswer::Cancel);
    QVERIFY(!mainForm.close());
    QCOMPARE(TLedenScherm::instance(), card);
    QVERIFY(card->isEditing());
    QCOMPARE(f.prompter.texts().size(), 1); // no close-down message while the program stays open

    f.prompter.clear();
    // Yes saves the name and lets the program close; the last message is the close-down notice.
    f.prompter.answer(PromptAnswer::Yes);
    QVERIFY(mainForm.close());
    QVERIFY(!TLedenScherm::instance());
    QCOMPARE(f.column(id, QStringLiteral("NAAM")).toString(), QStringLiteral("Nieuw"));
    QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("Quorix wordt nu afgesloten.")));
}

void TestLedenScherm::lockedCardClosesAfterSave()
{
    CardFixture f;
    auto first = f.address();
    first.insert(QStringLiteral("NAAM"), QStringLiteral("Eerste"));
    auto second = f.address(QStringLiteral("4321 BA"), 2);
    second.insert(QStringLiteral("NAAM"), QStringLiteral("Tweede"));
    QVERIFY(f.add(first));
    const qint64 id = f.add(second);
    TLedenScherm &card = f.open();
    // ShowMember with an id that does not exist fails with a message and does not lock the card.
    QVERIFY(!card.ShowMember(99));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Dit lid komt niet meer voor!"));
    QVERIFY(!card.isLocked());
    // Showing one member locks the card on it: moving to the next member and adding are disabled,
    // and a save closes the card.
    QVERIFY(card.ShowMember(id));
    QCOMPARE(f.edit(QStringLiteral("NAAM"))->text(), QStringLiteral("Tweede"));
    QVERIFY(!f.button("navVolgende")->isEnabled());
    QVERIFY(!f.button("btnToevoegen")->isEnabled());
    QVERIFY(card.Wijzigen());
    f.type(QStringLiteral("TELEFOON"), QStringLiteral("0101"));
    QVERIFY(card.Opslaan());
    QCOMPARE(f.column(id, "TELEFOON").toString(), QStringLiteral("0101"));
    // The card was opened with WA_DeleteOnClose off, so after the closing save it still exists and
    // is only hidden.
    QVERIFY(!card.isVisible());
}

void TestLedenScherm::lockedCardLocksTheMenus()
{
    CardFixture f;
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Slot"));
    const qint64 id = f.add(values);
    ProgramWindow program;
    CommandManager &commands = program.commands;
    TMainForm &mainForm = program.mainForm;
    TLedenScherm *card = program.card();
    QVERIFY(card && card->ShowMember(id));
    // Finds a top-level menu by its text with the & mnemonic markers removed, or returns null.
    const auto menu = [&mainForm](const QString &title) -> QAction * {
        for (QAction *action : mainForm.menuBar()->actions())
            if (QString(action->text()).remove(u'&') == title)
                return action;
        return nullptr;
    };
    // While the card is locked on a member, only the Bestand menu stays enabled, along with
    // closing the window and ending the program; the extra-field command and the find bar's field
    // chooser are disabled.
    for (const char *title : {"Lidkaart", "Opties", "Afdrukken", "Nota's", "Venster"})
        QVERIFY2(!menu(QString::fromUtf8(title))->isEnabled(), title);
    QVERIFY(menu(QStringLiteral("Bestand"))->isEnabled());
    QVERIFY(commands.action(QStringLiteral("actVensterSluiten"))->isEnabled());
    QVERIFY(commands.action(QStringLiteral("ActLidKaartEindeApp"))->isEnabled());
    QVERIFY(!commands.action(QStringLiteral("actBeheerExtraVelden"))->isEnabled());
    QVERIFY(!card->findChild<TfraFind *>()->fieldNameBox()->isEnabled());

    // A save on the locked card closes it. After that the main bar returns and every menu is
    // enabled again.
    QVERIFY(card->Wijzigen());
    QVERIFY(card->Opslaan());
    QTRY_VERIFY(!TLedenScherm::instance());
    QCOMPARE(mainForm.currentBar(), MenuBarKind::Main);
    QVERIFY(commands.action(QStringLiteral("actBeheerExtraVelden"))->isEnabled());
    for (QAction *action : mainForm.menuBar()->actions())
        QVERIFY(action->isEnabled());
}

void TestLedenScherm::pendingFederationChangeWarns()
{
    CardFixture f;
    f.enableFederation();
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Wachtend"));
    const qint64 id = f.add(values);
    // With BONDSSTATUS 2 on the row, Wijzigen asks first. No keeps the card out of edit mode; Yes
    // enters it.
    QVERIFY(f.run(QStringLiteral("UPDATE LEDEN SET BONDSSTATUS = 2 WHERE RECORD_ID = ?"), {id}));
    f.data.RefreshMutatieLeden();
    TLedenScherm &card = f.open();
    f.prompter.clear();
    f.prompter.answer(PromptAnswer::No);
    QVERIFY(!card.Wijzigen());
    QVERIFY(!card.isEditing());
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Vorige wijziging is nog niet verwerkt door de bond.\n"
                                                   "Het wordt afgeraden om nu wijzigingen aan te brengen.\n"
                                                   "Wilt u toch doorgaan met wijzigen van dit lid?"));
    f.prompter.answer(PromptAnswer::Yes);
    QVERIFY(card.Wijzigen());
    QVERIFY(card.isEditing());
}

void TestLedenScherm::memoWritesBackWhileEditing()
{
    // The third argument sets whether the memo can be edited; with false it is read-only.
    TMemoDlg dialog(QStringLiteral("Jansen, P."), QStringLiteral("eerste"), false);
    QVERIFY(dialog.memo()->isReadOnly());
    TMemoDlg editable(QStringLiteral("Jansen, P."), QStringLiteral("eerste"), true);
    editable.memo()->setPlainText(QStringLiteral("tweede"));
    // text() returns what is in the memo now, not the text passed to the constructor.
    QCOMPARE(editable.text(), QStringLiteral("tweede"));
    // The name label shows the name followed by two spaces.
    QCOMPARE(editable.findChild<QLabel *>(QStringLiteral("lblNaam"))->text(), QStringLiteral("Jansen, P.  "));
}

void TestLedenScherm::memoFrameEnlargesAndRestores()
{
    QWidget parent;
    parent.resize(400, 300);
    auto *frame = new TFrameMemoEdit(&parent);
    frame->setGeometry(10, 10, 120, 60);
    parent.show();
    frame->memo()->setPlainText(QStringLiteral("een\ntwee"));
    // Enlarge fills the parent's whole rect; Restore returns to the geometry from before.
    frame->Enlarge();
    QCOMPARE(frame->geometry(), parent.rect());
    QTextCursor cursor = frame->memo()->textCursor();
    cursor.movePosition(QTextCursor::End);
    frame->memo()->setTextCursor(cursor);
    // With the cursor at the end of "een\ntwee", the status shows row 2, column 5: twee has four
    // characters and counting starts at 1.
    QCOMPARE(frame->statusText(), QStringLiteral("Rij: 2   Kolom: 5"));
    frame->Restore();
    QCOMPARE(frame->geometry(), QRect(10, 10, 120, 60));
}

// Writes the member card to $QUORIX_SCREENSHOT_DIR/member-card.png, for the docs.
// A secretary's morning on the demo club: find a member, move a household,
// cancel another member, and the rows hold what the card promised.
void TestLedenScherm::demoClubDay()
{
    CardFixture f;
    // A 300-member demo club dated on the fixture's today; FillDemoClub reports a failure through
    // error.
    DemoClubOptions options;
    options.members = 300;
    options.today = today;
    DemoClubResult result;
    QString error;
    QVERIFY2(FillDemoClub(f.connection(), options, &result, &error), qPrintable(error));
    TLedenScherm &card = f.open();
    // Takes the number after the slash in the counter and drops anything after a space, such as
    // the star.
    const auto shownCount = [&card] { return card.counterText().section(u'/', 1).section(u' ', 0, 0).toInt(); };
    const int current = f.count(QStringLiteral("LEDEN"), QStringLiteral("HISTORIE = 0"));
    // More than 250 of the 300 members are active, and the card shows every active one.
    QVERIFY(current > 250);
    QCOMPARE(shownCount(), current);

    // A household member, found by typing the start of the name.
    QSqlQuery query = f.connection().query();
    // Picks, in name order, the first active member who shares POSTCODE and NUMMER with another
    // active member.
    QVERIFY(query.exec(
        QStringLiteral("SELECT FIRST 1 L.RECORD_ID, L.NAAM, L.POSTCODE, L.NUMMER FROM LEDEN L WHERE L.HISTORIE = 0 "
                       "AND (SELECT COUNT(*) FROM LEDEN M WHERE M.POSTCODE = L.POSTCODE AND M.NUMMER = L.NUMMER "
                       "AND M.HISTORIE = 0) > 1 ORDER BY L.NAAM")));
    QVERIFY(query.next());
    const QVariantList household{query.value(0), query.value(1), query.value(2), query.value(3)};
    // finish releases the query's result set; the four values were copied into household first.
    query.finish();
    const qint64 id = household.value(0).toLongLong();
    auto *findBar = card.findChild<TfraFind *>(QStringLiteral("fraFind"));
    // Typing the first four characters of the trimmed name moves the card to that name. The locate
    // afterwards puts it on the exact row, since another member may share the name.
    QTest::keyClicks(findBar->searchEdit(), household.value(1).toString().trimmed().left(4));
    QCOMPARE(f.edit(QStringLiteral("NAAM"))->text(), household.value(1).toString().trimmed());
    QVERIFY(f.data.MutatieLeden.locate(QStringLiteral("RECORD_ID"), {id}));
    // Counts the household before the move, to compare with the members found at the new postcode
    // afterwards.
    const int together =
        f.count(QStringLiteral("LEDEN"), QStringLiteral("POSTCODE = ? AND NUMMER = ? AND HISTORIE = 0"),
                {household.value(2), household.value(3)});

    QVERIFY(card.Wijzigen());
    f.type(QStringLiteral("STRAAT"), QStringLiteral("Nieuwe Weg"));
    f.type(QStringLiteral("HUISNUMMER"), QStringLiteral("99"));
    f.type(QStringLiteral("POSTCODE"), QStringLiteral("9999 XX"));
    f.prompter.clear();
    f.prompter.answer(PromptAnswer::Yes); // the household moves along
    QVERIFY(card.Opslaan());
    QCOMPARE(f.prompter.texts().value(0), AddressChangeQuestion + u'?');
    // Every household member now has the new postcode, and exactly one row there has HOOFDBEW -1,
    // -2 or -3.
    QCOMPARE(f.count(QStringLiteral("LEDEN"), QStringLiteral("POSTCODE = '9999 XX' AND HISTORIE = 0")), together);
    QCOMPARE(f.count(QStringLiteral("LEDEN"), QStringLiteral("POSTCODE = '9999 XX' AND HOOFDBEW IN (-1, -2, -3)")), 1);

    // Cancelling another member dates its cancellation.
    card.next();
    // next() moved to another member, whose id differs from that of the moved one.
    const qint64 leaving = f.currentId();
    QVERIFY(leaving != id);
    // Opzeggen then Opslaan stamps today as both dates, yet the number of shown members stays the
    // same.
    QVERIFY(card.Opzeggen());
    QVERIFY(card.Opslaan());
    QCOMPARE(f.column(leaving, QStringLiteral("OPZEGDATUM")).toDate(), today);
    QCOMPARE(f.column(leaving, QStringLiteral("AFMELDDATUM")).toDate(), today);
    QCOMPARE(shownCount(), current); // moved to history later, by "Opzeggingen verwijderen"
}

// In a small window the card scrolls instead of squashing its fields.
void TestLedenScherm::smallWindowScrolls()
{
    CardFixture f;
    QVERIFY(f.add(f.address()));
    TLedenScherm &card = f.open();
    // Shrinks to 400 by 300 after showing, then waits for exposure and processes events, so the
    // layout has settled before the scroll bars are read.
    card.resize(400, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QCoreApplication::processEvents();
    auto *scroll = card.findChild<QScrollArea *>(QStringLiteral("cardScroll"));
    QVERIFY(scroll);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    // Scroll ranges above zero show the content is larger than the viewport both ways, and each
    // main edit keeps at least ten average characters of width.
    const int tenCharacters = f.edit(QStringLiteral("NAAM"))->fontMetrics().averageCharWidth() * 10;
    for (const char *name : {"NAAM", "STRAAT", "PLAATS", "EMAIL", "VOORLETTERS", "LIDNR"})
        QVERIFY2(f.edit(QString::fromLatin1(name))->width() >= tenCharacters, name);
}

void TestLedenScherm::screenshot()
{
    // Runs only when QUORIX_SCREENSHOT_DIR is set, and is skipped otherwise.
    const QString folder = qEnvironmentVariable("QUORIX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("QUORIX_SCREENSHOT_DIR is not set");
    CardFixture f;
    auto values = f.address();
    values.insert(QStringLiteral("NAAM"), QStringLiteral("Jansen"));
    values.insert(QStringLiteral("VOORLETTERS"), QStringLiteral("P.J."));
    values.insert(QStringLiteral("GESLACHT"), QStringLiteral("M"));
    values.insert(QStringLiteral("GEBOREN"), QDate(1984, 5, 12));
    values.insert(QStringLiteral("TELEFOON"), QStringLiteral("012-3456789"));
    values.insert(QStringLiteral("EMAIL"), QStringLiteral("pj@example.org"));
    values.insert(QStringLiteral("CONTRIBUTIE"), QVariant::fromValue(money("120")));
    QVERIFY(f.add(values));
    TLedenScherm &card = f.open();
    // mkpath creates the folder and any missing parents; saving the grabbed image of the card must
    // succeed.
    QDir().mkpath(folder);
    QVERIFY(card.grab().save(QDir(folder).filePath(QStringLiteral("member-card.png"))));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestLedenScherm)
#include "tst_ledenscherm.moc"
