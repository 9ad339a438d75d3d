/*
 * Tests for the contribution invoicing run, in two layers. The pure rules AgeAt,
 * ComputeMemberAmount and CutLineDescription get table-driven cases with worked amounts.
 * ContributionRun is run against a fresh BookkeepingDatabase filled through the fixture's
 * addMember, and the tests then check the invoices (NOTA), lines (NOTAREG), postings and ledger
 * balance it leaves. Most tests call Run(options, dryRun), which plans and writes in one go. The
 * cancellation test calls Plan and then Write itself so it can pass its own progress object. The
 * failure tests check that a refused or broken run leaves no rows and no run date.
 */
#include "InvoicingFixture.h"

#include "invoicing/ContributionRules.h"
#include "invoicing/ContributionRun.h"
#include "members/DmLeden.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Progress.h"

#include <QTest>

namespace {

// Parses a literal amount and takes the value directly, so it is only for the fixed, well-formed
// amounts written in these tests.
Money money(const char *text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

// Options shared by most run tests: a contribution run booked on account 800 with period letters
// JHKM. Ages are taken at 1-1-2027, and members who joined after 1-1-2026 owe the registration
// fee.
ContributionRunOptions yearRun()
{
    ContributionRunOptions options;
    options.shortDescription = QStringLiteral("Contributie");
    options.longDescription = QStringLiteral("Contributie 2027");
    options.invoiceDate = QDate(2027, 1, 10);
    options.account = QStringLiteral("800");
    options.periodLetters = QStringLiteral("JHKM");
    options.ageReference = QDate(2027, 1, 1);
    options.registrationDate = QDate(2026, 1, 1);
    options.moment = QDateTime(QDate(2027, 1, 10), QTime(10, 0));
    return options;
}

// Cancels once the run has taken the given number of steps.
class CancellingProgress : public SilentProgress
{
public:
    explicit CancellingProgress(int afterSteps)
        : limit(afterSteps)
    {}
    void Step() override { ++steps; }
    bool Cancelled() const override { return steps > limit; }
    int steps = 0;
    int limit;
};

// The table name is spliced straight into the SQL, so only the fixed table names of these tests
// are passed in.
int count(Connection &connection, const char *table)
{
    return QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
}

} // namespace

class TestContributionRun : public QObject
{
    Q_OBJECT

private slots:
    void ageCountsWholeYearsAtTheReferenceDate_data();
    void ageCountsWholeYearsAtTheReferenceDate();
    void memberAmountFollowsTheRules_data();
    void memberAmountFollowsTheRules();
    void aLongDescriptionIsCutTo40();
    void aPeriodWithoutCountStopsTheRun();

