/*
 * Checks RunMemberDataCheck, which repairs member rows. A date of 1899-12-30 in a date column of
 * LEDEN, or in EXTLEDEN's extra columns when they are dates, becomes null. A null in the text
 * columns becomes an empty string. The BETAALD, NOTATOTAAL and DEBET totals are recomputed from
 * the NOTA invoices. CheckFixture writes rows with plain SQL, can switch off the totals trigger so
 * stale totals stay behind, and reads each row's record version to tell whether the check rewrote
 * it. The last tests reach the same check through the "ActRepareerLeden" command and by opening
 * the member card, and a failing run must leave the data as it was.
 */
#include "MemberFixture.h"

#include "core/CommandManager.h"
#include "core/ui/MainForm.h"
#include "core/ui/ProgressDlg.h"
#include "members/MemberDataCheck.h"
#include "members/ui/LedenScherm.h"
#include "members/ui/MemberCommands.h"
#include "shared/Money.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QTest>

namespace {

using Hash = QVariantHash;

// This is the date the check clears; the day after it is kept.
const QDate zeroDate(1899, 12, 30);

// addMember fills each of these with "x", so a row needs repair only where a test overrides a
// column.
const QStringList textColumns{"VOORLETTERS", "TUSSENVOEGSEL", "STRAAT",    "TOEVOEGING", "PLAATS",   "TELEFOON",
                              "TELMOBIEL",   "BEDRAGCODE",    "CATEGORIE", "POSTCODE",   "EXTRANAAM"};

// A value as the checks compare it: "<null>" or a date as yyyy-MM-dd.
QString shown(const QVariant &value)
{
    // Null is tested first so that a null text and an empty text stay apart, "<null>" against "".
    if (value.isNull())
        return QStringLiteral("<null>");
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

struct CheckFixture : MemberFixture
{
    // Numbers the invoice ids and tells addInvoice when it is writing the first invoice.
    int invoiceCount = 0;

    // A member that needs no repair, with values overriding its columns.
    void addMember(int recordId, const Hash &values = {})
    {
        // Every column the check repairs holds a valid value, and the totals are 0, matching a
        // member without invoices.
        Hash row{{"RECORD_ID", recordId}, {"LIDNR", QString::number(recordId).rightJustified(10)},
                 {"NAAM", "Lid"},         {"HISTORIE", 0},
                 {"GEWIJZIGD", 0},        {"BETAALD", 0},
                 {"NOTATOTAAL", 0},       {"DEBET", 0}};
        for (const QString &column : textColumns)
            row.insert(column, "x");
        // Overrides replace the default of the same key.
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            row.insert(value.key(), value.value());
        QStringList placeholders;
        for (int i = 0; i < row.size(); ++i)
            placeholders << "?";
        // keys() and values() of the same unchanged QHash come in the same order, so each value
        // meets its own column.
        QVERIFY(run(
            QStringLiteral("INSERT INTO LEDEN (%1) VALUES (%2)").arg(row.keys().join(u','), placeholders.join(u',')),
            row.values()));
    }

    // The club database holds the invoice table; an older one may not.
    void createInvoiceTable() { QVERIFY(TableExists(connection(), "NOTA")); }

    void dropInvoiceTable()
    {
        // Objects that use the invoice tables are dropped before the tables, with NOTA last;
        // QVERIFY2 names the statement that failed.
        for (const char *statement : {"DROP TRIGGER TR_NOTA_LEDENTOTALEN",
                                      "DROP PROCEDURE SP_LEDEN_NOTATOTALEN",
                                      "DROP PROCEDURE SP_BOEKHOUDING_OP_NUL",
                                      "DROP PROCEDURE SP_NOTA_ADD",
                                      "DROP PROCEDURE SP_NOTA_UPD",
                                      "DROP PROCEDURE SP_NOTA_GEBOEKT",
                                      "DROP PROCEDURE SP_NOTA_DEL",
                                      "DROP PROCEDURE SP_NOTATOTAAL_PERLID",
                                      "DROP PROCEDURE SP_NOTAREGEL_ADD",
                                      "DROP PROCEDURE SP_NOTAREGELS_DEL2",
                                      "DROP PROCEDURE SP_KENMERK_ADD",
                                      "DROP PROCEDURE SP_KENMERK_DEL2",
                                      "DROP PROCEDURE SP_KENMERK_RESERVEER",
                                      "DROP VIEW V_NOTA",
                                      "DROP VIEW V_NOTAREG",
                                      "DROP VIEW V_KENMERKEN",
                                      "DROP TABLE NOTAREG",
                                      "DROP TABLE KENMERK",
                                      "DROP TABLE NOTABET",
                                      "DROP TABLE NOTA"})
            QVERIFY2(run(statement), statement);
    }

    // An invoice written while the database did not keep the members'
    // totals (an older version, or a tool outside the program), so that
    // the totals are left behind as the check must find them.
    void addInvoice(int recordId, const QVariant &amount, const QVariant &paid)
    {
        // The trigger is made inactive once, at the first invoice, and stays so for the rest of
        // the fixture. From then on the stored totals change only through the check.
        if (invoiceCount == 0)
            QVERIFY(run("ALTER TRIGGER TR_NOTA_LEDENTOTALEN INACTIVE"));
        // Invoice ids run T1, T2 and so on.
        QVERIFY(run("INSERT INTO NOTA (NOTA_RECID, LID_RECID, NOTABEDR, BETAALD) VALUES (?, ?, ?, ?)",
                    {QStringLiteral("T%1").arg(++invoiceCount), recordId, amount, paid}));
    }

    QString shownColumn(int recordId, const QString &column, const QString &table = QStringLiteral("LEDEN"))
    {
        // column and table are pasted into the SQL text, so only fixed names are passed.
        return shown(value(QStringLiteral("SELECT %1 FROM %2 WHERE RECORD_ID = ?").arg(column, table), {recordId}));
    }

    QString amount(int recordId, const QString &column)
    {
        const QVariant stored =
            value(QStringLiteral("SELECT %1 FROM LEDEN WHERE RECORD_ID = ?").arg(column), {recordId});
        const std::optional<Money> money = Money::parse(stored.toString());
        // A parsed amount is shown in its normal form, so "0" reads "0.00"; text that does not
        // parse is shown raw.
        return stored.isNull() ? QStringLiteral("<null>") : money ? money->toString() : stored.toString();
    }

    QString totals(int recordId)
    {
        // For example, "4.00/15.00/11.00" stands for BETAALD/NOTATOTAAL/DEBET.
        return amount(recordId, "BETAALD") + u'/' + amount(recordId, "NOTATOTAAL") + u'/' + amount(recordId, "DEBET");
    }

    // The transaction that wrote each member's current row version.
    QHash<int, qint64> rowVersions()
    {
        QHash<int, qint64> versions;
        QSqlQuery query = connection().query();
        // A failed query only warns, and the hash holds whatever was read.
        if (!query.exec("SELECT RECORD_ID, RDB$RECORD_VERSION FROM LEDEN"))
            qWarning("%s", qPrintable(query.lastError().text()));
        while (query.next())
            versions.insert(query.value(0).toInt(), query.value(1).toLongLong());
        return versions;
    }

    bool check(int *changedRows = nullptr)
    {
        SilentProgress progress;
        QString error;
        const bool ok = RunMemberDataCheck(connection(), &progress, &error, changedRows);
        if (!ok)
            qWarning("check failed: %s", qPrintable(error));
        // Success also needs the progress to have reached its total, with at least one step.
        return ok && progress.counter == progress.totalSteps && progress.counter > 0;
    }
};

} // namespace

class TestMemberDataCheck : public QObject
{
    Q_OBJECT

private slots:
    void columnsAreRepaired_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("history");
        QTest::addColumn<QString>("expected");
        for (const char *column : {"GEBOREN", "LID_SINDS", "OPZEGDATUM", "AANMELDDATUM", "AFMELDDATUM"})
            QTest::addRow("zero %s", column) << column << QVariant(zeroDate) << 0 << "<null>";
        // Members in history are repaired too.
        QTest::newRow("zero date of a member in history") << "GEBOREN" << QVariant(zeroDate) << -1 << "<null>";
        QTest::newRow("real date kept") << "GEBOREN" << QVariant(QDate(2001, 2, 3)) << 0 << "2001-02-03";
        QTest::newRow("day after the zero date kept")
            << "LID_SINDS" << QVariant(QDate(1899, 12, 31)) << 0 << "1899-12-31";
        // A null in each text column becomes an empty string, and an empty string stays as it is.
        for (const QString &column : textColumns)
            QTest::addRow("null %s", qPrintable(column))
                << column << QVariant(QMetaType::fromType<QString>()) << 0 << "";
        QTest::newRow("null text of a member in history")
            << "STRAAT" << QVariant(QMetaType::fromType<QString>()) << -1 << "";
        QTest::newRow("filled text kept") << "PLAATS" << QVariant("Zwolle") << 0 << "Zwolle";
        QTest::newRow("empty text kept") << "TOEVOEGING" << QVariant("") << 0 << "";
    }
    void columnsAreRepaired()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(int, history);
        QFETCH(QString, expected);
        CheckFixture f;
        // GEWIJZIGD -1 on the repaired member and 0 on the clean one must both survive, so the
        // repair never touches that column.
        f.addMember(1, {{column, stored}, {"HISTORIE", history}, {"GEWIJZIGD", -1}});
        f.addMember(2, {{"GEBOREN", QDate(1980, 5, 6)}});
        QVERIFY(f.check());
        QCOMPARE(f.shownColumn(1, column), expected);
        QCOMPARE(f.shownColumn(1, "GEWIJZIGD"), QStringLiteral("-1"));
        QCOMPARE(f.shownColumn(2, "GEBOREN"), QStringLiteral("1980-05-06"));
        QCOMPARE(f.shownColumn(2, "GEWIJZIGD"), QStringLiteral("0"));
    }

    // Only those of EXTRA9, EXTRA10, EXTRA19 and EXTRA20 that the club made
    // dates are repaired; a missing one is no obstacle.
    void extraDateColumnsAreRepairedWhenTheyAreDates()
    {
        CheckFixture f;
        // EXTRA9 and EXTRA19 are made DATE columns, EXTRA20 is removed altogether and EXTRA10
        // becomes text, so the check meets each case.
        for (const char *column : {"EXTRA9", "EXTRA19"}) {
            QVERIFY(f.run(QStringLiteral("ALTER TABLE EXTLEDEN DROP %1").arg(column)));
            QVERIFY(f.run(QStringLiteral("ALTER TABLE EXTLEDEN ADD %1 DATE").arg(column)));
        }
        QVERIFY(f.run("ALTER TABLE EXTLEDEN DROP EXTRA20"));
        // A column the club made text keeps what it holds.
        QVERIFY(f.run("ALTER TABLE EXTLEDEN DROP EXTRA10"));
        QVERIFY(f.run("ALTER TABLE EXTLEDEN ADD EXTRA10 VARCHAR(30)"));
        f.addMember(1);
        f.addMember(2);
        // Member 1 holds the zero date in both date columns and its text form in EXTRA10; member 2
        // has a real date next to a zero one.
        QVERIFY(f.run("INSERT INTO EXTLEDEN (RECORD_ID, EXTRA9, EXTRA19, EXTRA10) VALUES (1, ?, ?, '30-12-1899')",
                      {zeroDate, zeroDate}));
        QVERIFY(
            f.run("INSERT INTO EXTLEDEN (RECORD_ID, EXTRA9, EXTRA19) VALUES (2, ?, ?)", {QDate(2020, 1, 1), zeroDate}));
        QVERIFY(f.check());
        QCOMPARE(f.shownColumn(1, "EXTRA9", "EXTLEDEN"), QStringLiteral("<null>"));
        QCOMPARE(f.shownColumn(1, "EXTRA19", "EXTLEDEN"), QStringLiteral("<null>"));
        QCOMPARE(f.shownColumn(1, "EXTRA10", "EXTLEDEN"), QStringLiteral("30-12-1899"));
        QCOMPARE(f.shownColumn(2, "EXTRA9", "EXTLEDEN"), QStringLiteral("2020-01-01"));
        QCOMPARE(f.shownColumn(2, "EXTRA19", "EXTLEDEN"), QStringLiteral("<null>"));
    }

    void invoiceTotalsFollowTheInvoices_data()
    {
        QTest::addColumn<bool>("invoiceTable");
        QTest::addColumn<QVariantList>("invoices"); // amount, paid, amount, paid, ...
        QTest::addColumn<QVariantList>("stored");   // BETAALD, NOTATOTAAL, DEBET
        QTest::addColumn<QString>("expected");
        const QVariant null = QVariant(QMetaType::fromType<QString>());
        // 10.00 and 5.00 make 15.00, the paid 4.00 and null make 4.00, and DEBET is 15.00 - 4.00 =
        // 11.00.
        QTest::newRow("invoices partly paid") << true << QVariantList{"10.00", "4.00", "5.00", null}
                                              << QVariantList{null, null, null} << "4.00/15.00/11.00";
        QTest::newRow("wrong totals replaced")
            << true << QVariantList{"20.00", "20.00"} << QVariantList{"1.00", "2.00", "3.00"} << "20.00/20.00/0.00";
        // An invoice without an amount counts as 0, but its paid 3.00 still counts, which gives
        // DEBET -3.00.
        QTest::newRow("invoice without amount")
            << true << QVariantList{null, "3.00"} << QVariantList{"0", "0", "0"} << "3.00/0.00/-3.00";
        QTest::newRow("no invoices, null totals")
            << true << QVariantList{} << QVariantList{null, null, null} << "0.00/0.00/0.00";
        // Without invoices every total goes to 0.00, also when the invoice table is gone.
        QTest::newRow("no invoices, non-zero totals")
            << true << QVariantList{} << QVariantList{"5.00", null, "-7.50"} << "0.00/0.00/0.00";
        QTest::newRow("no invoice table")
            << false << QVariantList{} << QVariantList{"5.00", null, "0"} << "0.00/0.00/0.00";
    }
    void invoiceTotalsFollowTheInvoices()
    {
        QFETCH(bool, invoiceTable);
        QFETCH(QVariantList, invoices);
        QFETCH(QVariantList, stored);
        QFETCH(QString, expected);
        CheckFixture f;
        f.addMember(1, {{"BETAALD", stored[0]}, {"NOTATOTAAL", stored[1]}, {"DEBET", stored[2]}, {"GEWIJZIGD", -1}});
        if (invoiceTable) {
            f.createInvoiceTable();
            // The list holds amount/paid pairs; an odd last item is skipped.
            for (qsizetype i = 0; i + 1 < invoices.size(); i += 2)
                f.addInvoice(1, invoices[i], invoices[i + 1]);
            // Member 99 is not in LEDEN, and its invoice must not reach member 1's totals.
            f.addInvoice(99, "12.00", "0"); // an invoice of a member who is gone
        } else {
            f.dropInvoiceTable();
        }
        QVERIFY(f.check());
        QCOMPARE(f.totals(1), expected);
        QCOMPARE(f.shownColumn(1, "GEWIJZIGD"), QStringLiteral("-1"));
    }

    // A repaired database is not written again, and a clean row never.
    void onlyRowsThatNeedRepairAreWritten()
    {
        CheckFixture f;
        f.createInvoiceTable();
        // Member 1 needs two repairs, member 2 a null total, and member 3 a total that does not
        // match its 8.00 invoice. Member 4 matches and member 5 is clean.
        f.addMember(1, {{"GEBOREN", zeroDate}, {"STRAAT", QVariant(QMetaType::fromType<QString>())}});
        f.addMember(2, {{"BETAALD", QVariant(QMetaType::fromType<QString>())}});
        f.addMember(3, {{"NOTATOTAAL", "1.00"}});
        f.addMember(4, {{"BETAALD", "2.00"}, {"NOTATOTAAL", "5.00"}, {"DEBET", "3.00"}}); // matches its invoice
        f.addMember(5);
        f.addInvoice(3, "8.00", "0");
        f.addInvoice(4, "5.00", "2.00");
        const QHash<int, qint64> before = f.rowVersions();

        int changed = -1;
        QVERIFY(f.check(&changed));
        QCOMPARE(changed, 3); // members 1, 2 and 3 once each, however much was wrong
        const QHash<int, qint64> repaired = f.rowVersions();
        for (int member : {1, 2, 3})
            QVERIFY2(repaired[member] != before[member], qPrintable(QString::number(member)));
        for (int member : {4, 5})
            QVERIFY2(repaired[member] == before[member], qPrintable(QString::number(member)));

        // A second run finds nothing and writes no row.
        QVERIFY(f.check(&changed));
        QCOMPARE(changed, 0);
        QCOMPARE(f.rowVersions(), repaired);
    }

    // Invoice totals beyond the range of an amount make the last repair
    // fail: the repairs before it are undone and the error is handed back.
    void failureChangesNothing()
    {
        CheckFixture f;
        f.createInvoiceTable();
        f.addMember(1, {{"GEBOREN", zeroDate}, {"TELEFOON", QVariant(QMetaType::fromType<QString>())}});
        // Two invoices of 90000000000000000.00 sum to 180000000000000000.00, which is beyond the
        // range of an amount.
        f.addInvoice(1, "90000000000000000.00", "0");
        f.addInvoice(1, "90000000000000000.00", "0");
        SilentProgress progress;
        QString error;
        int changed = -1;
        QVERIFY(!RunMemberDataCheck(f.connection(), &progress, &error, &changed));
        QVERIFY2(error.contains("overflow", Qt::CaseInsensitive), qPrintable(error));
        // No row counts as changed and no transaction stays open, and the member keeps its zero
        // date and null phone.
        QCOMPARE(changed, 0);
        QVERIFY(!f.connection().inTransaction());
        QCOMPARE(f.shownColumn(1, "GEBOREN"), zeroDate.toString(Qt::ISODate));
        QCOMPARE(f.shownColumn(1, "TELEFOON"), QStringLiteral("<null>"));
    }

    // "Controle Leden" repairs with the progress window and reports a
    // failure; the main window is usable again afterwards.
    void commandRepairsAndReportsFailure()
    {
        CheckFixture f;
        f.addMember(1, {{"GEBOREN", zeroDate}});
        // The lambda returns true for every name it is given.
        CommandManager commands([](const QString &) { return true; });
        TMainForm mainForm(commands);
        WireMemberCommands(commands, mainForm);
        QVERIFY(commands.hasHandler("ActRepareerLeden"));
        // The repair runs without any prompt, and the progress window, titled as asserted, is
        // hidden again afterwards.
        commands.execute("ActRepareerLeden");
        QCOMPARE(f.shownColumn(1, "GEBOREN"), QStringLiteral("<null>"));
        QVERIFY(f.prompter.texts().isEmpty());
        QCOMPARE(mainForm.progressDialog()->windowTitle(), QStringLiteral("Controleren ledengegevens"));
        QVERIFY(mainForm.progressDialog()->isHidden());

        f.createInvoiceTable();
        // This is the same overflow as in failureChangesNothing. The command shows exactly one
        // message: the fixed first line followed by the error text.
        f.addInvoice(1, "90000000000000000.00", "0");
        f.addInvoice(1, "90000000000000000.00", "0");
        commands.execute("ActRepareerLeden");
        QCOMPARE(f.prompter.texts().size(), 1);
        QVERIFY2(f.prompter.lastText().startsWith("De ledengegevens konden niet worden gecontroleerd.\n"),
                 qPrintable(f.prompter.lastText()));
        QVERIFY(f.prompter.lastText().contains("overflow", Qt::CaseInsensitive));
        QVERIFY(mainForm.progressDialog()->isHidden());
        QVERIFY(mainForm.isEnabled());
    }

    // The member card runs the check when it opens, as set by default.
    void memberCardRunsTheCheckWhenItOpens()
    {
        CheckFixture f;
        f.addMember(1, {{"GEBOREN", zeroDate}});
        CommandManager commands([](const QString &) { return true; });
        TMainForm mainForm(commands);
        WireMemberCommands(commands, mainForm);
        // Opening the card runs the check before the card reads, so the card already holds null.
        commands.execute("actLedenScherm");
        TLedenScherm *card = TLedenScherm::instance();
        QVERIFY(card);
        QCOMPARE(f.shownColumn(1, "GEBOREN"), QStringLiteral("<null>"));
        QVERIFY(card->members().value("GEBOREN").isNull()); // the card reads the repaired row
        QVERIFY(f.prompter.texts().isEmpty());

        // Run from the menu while the card is open, the card shows the repair.
        QVERIFY(f.run("UPDATE LEDEN SET GEBOREN = ? WHERE RECORD_ID = 1", {zeroDate}));
        QVERIFY(card->members().refresh());
        QCOMPARE(card->members().value("GEBOREN").toDate(), zeroDate);
        commands.execute("ActRepareerLeden");
        QVERIFY(card->members().value("GEBOREN").isNull());
    }
};

// Runs every private slot of TestMemberDataCheck, taking the rows from its _data slot where there
// is one.
QTEST_MAIN(TestMemberDataCheck)
#include "tst_memberdatacheck.moc"
