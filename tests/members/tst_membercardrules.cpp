/*
 * Pins down the member card's rules in the member engine with two kinds of Qt data-driven tests.
 * The first kind feeds each data row straight into a pure function and compares the result: change
 * code, federation status, contribution per period, age, and control kind for a federation schema
 * element. The second kind builds an EditFixture, which fixes today's date and opens one member
 * for editing in MutatieLeden. It then calls a card check and inspects the row, the returned
 * result and the fixture's prompter. Answers queued on the prompter before a call decide how
 * prompted checks end.
 */
#include "MemberFixture.h"

#include "members/CardRules.h"
#include "members/FederationFieldControls.h"
#include "members/MemberCardRules.h"
#include "members/MemberRecordRules.h"
#include "shared/DateRules.h"
#include "shared/TextRules.h"

#include <QTest>

namespace {

// Every date in the data rows is taken from this fixed day, so results do not depend on when the
// tests run; a birth date of 2000-06-15 gives exactly 26.
const QDate today(2026, 6, 15);

// The parse result is dereferenced unchecked, so only literal amounts that parse may be passed in.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// A club with one member at an address, being edited in MutatieLeden.
struct EditFixture : MemberFixture
{
    // The engine reads this day while the fixture lives; the destructor sets a null QDate, so the
    // fixed day is bound to this fixture's scope.
    EditFixture() { SetToday(today); }
    ~EditFixture() { SetToday(QDate()); }

    // Every card check below reads from and writes to this dataset.
    ClientDataset &members() { return data.MutatieLeden; }

    // Adds a member with a complete address, finds it by RECORD_ID and puts it in edit state. It
    // returns false as soon as one step fails, and a zero id counts as a failure.
    bool editMember(const QVariantHash &extra = {})
    {
        QVariantHash values{{QStringLiteral("NAAM"), QStringLiteral("Jansen")},
                            {QStringLiteral("STRAAT"), QStringLiteral("Dorpsstraat")},
                            {QStringLiteral("HUISNUMMER"), 1},
                            {QStringLiteral("POSTCODE"), QStringLiteral("1234 AB")},
                            {QStringLiteral("PLAATS"), QStringLiteral("Dorp")}};
        // QHash::insert of a whole hash replaces the values of shared keys, so extra can override
        // an address column as well as add a new one.
        values.insert(extra);
        const qint64 id = add(values);
        return id && members().locate(QStringLiteral("RECORD_ID"), {id}) && members().edit();
    }
};

} // namespace

// The rules the member card leaves to the member engine: what a save
// decides, what a field exit checks, what the card shows.
class TestMemberCardRules : public QObject
{
    Q_OBJECT

private slots:
    void changeCode_data();
    void changeCode();
    void federationStatus_data();
    void federationStatus();
    void contribution_data();
    void contribution();
    void memberAge();
    void federationControls_data();
    void federationControls();

    // From here on each test works on a member row in the fixture database; the slots before this
    // one call pure functions only.
    void fieldExitChecks_data();
    void fieldExitChecks();
    void declinedPostcodeIsEmptied();
    void typedPostcodeFillsThePlace();
    void newAndCancelledMember();
    void federationPanel_data();
    void federationPanel();
    void mandatoryYesNoRefusesTheSave();
};