    void runWritesInvoicesLinesAndPostingsAndTheLedgerBalances();
    void vatIsSplitInclusiveAndExclusive();
    void householdGathersCoResidentsOnTheMainResidentsInvoice();
    void aHouseholdOfTwelveGetsTwoInvoices();
    void aDryRunWritesNothing();
    void aCancelledRunLeavesNothing();
    void aFailureHalfWayLeavesNothing();
    void aMissingAccountOrEmptySelectionWritesNothing();
    void fixedAmountInvoicesEverySelectedMember();
};

void TestContributionRun::ageCountsWholeYearsAtTheReferenceDate_data()
{
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QDate>("reference");
    QTest::addColumn<int>("age");
    QTest::newRow("birthday not yet reached") << QDate(2000, 3, 15) << QDate(2010, 1, 1) << 9;
    QTest::newRow("birthday on the day") << QDate(2000, 1, 1) << QDate(2010, 1, 1) << 10;
    QTest::newRow("birthday passed") << QDate(2000, 1, 1) << QDate(2010, 3, 1) << 10;
    // An invalid birth date counts as 1-1-1900, which gives 110 at 1-1-2010.
    QTest::newRow("no birth date is 1-1-1900") << QDate() << QDate(2010, 1, 1) << 110;
    QTest::newRow("born this year stays 0") << QDate(2010, 6, 1) << QDate(2010, 1, 1) << 0;
    // Age never goes negative: a birth after the reference date gives 0.
    QTest::newRow("born after the reference is 0") << QDate(2012, 6, 1) << QDate(2010, 1, 1) << 0;
}

void TestContributionRun::ageCountsWholeYearsAtTheReferenceDate()
{
    QFETCH(QDate, born);
    QFETCH(QDate, reference);
    QFETCH(int, age);
    QCOMPARE(AgeAt(born, reference), age);
}

void TestContributionRun::memberAmountFollowsTheRules_data()
{
    QTest::addColumn<QString>("personal");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QDate>("joined");
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("ageRule");
    QTest::addColumn<bool>("groupsWithCode");
    QTest::addColumn<bool>("groupsWithAge");
    QTest::addColumn<QString>("surcharge");
    QTest::addColumn<bool>("invoiced");
    QTest::addColumn<QString>("periodAmount");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("description");

    const QDate adult(1980, 6, 1);
    const QDate child(2015, 6, 1);
    // "old" joined long before the registration date of 1-1-2026, so it never owes a fee. "recent"
    // joined after it, so it owes one whenever the chosen table has a fee. The first row shows a
    // personal 240 split by K into 60.00, with no fee even though the member joined recently.
    const QDate old(2000, 1, 1);
    const QDate recent(2026, 6, 1);
    // Tables: code ABC 100 (fee 25), code CHEAP 1.50; age groups 0: 60 (fee 10), 18: 120 (fee 20),
    // 65: 0 (fee 5); member 1 in groups JEUGD 12 and TENNIS 24 and FREE 0.
    QTest::newRow("personal amount wins over code, no fee or groups")
        << "240.00"
        << "ABC" << adult << recent << "K" << true << true << true << "0" << true << "60.00"
        << "0.00"
        << "Bedrag uit veld CONTRIBUTIE";
    // The code is matched regardless of case: "abc" finds ABC, and J leaves the yearly 100 whole.
    QTest::newRow("amount code per year")
        << ""
        << "abc" << adult << old << "J" << true << false << false << "0" << true << "100.00"
        << "0.00"
        << "ABC";
    // H halves the yearly amount: 100 / 2 = 50.00.
    QTest::newRow("amount code per half year")
        << ""
        << "ABC" << adult << old << "H" << true << false << false << "0" << true << "50.00"
        << "0.00"
        << "ABC";
    // M divides by 12: 100 / 12 = 8.333, rounded to 8.33.
    QTest::newRow("100 a year by month is 8.33")
        << ""
        << "ABC" << adult << old << "M" << true << false << false << "0" << true << "8.33"
        << "0.00"
        << "ABC";
    // 1.50 / 12 = 0.125 lies exactly halfway, and rounding to even gives 0.12 rather than 0.13.
    QTest::newRow("1.50 by month rounds 12.5 cents to even")
        << ""
        << "CHEAP" << adult << old << "M" << true << false << false << "0" << true << "0.12"
        << "0.00"
        << "CHEAP";
    // Group amounts are added to the code amount: 100 + 12 + 24 = 136. FREE has no amount and is
    // left out of the description.
    QTest::newRow("code with groups") << ""
                                      << "ABC" << adult << old << "J" << true << true << false << "0" << true
                                      << "136.00"
                                      << "0.00"
                                      << "ABC JEUGD/TENNIS";
    QTest::newRow("code: groups of the age rule do not count")
        << ""
        << "ABC" << adult << old << "J" << true << false << true << "0" << true << "100.00"
        << "0.00"
        << "ABC";
    // K gives 100 / 4 = 25.00 as the period amount, while the fee of 25 stays whole. The
    // description shows the fee with a decimal comma.
    QTest::newRow("registration fee after the date, not divided")
        << ""
        << "ABC" << adult << recent << "K" << true << false << false << "0" << true << "25.00"
        << "25.00"
        << "ABC+ Inschr 25,00";
    // A join date equal to the registration date owes no fee; only later dates do.
    QTest::newRow("joined on the date pays no fee")
        << ""
        << "ABC" << adult << QDate(2026, 1, 1) << "J" << true << false << false << "0" << true << "100.00"
        << "0.00"
        << "ABC";
    // The surcharge is added after the division is rounded: 8.33 + 1.00 = 9.33.
    QTest::newRow("surcharge after rounding")
        << ""
        << "ABC" << adult << old << "M" << true << false << false << "1.00" << true << "9.33"
        << "0.00"
        << "ABC";
    // XYZ is not in the code table, so the age rule decides: a member born in 1980 is 46 at
    // 1-1-2027 and falls in the group from 18, which is 120.
    QTest::newRow("unknown code falls through to the age group")
        << ""
        << "XYZ" << adult << old << "J" << true << false << false << "0" << true << "120.00"
        << "0.00"
        << "Vanaf 18 jaar";
    // A child born 1-6-2015 is 11, so the group from 0 applies: 60 plus that group's fee of 10,
    // since the child joined after the registration date.
    QTest::newRow("age group of a child with its fee")
        << ""
        << "" << child << recent << "J" << true << false << false << "0" << true << "60.00"
        << "10.00"
        << "Vanaf 0 jaar+ Inschr 10,00";
    // Groups count with the age rule here because groupsWithAge is set: 60 + 12 + 24 = 96.
    QTest::newRow("age group with groups")
        << ""
        << "" << child << old << "J" << true << false << true << "0" << true << "96.00"
        << "0.00"
        << "Vanaf 0 jaar JEUGD/TENNIS";
    // With the age rule off, only the groups remain: 12 + 24 = 36, and the description holds just
    // the group names.
    QTest::newRow("age rule off: groups still count")
        << ""
        << "" << child << old << "J" << false << false << true << "0" << true << "36.00"
        << "0.00"
        << "JEUGD/TENNIS";
    QTest::newRow("age rule off, no groups: nothing")
        << ""
        << "" << child << old << "J" << false << false << false << "0" << false << "0.00"
        << "0.00"
        << "";
    // Born in 1950 means age 76, so the group from 65 applies. It has no yearly amount, only a fee
    // of 5, and the member is not invoiced at all.
    QTest::newRow("fee without a yearly amount: no invoice")
        << ""
        << "" << QDate(1950, 1, 1) << recent << "J" << true << false << false << "0" << false << "0.00"
        << "0.00"
        << "";
}

void TestContributionRun::memberAmountFollowsTheRules()
{
    QFETCH(QString, personal);
    QFETCH(QString, code);
    QFETCH(QDate, born);
    QFETCH(QDate, joined);
    QFETCH(QString, period);
    QFETCH(bool, ageRule);
    QFETCH(bool, groupsWithCode);
    QFETCH(bool, groupsWithAge);
    QFETCH(QString, surcharge);
    QFETCH(bool, invoiced);
    QFETCH(QString, periodAmount);
    QFETCH(QString, fee);
    QFETCH(QString, description);

    ContributionTables tables;
    tables.amountCodes.insert(QStringLiteral("ABC"), {money("100"), money("25")});
    tables.amountCodes.insert(QStringLiteral("CHEAP"), {money("1.50"), Money()});
    // Group 65 has Money() as its yearly amount but a fee, the case the last data row relies on.
    tables.ageGroups = {{0, money("60"), money("10")}, {18, money("120"), money("20")}, {65, Money(), money("5")}};
    tables.groupsOfMember.insert(1, {{QStringLiteral("FREE"), Money()},
                                     {QStringLiteral("JEUGD"), money("12")},
                                     {QStringLiteral("TENNIS"), money("24")}});
    ContributionSettings settings;
    settings.ageContribution = ageRule;
    // Groups are switched on for every row, so the rows differ only in groupsWithAmountCode and
    // groupsWithAge.
    settings.useGroups = true;
    settings.groupsWithAmountCode = groupsWithCode;
    settings.groupsWithAge = groupsWithAge;
    ContributionDates dates;
    dates.ageReference = QDate(2027, 1, 1);
    dates.registrationDate = QDate(2026, 1, 1);
    // feeCanOccur is taken from the tables as built above, so the fee cases depend on the fee
    // values set in them.
    dates.feeCanOccur = tables.feeCanOccur(settings);
    dates.surcharge = money(surcharge.toLatin1().constData());
    ContributionMember member;
    member.recordId = 1;
    member.personalAmount = personal.isEmpty() ? Money() : money(personal.toLatin1().constData());
    member.amountCode = code;
    member.born = born;
    member.joined = joined;
    member.period = period;

    const MemberAmount amount = ComputeMemberAmount(member, tables, settings, dates);
    QCOMPARE(amount.invoiced, invoiced);
    QVERIFY(amount.error.isEmpty());
    // A member that is not invoiced carries no amounts worth checking, so the test stops after the
    // invoiced flag and the empty error.
    if (!invoiced)
        return;
    QCOMPARE(amount.periodAmount.toString(), periodAmount);
    QCOMPARE(amount.fee.toString(), fee);
    QCOMPARE(amount.description, description);
}

void TestContributionRun::aLongDescriptionIsCutTo40()
{
    QCOMPARE(CutLineDescription(QString(40, u'x')), QString(40, u'x'));
    // Over 40 characters, the text keeps 38 characters plus "..", so the result is exactly 40
    // long.
    QCOMPARE(CutLineDescription(QString(41, u'x')), QString(38, u'x') + QStringLiteral(".."));
}

void TestContributionRun::aPeriodWithoutCountStopsTheRun()
{
    BookkeepingDatabase database;
    // Sets the count stored under PERIODEAANT3 to 0, and the only member pays by K. The run must
    // refuse, name "K" in quotes in its error, and write no invoice.
    QVERIFY(RunStatement(database.connection(),
                         QStringLiteral("EXECUTE PROCEDURE SP_INSTELLINGEN_UPD('DIVERSEN', 'PERIODEAANT3', '0')")));
    QVERIFY(
        addMember(database.connection(), {1, QStringLiteral("Kwartaal"), QStringLiteral("K"), QStringLiteral("40")}));
    TdmLeden members;
    ContributionRun run(database.connection(), members);
    const ContributionRunResult result = run.Run(yearRun(), false);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("\"K\"")), qPrintable(result.error));
    QCOMPARE(count(database.connection(), "NOTA"), 0);
}

void TestContributionRun::runWritesInvoicesLinesAndPostingsAndTheLedgerBalances()
{
    BookkeepingDatabase database;
    Connection &connection = database.connection();
    // Member 1 pays 120 a year (J) and member 2 pays 120 by month (M), which is 10. Member 3 has
    // no amount and gets no invoice, so there are 2 invoices totalling 130.00.
    QVERIFY(addMember(connection, {1, QStringLiteral("Jaar"), QStringLiteral("J"), QStringLiteral("120")}));
    QVERIFY(addMember(connection, {2, QStringLiteral("Maand"), QStringLiteral("M"), QStringLiteral("120")}));
    QVERIFY(addMember(connection, {3, QStringLiteral("Niets"), QStringLiteral("J")}));
    TdmLeden members;
    ContributionRun run(connection, members);
    const ContributionRunResult result = run.Run(yearRun(), false);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.invoices.size(), 2);
    QCOMPARE(result.total.toString(), QStringLiteral("130.00"));
    QCOMPARE(count(connection, "NOTA"), 2);
    QCOMPARE(count(connection, "NOTAREG"), 2);
    QCOMPARE(DbAmount(QueryValue(connection, QStringLiteral("SELECT SUM(NOTABEDR) FROM NOTA"))).toString(),
             QStringLiteral("130.00"));
    // Every written invoice must also be posted, shown by GEBOEKT being non-zero.
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE GEBOEKT <> 0")).toInt(), 2);
    // Account 800 and account 130 each carry the 130.00, on opposite sides, and LedgerProblems
    // must report nothing.
    QCOMPARE(AccountTotals(connection, QStringLiteral("800")), QStringLiteral("0.00/130.00"));
    QCOMPARE(AccountTotals(connection, QStringLiteral("130")), QStringLiteral("130.00/0.00"));
    QCOMPARE(LedgerProblems(connection), QString());
    QCOMPARE(LastInvoiceRunDate(), Today());
    // The invoice takes the short description from the options.
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT NOTAOMSCHR FROM NOTA WHERE LID_RECID = '2'")).toString(),
             QStringLiteral("Contributie"));
}