// Each row gives the member's state before and after the edit plus the stored code; the old code
// matters where the states alone do not decide. A stop with old code "1" gives -2, but with "0" it
// gives 3. A plain change turns "0" into 2 while it keeps "1" and "-2".
void TestMemberCardRules::changeCode_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("oldFederation");
    QTest::addColumn<bool>("oldCancelled");
    QTest::addColumn<bool>("newFederation");
    QTest::addColumn<bool>("newCancelled");
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<int>("expected");

    // A new member gets 1 when the new state is federation and -2 otherwise, whatever old code is
    // given.
    QTest::newRow("new federation member") << true << false << false << false << true << false << "0" << 1;
    QTest::newRow("new plain member") << true << false << false << false << false << false << "0" << -2;
    // With modified false the stored code comes back unchanged, here 3.
    QTest::newRow("not modified keeps code") << false << false << false << false << true << false << "3" << 3;
    QTest::newRow("became member") << false << true << false << false << true << false << "0" << 1;
    QTest::newRow("became member while cancelled") << false << true << false << false << true << true << "0" << -2;
    QTest::newRow("stopped, registration unsent") << false << true << true << false << false << true << "1" << -2;
    QTest::newRow("stopped") << false << true << true << false << false << true << "0" << 3;
    QTest::newRow("never member, code 3 stays") << false << true << false << false << false << false << "3" << 3;
    QTest::newRow("never member") << false << true << false << false << false << false << "2" << -2;
    QTest::newRow("cancelled now, unsent") << false << true << true << false << true << true << "1" << -2;
    QTest::newRow("cancelled now") << false << true << true << false << true << true << "2" << 3;
    QTest::newRow("uncancelled after cancel") << false << true << true << true << true << false << "3" << 2;
    QTest::newRow("uncancelled") << false << true << true << true << true << false << "0" << 1;
    QTest::newRow("plain change") << false << true << true << false << true << false << "0" << 2;
    QTest::newRow("plain change keeps 1") << false << true << true << false << true << false << "1" << 1;
    QTest::newRow("plain change keeps -2") << false << true << true << false << true << false << "-2" << -2;
}

void TestMemberCardRules::changeCode()
{
    QFETCH(bool, isNew);
    QFETCH(bool, modified);
    QFETCH(bool, oldFederation);
    QFETCH(bool, oldCancelled);
    QFETCH(bool, newFederation);
    QFETCH(bool, newCancelled);
    QFETCH(QString, oldCode);
    QFETCH(int, expected);
    // This is aggregate initialisation, so the order here must follow the field order of
    // ChangeCodeInputs.
    const ChangeCodeInputs inputs{isNew, modified, oldFederation, oldCancelled, newFederation, newCancelled, oldCode};
    QCOMPARE(ComputeChangeCode(inputs), expected);
}

void TestMemberCardRules::federationStatus_data()
{
    QTest::addColumn<bool>("kolibri");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<int>("oldBondslid");
    QTest::addColumn<int>("newBondslid");
    QTest::addColumn<int>("expected");
    // With the exchange off the result is 1 whatever the values are. With it on, 1 comes only from
    // a value that differs between old and new, or from a new member given -1.
    QTest::newRow("exchange off") << false << true << 0 << 0 << 1;
    QTest::newRow("new plain member") << true << true << 0 << 0 << 0;
    QTest::newRow("new federation member") << true << true << 0 << -1 << 1;
    QTest::newRow("never member") << true << false << 0 << 0 << 0;
    QTest::newRow("stopped") << true << false << -1 << 0 << 1;
    QTest::newRow("became") << true << false << 0 << -1 << 1;
}

void TestMemberCardRules::federationStatus()
{
    QFETCH(bool, kolibri);
    QFETCH(bool, isNew);
    QFETCH(int, oldBondslid);
    QFETCH(int, newBondslid);
    QFETCH(int, expected);
    QCOMPARE(ComputeFederationStatus(kolibri, isNew, oldBondslid, newBondslid), expected);
    // These lookups do not depend on the row and simply run once per row. A null status reads
    // "Verwerkt" and status 4 reads "Afgekeurd Bond". Status 5 has details, where 3 has none.
    QCOMPARE(FederationStatusText(QVariant()), QStringLiteral("Verwerkt"));
    QCOMPARE(FederationStatusText(4), QStringLiteral("Afgekeurd Bond"));
    QVERIFY(FederationStatusHasDetails(5) && !FederationStatusHasDetails(3));
}