void TestContributionRun::vatIsSplitInclusiveAndExclusive()
{
    BookkeepingDatabase database;
    Connection &connection = database.connection();
    SetUpVat(connection); // 800: 21 % on top; 810 (the fee): 21 % included
    // The member joined 1-5-2026, after the registration date, so the ABC fee of 12.10 is added to
    // the amount of 100.
    QVERIFY(addMember(connection, {1, QStringLiteral("Nieuw"), QStringLiteral("J"), QString(), QStringLiteral("ABC"),
                                   QDate(1980, 1, 1), QDate(2026, 5, 1)}));
    QVERIFY(RunStatement(connection, QStringLiteral("INSERT INTO BEDRAGCODES VALUES ('ABC', 100, 12.10)")));
    TdmLeden members;
    ContributionRun run(connection, members);
    const ContributionRunResult result = run.Run(yearRun(), false);
    QVERIFY2(result.ok, qPrintable(result.error));
    QSqlQuery query = connection.query();
    QVERIFY(
        query.exec(QStringLiteral("SELECT SUB1, SUB3, SUB2, SUB4, NOTABEDR, REKNR3, BTW_CODE1, BTW_CODE2 FROM NOTA")));
    QVERIFY(query.next());
    // The amount of 100 gets 21 % on top: 100.00 plus 21.00.
    QCOMPARE(DbAmount(query.value(0)).toString(), QStringLiteral("100.00"));
    QCOMPARE(DbAmount(query.value(1)).toString(), QStringLiteral("21.00"));
    // The fee of 12.10 already includes 21 %: 10.00 plus 2.10. The invoice total is 100 + 21 + 10
    // + 2.10 = 133.10.
    QCOMPARE(DbAmount(query.value(2)).toString(), QStringLiteral("10.00"));
    QCOMPARE(DbAmount(query.value(3)).toString(), QStringLiteral("2.10"));
    QCOMPARE(DbAmount(query.value(4)).toString(), QStringLiteral("133.10"));
    QCOMPARE(query.value(5).toString().trimmed(), QStringLiteral("160"));
    QCOMPARE(query.value(6).toInt(), 1);
    QCOMPARE(query.value(7).toInt(), 2);
    // total sums the amounts as entered (100 + 12.10), while invoiceTotal also holds the VAT added
    // on top.
    QCOMPARE(result.total.toString(), QStringLiteral("112.10"));
    QCOMPARE(result.invoiceTotal.toString(), QStringLiteral("133.10"));
    QCOMPARE(LedgerProblems(connection), QString());
}

void TestContributionRun::householdGathersCoResidentsOnTheMainResidentsInvoice()
{
    BookkeepingDatabase database;
    Connection &connection = database.connection();
    const QString postcode = QStringLiteral("2000BB");
    // All four members share postcode and house number. Member 10 has -1 in the last field and
    // holds the invoice, and members 10 and 12 share account 123456789.
    QVERIFY(
        addMember(connection, {10, QStringLiteral("Vader"), QStringLiteral("J"), QStringLiteral("100"), QString(),
                               QDate(1980, 6, 1), QDate(2000, 1, 1), postcode, 5, QStringLiteral("123456789"), -1}));
    // Member 11 has no account and 12 has the same account as 10, so both go onto 10's invoice.
    // Member 13's other account gives it its own invoice of 30.
    QVERIFY(addMember(connection, {11, QStringLiteral("Kind"), QStringLiteral("J"), QStringLiteral("50"), QString(),
                                   QDate(1980, 6, 1), QDate(2000, 1, 1), postcode, 5, QString(), 0}));
    QVERIFY(addMember(connection, {12, QStringLiteral("Zelfde"), QStringLiteral("J"), QStringLiteral("40"), QString(),
                                   QDate(1980, 6, 1), QDate(2000, 1, 1), postcode, 5, QStringLiteral("123456789"), 0}));
    QVERIFY(addMember(connection, {13, QStringLiteral("Eigen"), QStringLiteral("J"), QStringLiteral("30"), QString(),
                                   QDate(1980, 6, 1), QDate(2000, 1, 1), postcode, 5, QStringLiteral("987654321"), 0}));
    TdmLeden members;
    ContributionRun run(connection, members);
    ContributionRunOptions options = yearRun();
    options.households = true;
    const ContributionRunResult result = run.Run(options, false);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(count(connection, "NOTA"), 2);
    // 100 + 50 + 40 = 190.00 for the three members on member 10's invoice.
    QCOMPARE(
        DbAmount(QueryValue(connection, QStringLiteral("SELECT NOTABEDR FROM NOTA WHERE LID_RECID = '10'"))).toString(),
        QStringLiteral("190.00"));
    QCOMPARE(
        DbAmount(QueryValue(connection, QStringLiteral("SELECT NOTABEDR FROM NOTA WHERE LID_RECID = '13'"))).toString(),
        QStringLiteral("30.00"));
    QCOMPARE(
        QueryValue(connection, QStringLiteral("SELECT LIST(LID_RECID, ',') FROM (SELECT R.LID_RECID FROM NOTAREG R "
                                              "JOIN NOTA N ON N.NOTA_RECID = R.NOTA_RECID WHERE N.LID_RECID = '10' "
                                              "ORDER BY R.LID_RECID)"))
            .toString(),
        QStringLiteral("10,11,12"));
    // Line references must follow the FullNameReference form, as the "A. Kind" line below shows.
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT MIN(REFVELD) FROM NOTAREG")).toString().trimmed(),
             FullNameReference);
    // The order of the two planned invoices is not fixed, so the holder's invoice is picked by its
    // holder.
    const PlannedInvoice &holder =
        result.invoices.first().holderRecordId == 10 ? result.invoices.first() : result.invoices.last();
    QCOMPARE(holder.lines.size(), 3);
    QCOMPARE(holder.lines.at(1).reference, QStringLiteral("A. Kind"));
    QCOMPARE(LedgerProblems(connection), QString());
}