void TestMemberCardRules::contribution_data()
{
    QTest::addColumn<QString>("personal");
    QTest::addColumn<bool>("codeFound");
    QTest::addColumn<QString>("codeAmount");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("groupsWithCode");
    QTest::addColumn<bool>("groupsWithAge");
    QTest::addColumn<int>("periods");
    QTest::addColumn<QString>("expected");

    // Age groups: from 0 25,00; from 18 100,00; from 65 0.
    QTest::newRow("personal amount wins") << "120" << true << "80" << 30 << true << true << 1 << "120.00";
    // 12.50 over 4 periods is 3.125, which rounds half to even to 3.12.
    QTest::newRow("personal per quarter, half to even")
        << "12.50" << false << "0" << 30 << false << false << 4 << "3.12";
    QTest::newRow("amount code") << "0" << true << "80" << 30 << false << false << 1 << "80.00";
    // With groups added to the code, 80 plus the group's 20 is 100, which over 2 periods is 50.00.
    QTest::newRow("amount code with groups") << "0" << true << "80" << 30 << true << false << 2 << "50.00";
    // A found amount code decides on its own, so the age-group switch does not add the group's 20.
    QTest::newRow("amount code, age groups' switch ignored")
        << "0" << true << "80" << 30 << false << true << 1 << "80.00";
    // Age 30 falls in the group from 18: 100 over 12 periods is 8.333, shown as 8.33.
    QTest::newRow("adult age group") << "0" << false << "0" << 30 << false << false << 12 << "8.33";
    // Age 10 falls in the group from 0: 25 plus the group's 20 is 45.00.
    QTest::newRow("youth age group with groups") << "0" << false << "0" << 10 << false << true << 1 << "45.00";
    QTest::newRow("senior group without amount") << "0" << false << "0" << 70 << false << false << 1 << "0.00";
    // -1 is below every group's starting age, yet the first group's 25 applies.
    QTest::newRow("age below all groups takes the first")
        << "0" << false << "0" << -1 << false << false << 1 << "25.00";
    // A period count of 0 does not divide, so the whole year's amount is shown.
    QTest::newRow("period count 0 shows the year") << "0" << true << "80" << 30 << false << false << 0 << "80.00";
}

void TestMemberCardRules::contribution()
{
    QFETCH(QString, personal);
    QFETCH(bool, codeFound);
    QFETCH(QString, codeAmount);
    QFETCH(int, age);
    QFETCH(bool, groupsWithCode);
    QFETCH(bool, groupsWithAge);
    QFETCH(int, periods);
    QFETCH(QString, expected);
    ContributionInputs in;
    in.personalAmount = *Money::parse(personal);
    in.amountCodeFound = codeFound;
    in.amountCodeContribution = *Money::parse(codeAmount);
    // Groups are listed by their starting age. The group contribution of 20 and useGroups stay
    // fixed, so the two switch columns alone decide whether the 20 is added.
    in.ageGroups = {{0, money("25")}, {18, money("100")}, {65, money("0")}};
    in.age = age;
    in.groupContribution = money("20");
    in.useGroups = true;
    in.groupsWithAmountCode = groupsWithCode;
    in.groupsWithAge = groupsWithAge;
    in.periodCount = periods;
    // The result is compared as text with two decimals and a dot, so any rounding shows up
    // exactly.
    QCOMPARE(ContributionPerPeriod(in).toString(), expected);
}

void TestMemberCardRules::memberAge()
{
    // A birthday falling on today counts the full year, while one a day later does not. A null
    // birth date yields 126, as asserted.
    QCOMPARE(MemberAge(QDate(2000, 6, 15), today), 26);
    QCOMPARE(MemberAge(QDate(2000, 6, 16), today), 25);
    QCOMPARE(MemberAge(QDate(), today), 126);
}