void TestContributionRun::aHouseholdOfTwelveGetsTwoInvoices()
{
    BookkeepingDatabase database;
    Connection &connection = database.connection();
    // Twelve members at one address, with only the first marked -1. An invoice holds at most ten
    // lines, so the household is split into 10 and 2 lines, both invoices on member 20.
    for (int i = 0; i < 12; ++i)
        QVERIFY(addMember(connection, {20 + i, QStringLiteral("Lid%1").arg(i), QStringLiteral("J"),
                                       QStringLiteral("10"), QString(), QDate(1980, 6, 1), QDate(2000, 1, 1),
                                       QStringLiteral("3000CC"), 7, QString(), i == 0 ? -1 : 0}));
    TdmLeden members;
    ContributionRun run(connection, members);
    ContributionRunOptions options = yearRun();
    options.households = true;
    const ContributionRunResult result = run.Run(options, false);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.invoices.size(), 2);
    QCOMPARE(result.invoices.at(0).lines.size(), 10);
    QCOMPARE(result.invoices.at(1).lines.size(), 2);
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE LID_RECID = '20'")).toInt(), 2);
    QCOMPARE(count(connection, "NOTAREG"), 12);
}

void TestContributionRun::aDryRunWritesNothing()
{
    BookkeepingDatabase database;
    QVERIFY(addMember(database.connection(), {1, QStringLiteral("Jaar"), QStringLiteral("J"), QStringLiteral("120")}));
    TdmLeden members;
    ContributionRun run(database.connection(), members);
    // With dryRun set, the plan is returned with its one invoice, but nothing is written and no
    // run date is stored.
    const ContributionRunResult result = run.Run(yearRun(), true);
    QVERIFY(result.ok);
    QCOMPARE(result.invoices.size(), 1);
    QCOMPARE(count(database.connection(), "NOTA"), 0);
    QVERIFY(!LastInvoiceRunDate().isValid());
}

void TestContributionRun::aCancelledRunLeavesNothing()
{
    BookkeepingDatabase database;
    Connection &connection = database.connection();
    for (int i = 1; i <= 5; ++i)
        QVERIFY(addMember(connection, {i, QStringLiteral("Lid%1").arg(i), QStringLiteral("J"), QStringLiteral("10")}));
    TdmLeden members;
    ContributionRun run(connection, members);
    // Plan and Write are called separately so Write can take the cancelling progress object.
    ContributionRunResult plan = run.Plan(yearRun());
    QVERIFY(plan.ok);
    CancellingProgress progress(3);
    // Cancellation starts after the fourth step, before all five members are done. Invoices,
    // lines, postings and the run date must all be absent, so work done before the cancel is
    // undone too.
    const ContributionRunResult result = run.Write(plan, yearRun(), &progress);
    QVERIFY(!result.ok);
    QVERIFY(result.cancelled);
    QCOMPARE(count(connection, "NOTA"), 0);
    QCOMPARE(count(connection, "NOTAREG"), 0);
    QCOMPARE(count(connection, "DEBIMUT"), 0);
    QVERIFY(!LastInvoiceRunDate().isValid());
    QCOMPARE(LedgerProblems(connection), QString());
}

void TestContributionRun::aFailureHalfWayLeavesNothing()
{
    BookkeepingDatabase database;
    Connection &connection = database.connection();
    for (int i = 1; i <= 4; ++i)
        QVERIFY(addMember(connection, {i, QStringLiteral("Lid%1").arg(i), QStringLiteral("J"), QStringLiteral("10")}));
    // The third invoice's line cannot be written.
    QVERIFY(RunStatement(connection, QStringLiteral("CREATE EXCEPTION E_TEST 'kapot'")));
    QVERIFY(RunStatement(connection, QStringLiteral("CREATE TRIGGER T_TEST FOR NOTAREG BEFORE INSERT AS BEGIN "
                                                    "IF (NEW.LID_RECID = '3') THEN EXCEPTION E_TEST; END")));
    TdmLeden members;
    ContributionRun run(connection, members);
    // Invoices 1 and 2 come before the failing one, yet NOTA and DEBIMUT stay empty afterwards,
    // and the database's text "kapot" reaches result.error.
    const ContributionRunResult result = run.Run(yearRun(), false);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("kapot")), qPrintable(result.error));
    QCOMPARE(count(connection, "NOTA"), 0);
    QCOMPARE(count(connection, "DEBIMUT"), 0);
    QCOMPARE(LedgerProblems(connection), QString());
}

void TestContributionRun::aMissingAccountOrEmptySelectionWritesNothing()
{
    BookkeepingDatabase database;
    Connection &connection = database.connection();
    TdmLeden members;
    ContributionRun run(connection, members);
    // On an empty database there is nothing to select, so the run fails with the NotFound message.
    ContributionRunResult result = run.Run(yearRun(), false);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, StoredMessageText(QStringLiteral("NotFound")));

    QVERIFY(addMember(connection, {1, QStringLiteral("Jaar"), QStringLiteral("J"), QStringLiteral("120")}));
    ContributionRunOptions options = yearRun();
    // Account 777 is not in the chart, so the stored REKNRFOUT message names it.
    options.account = QStringLiteral("777");
    result = run.Run(options, false);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, StoredMessageText(QStringLiteral("REKNRFOUT"), QStringLiteral("777")));
    // An empty account also fails, and none of the three attempts writes an invoice.
    options.account.clear();
    result = run.Run(options, false);
    QVERIFY(!result.ok);
    QCOMPARE(count(connection, "NOTA"), 0);
}

void TestContributionRun::fixedAmountInvoicesEverySelectedMember()
{
    BookkeepingDatabase database;
    Connection &connection = database.connection();
    // Member 2 pays by X, which is not one of JHKM. A fixed-amount run still invoices both
    // members, since the period letter plays no part.
    QVERIFY(addMember(connection, {1, QStringLiteral("Een"), QStringLiteral("J")}));
    QVERIFY(addMember(connection, {2, QStringLiteral("Twee"), QStringLiteral("X")}));
    TdmLeden members;
    ContributionRun run(connection, members);
    ContributionRunOptions options = yearRun();
    options.kind = InvoiceRunKind::FixedAmount;
    options.account = QStringLiteral("830");
    options.fixedAmount = money("7.50");
    options.lineDescription = QStringLiteral("Clubblad");
    ContributionRunResult result = run.Run(options, false);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(count(connection, "NOTA"), 2);
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT MIN(REGOMSCHR) FROM NOTAREG")).toString(),
             QStringLiteral("Clubblad"));
    // A zero fixed amount is refused with the Bedrag<=0 message.
    options.fixedAmount = Money();
    result = run.Run(options, false);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, StoredMessageText(QStringLiteral("Bedrag<=0")));
}

QTEST_GUILESS_MAIN(TestContributionRun)
#include "tst_contributionrun.moc"