void TestMemberCardRules::federationControls_data()
{
    QTest::addColumn<bool>("described");
    QTest::addColumn<int>("minOccurs");
    QTest::addColumn<int>("maxOccurs");
    QTest::addColumn<QString>("enumeration");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("yesNoOrValues");

    using Kind = FederationFieldControl::Kind;
    // Without a schema element, or with one that enumerates nothing, the control is plain text.
    QTest::newRow("no schema") << false << 0 << 1 << "" << int(Kind::Text) << "";
    QTest::newRow("not enumerated") << true << 1 << 1 << "" << int(Kind::Text) << "";
    // Two values that form a yes/no pair become a combo when minOccurs is 1 and a check box when
    // it is 0. The yes value comes first whatever its place in the enumeration, as "0;1" and "N;J"
    // show.
    QTest::newRow("mandatory 1/0") << true << 1 << 1 << "1;0" << int(Kind::YesNoCombo) << "1/0";
    QTest::newRow("optional 0/1") << true << 0 << 1 << "0;1" << int(Kind::YesNoCheck) << "1/0";
    QTest::newRow("optional N/J") << true << 0 << 1 << "N;J" << int(Kind::YesNoCheck) << "J/N";
    // The letter case of the values is kept, not normalised.
    QTest::newRow("lower case j/n kept") << true << 0 << 1 << "j;n" << int(Kind::YesNoCheck) << "j/n";
    // A pair that is not yes/no becomes a single choice. Spaces after a semicolon are dropped, so
    // "A; B;C" gives A, B and C.
    QTest::newRow("J with another letter") << true << 0 << 1 << "J;X" << int(Kind::Choice) << "J,X";
    QTest::newRow("three values") << true << 0 << 1 << "A; B;C" << int(Kind::Choice) << "A,B,C";
    // A maxOccurs of -1 or above 1 makes a multi choice, even for a 1;0 pair.
    QTest::newRow("any number of them") << true << 0 << -1 << "A;B" << int(Kind::MultiChoice) << "A,B";
    QTest::newRow("several yes/no") << true << 0 << 3 << "1;0" << int(Kind::MultiChoice) << "1,0";
}

void TestMemberCardRules::federationControls()
{
    QFETCH(bool, described);
    QFETCH(int, minOccurs);
    QFETCH(int, maxOccurs);
    QFETCH(QString, enumeration);
    QFETCH(int, kind);
    QFETCH(QString, yesNoOrValues);
    // The optional is left empty when the row has no schema element, which the no-schema case
    // needs.
    std::optional<FederationElement> element;
    if (described)
        element = FederationElement{minOccurs, maxOccurs, enumeration};
    const FederationFieldControl control = FederationControlFor(element);
    QCOMPARE(int(control.kind), kind);
    const bool yesNo = control.kind == FederationFieldControl::Kind::YesNoCheck ||
                       control.kind == FederationFieldControl::Kind::YesNoCombo;
    // Yes/no kinds are compared as "yes/no" and the other kinds by their values joined with
    // commas; the other fields of the control are not checked here.
    QCOMPARE(yesNo ? control.yes + u'/' + control.no : control.values.join(u','), yesNoOrValues);
}

void TestMemberCardRules::fieldExitChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<bool>("federation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("stored");

    // GESLACHT is stored in capitals even when it is refused, so "x" is kept as "X". A blank
    // passes unless the federation flag is set.
    QTest::newRow("sex in capitals") << "GESLACHT" << QVariant("v") << false << "" << QVariant("V");
    QTest::newRow("sex blank") << "GESLACHT" << QVariant(" ") << false << "" << QVariant(" ");
    QTest::newRow("sex other") << "GESLACHT" << QVariant("x") << false << "Alleen (M)an, (V)rouw of spatie."
                               << QVariant("X");
    QTest::newRow("federation member's sex blank")
        << "GESLACHT" << QVariant(" ") << true << "Alleen (M)an of (V)rouw (bij bondsleden)." << QVariant(" ");
    QTest::newRow("federation member's sex") << "GESLACHT" << QVariant("m") << true << "" << QVariant("M");
    // Only the first letter is raised, so "de boer" becomes "De boer".
    QTest::newRow("name gets a capital") << "NAAM" << QVariant("de boer") << false << "" << QVariant("De boer");
    QTest::newRow("street gets a capital") << "STRAAT" << QVariant("kerkweg") << false << "" << QVariant("Kerkweg");
    // A date after today is refused but left in the field; today itself passes.
    QTest::newRow("born tomorrow") << "GEBOREN" << QVariant(today.addDays(1)) << false
                                   << "Geboortedatum kan niet in de toekomst liggen." << QVariant(today.addDays(1));
    QTest::newRow("born today") << "GEBOREN" << QVariant(today) << false << "" << QVariant(today);
    QTest::newRow("e-mail with two @") << "EMAIL" << QVariant("a@b@c") << false << "Ongeldig emailadres."
                                       << QVariant("a@b@c");
}

// The value the card wrote is put in its stored form and checked; a refusal
// comes with its message and leaves the value for the user to mend.
void TestMemberCardRules::fieldExitChecks()
{
    QFETCH(QString, field);
    QFETCH(QVariant, typed);
    QFETCH(bool, federation);
    QFETCH(QString, message);
    QFETCH(QVariant, stored);
    // Each row gets a fresh fixture, so a value from one row never reaches the next.
    EditFixture f;
    QVERIFY(f.editMember());
    QVERIFY(f.members().setValue(field, typed));
    // The last argument is false, so no prompt may be asked, which the empty prompter texts
    // confirm.
    const FieldCheck check = CheckCardField(f.data, f.members(), field, federation, false);
    // An empty expected message means the check must pass.
    QCOMPARE(check.ok, message.isEmpty());
    QCOMPARE(check.message, message);
    QCOMPARE(f.members().value(field), stored);
    QVERIFY(f.prompter.texts().isEmpty());
}

void TestMemberCardRules::declinedPostcodeIsEmptied()
{
    EditFixture f;
    QVERIFY(f.editMember());
    const QString postcode = QStringLiteral("POSTCODE");
    QVERIFY(f.members().setValue(postcode, QStringLiteral("B-1000")));
    // Without the check nothing is asked.
    QVERIFY(CheckCardField(f.data, f.members(), postcode, false, false).ok);
    QVERIFY(f.prompter.texts().isEmpty());
    // With the postcode check on and Yes queued, the non-Dutch code is accepted and kept as typed.
    f.prompter.answer(PromptAnswer::Yes);
    QVERIFY(CheckCardField(f.data, f.members(), postcode, false, true).ok);
    QCOMPARE(f.members().value(postcode).toString(), QStringLiteral("B-1000"));
    // With No queued, the check fails without a message of its own. The question becomes the
    // prompter's last text and the field is emptied.
    f.prompter.answer(PromptAnswer::No);
    const FieldCheck declined = CheckCardField(f.data, f.members(), postcode, false, true);
    QVERIFY(!declined.ok);
    QVERIFY(declined.message.isEmpty());
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Ongeldige Nederlandse postcode ingegeven. Doorgaan?"));
    QVERIFY(IsBlank(f.members().value(postcode)));
    // With the first two flags true, the result is true for "B-1000" without a country and false
    // for "1234 AB" with one. With the first flag false, only the case where the second flag is
    // false gives true, even with a country set.
    QVERIFY(CountryEditable(true, true, QStringLiteral("B-1000"), QVariant()));
    QVERIFY(!CountryEditable(true, true, QStringLiteral("1234 AB"), QStringLiteral("BELGIE")));
    QVERIFY(!CountryEditable(false, true, QString(), QStringLiteral("BELGIE")));
    QVERIFY(CountryEditable(false, false, QString(), QStringLiteral("BELGIE")));
}

void TestMemberCardRules::typedPostcodeFillsThePlace()
{
    EditFixture f;
    // The PCTABEL row must exist before the typed code is looked up; the place asserted below
    // comes from it.
    QVERIFY(f.run(QStringLiteral("INSERT INTO PCTABEL (ITEM, NAAM) VALUES (1999, 'Amsterdam')")));
    QVERIFY(f.editMember({{QStringLiteral("LAND"), QStringLiteral("BELGIE")}}));
    // With the last flag false a complete code is still refused, and with it true a five-character
    // code is refused. Neither call touches the stored "1234 AB".
    QVERIFY(!CardPostcodeTyped(f.data, f.members(), QStringLiteral("1500XY"), false));
    QVERIFY(!CardPostcodeTyped(f.data, f.members(), QStringLiteral("1500X"), true));
    QCOMPARE(f.members().value(QStringLiteral("POSTCODE")).toString(), QStringLiteral("1234 AB"));
    // An accepted code is stored with a space after the digits. It fills PLAATS from PCTABEL and
    // blanks LAND, which had been set to BELGIE.
    QVERIFY(CardPostcodeTyped(f.data, f.members(), QStringLiteral("1500XY"), true));
    QCOMPARE(f.members().value(QStringLiteral("POSTCODE")).toString(), QStringLiteral("1500 XY"));
    QCOMPARE(f.members().value(QStringLiteral("PLAATS")).toString(), QStringLiteral("Amsterdam"));
    QVERIFY(IsBlank(f.members().value(QStringLiteral("LAND"))));
}

void TestMemberCardRules::newAndCancelledMember()
{
    EditFixture f;
    // The setting is made before the insert, so StartNewCardMember runs with it on.
    Ini().vereniging.bondsLid = true;
    QVERIFY(f.openMembers());
    QVERIFY(f.members().insert());
    StartNewCardMember(f.members());
    QCOMPARE(f.members().value(QStringLiteral("BONDSLID")).toInt(), -1);
    QCOMPARE(f.members().value(QStringLiteral("GEWIJZIGD")).toInt(), ChangeCode::Changed);
    QCOMPARE(f.members().value(QStringLiteral("BONDSSTATUS")).toInt(), FederationStatus::Processed);
    QCOMPARE(f.members().value(QStringLiteral("HOOFDBEW")).toInt(), 0);
    // cancel ends the insert before a stored member is edited.
    f.members().cancel();

    QVERIFY(f.editMember({{QStringLiteral("BONDSLID"), -1}}));
    // Cancelling puts today in both OPZEGDATUM and AFMELDDATUM and moves BONDSLID from -1 to 0.
    CancelCardMembership(f.members());
    QCOMPARE(f.members().value(QStringLiteral("OPZEGDATUM")).toDate(), today);
    QCOMPARE(f.members().value(QStringLiteral("AFMELDDATUM")).toDate(), today);
    QCOMPARE(f.members().value(QStringLiteral("BONDSLID")).toInt(), 0);
    // With kolibri off nothing is pending. With it on, Sent is pending and RefusedByFederation is
    // not.
    QVERIFY(!FederationChangePending(f.members()));
    Ini().bond.kolibri = true;
    f.members().setValue(QStringLiteral("BONDSSTATUS"), FederationStatus::Sent);
    QVERIFY(FederationChangePending(f.members()));
    f.members().setValue(QStringLiteral("BONDSSTATUS"), FederationStatus::RefusedByFederation);
    QVERIFY(!FederationChangePending(f.members()));
    // -2 and -1 both count as set; -3 does not.
    QVERIFY(IsMainResidentFlag(-2) && IsMainResidentFlag(-1) && !IsMainResidentFlag(-3));
}

void TestMemberCardRules::federationPanel_data()
{
    QTest::addColumn<bool>("kolibri");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("expected"); // visible, enabled, fields, cleaning, details as 0/1

    // With the exchange off the panel is only enabled, never visible.
    QTest::newRow("exchange off") << false << true << "123" << 1 << false << false << "01000";
    QTest::newRow("plain member") << true << false << "" << 0 << false << false << "00000";
    // An unticked member with a number keeps the panel visible but disabled.
    QTest::newRow("former member with a number") << true << false << "123" << 0 << false << false << "10000";
    QTest::newRow("ticked") << true << true << "" << 0 << false << false << "11100";
    // History being edited shows the fields but disables the panel.
    QTest::newRow("history being edited") << true << true << "" << 0 << true << true << "10100";
    // Cleaning is on only for status 5 while editing. Status 4, or browsing, gives details without
    // cleaning.
    QTest::newRow("refused by the address check, editing") << true << true << "" << 5 << false << true << "11111";
    QTest::newRow("refused by the address check, browsing") << true << true << "" << 5 << false << false << "11101";
    QTest::newRow("refused by the federation") << true << true << "" << 4 << false << true << "11101";
}

void TestMemberCardRules::federationPanel()
{
    QFETCH(bool, kolibri);
    QFETCH(bool, ticked);
    QFETCH(QString, number);
    QFETCH(int, status);
    QFETCH(bool, history);
    QFETCH(bool, editing);
    QFETCH(QString, expected);
    EditFixture f;
    // BONDSNUMMER and BONDSSTATUS are put in the row before kolibri is set, and the panel reads
    // them from the row.
    QVERIFY(f.editMember({{QStringLiteral("BONDSNUMMER"), number}, {QStringLiteral("BONDSSTATUS"), status}}));
    Ini().bond.kolibri = kolibri;
    const FederationPanelState panel = FederationPanelFor(f.members(), ticked, history, editing);
    // The five flags are packed into a string in the order visible, enabled, fields, cleaning,
    // details, for example "11101".
    const auto bit = [](bool on) { return on ? u'1' : u'0'; };
    const QString shown = QString(bit(panel.visible)) + bit(panel.enabled) + bit(panel.fieldsShown) +
                          bit(panel.cleaning) + bit(panel.showDetails);
    QCOMPARE(shown, expected);
    // The panel's status text must match FederationStatusText for the same status.
    QCOMPARE(panel.statusText, FederationStatusText(status));
    const FederationPassThrough passed = PassThroughFor(true, false, true);
    // The three flags are packed as hundreds, tens and ones. 10 means that only adresSchonen is
    // set for the arguments true, false, true.
    QCOMPARE(passed.naamSchonen * 100 + passed.adresSchonen * 10 + passed.matchen, 10);
}

// A yes/no the federation's schema makes mandatory refuses the save of a
// federation member while it is empty, and puts the cursor there.
void TestMemberCardRules::mandatoryYesNoRefusesTheSave()
{
    EditFixture f;
    f.enableFederation();
    // The column is added to BNDLEDEN and registered with SP_BNDINST_ADD before the schema element
    // is set, so the field exists when the save reads it.
    QVERIFY(f.run(QStringLiteral("ALTER TABLE BNDLEDEN ADD \"Akkoord\" VARCHAR(1)")));
    QVERIFY(f.run(QStringLiteral("EXECUTE PROCEDURE SP_BNDINST_ADD('Akkoord', 'Akkoord', 'Tekst', 1, 1, 0, 0, 1)")));
    // The schema key is in capitals while the column is "Akkoord"; the refusal below shows that
    // the save finds the element anyway.
    f.data.SetFederationElements({{QStringLiteral("AKKOORD"), {1, 1, QStringLiteral("1;0")}}});
    // Initials, sex and birth date are filled, so only Akkoord can stop the save of this member
    // with BONDSLID -1.
    QVERIFY(f.editMember({{QStringLiteral("BONDSLID"), -1},
                          {QStringLiteral("VOORLETTERS"), QStringLiteral("J.")},
                          {QStringLiteral("GESLACHT"), QStringLiteral("M")},
                          {QStringLiteral("GEBOREN"), QDate(1980, 1, 2)},
                          {QStringLiteral("Akkoord"), QStringLiteral("1")}}));
    // The field is emptied during the edit. The prompter is cleared so that the last text read is
    // the save's own.
    f.members().setValue(QStringLiteral("Akkoord"), QVariant());
    f.prompter.clear();
    const MemberChangeResult refused = f.data.SaveMemberChange(f.members());
    QVERIFY(!refused.saved());
    QCOMPARE(refused.focusField, QStringLiteral("Akkoord"));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("Veld Akkoord is verplicht."));
    // A refused save keeps the row in edit state, so the field can be filled and saved again.
    QVERIFY(f.members().isEditing());
    // "0" is a filled answer, so the second save goes through.
    f.members().setValue(QStringLiteral("Akkoord"), QStringLiteral("0"));
    QVERIFY(f.data.SaveMemberChange(f.members()).saved());
}

// QTEST_MAIN builds a main that runs each private slot, calling its _data slot first to get the
// rows.
QTEST_MAIN(TestMemberCardRules)
#include "tst_membercardrules.moc"
