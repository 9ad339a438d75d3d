/*
 * Checks what happens when a member or a setting is saved while a second connection to the same
 * database has changed, deleted or locked that row. OtherWorkstation opens its own Connection with
 * the fixture's parameters. It either runs a statement at once or keeps a transaction open so the
 * row stays locked. meetOn can move the fixture's connection onto a started FirebirdServer first;
 * tests with a `_data` slot run once per case and skip when no server can start. init fixes
 * today's date and a one-second lock timeout, and cleanup restores them. Each test then reads the
 * prompter's last text, the stored column and the edit dataset.
 */
#include "FirebirdServer.h"
#include "MemberFixture.h"

#include "core/QrxSysteemVar.h"
#include "shared/DateRules.h"

#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Another workstation on the same database: a connection of its own.
struct OtherWorkstation
{
    // Opens with the first connection's own parameters, so both reach the same database, whether
    // that is the embedded file or the server meetOn switched to.
    explicit OtherWorkstation(Connection &first) { QVERIFY(connection.open(first.params())); }

    // Used for changes the other workstation has finished, which the first workstation's save must
    // notice.
    bool commit(const QString &sql, const QVariantList &values) { return RunStatement(connection, sql, values); }

    // Changes a row in a transaction it keeps open: the row stays locked.
    bool holdRow(const QString &sql, const QVariantList &values)
    {
        // The transaction begun here is not ended in this method; the caller ends it with
        // connection.rollback(), and until then the changed row stays locked against the fixture's
        // connection.
        if (!connection.beginTransaction())
            return false;
        QSqlQuery query = connection.query();
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        // Only the query object ends with this method; the transaction, and with it the lock,
        // stays on the connection.
        return query.exec();
    }

    // A connection of its own, so its transactions are separate from the fixture's.
    Connection connection;
};

// Where the workstations meet: the file itself (the embedded engine), or the
// test's own Firebird server, as clubs with several workstations have it.
// False when the server cannot run here (the reason is then in whyNot).
bool meetOn(bool onServer, MemberFixture &club, FirebirdServer &server, QString *whyNot)
{
    // On the embedded engine the fixture's connection already has the file open, so there is
    // nothing to change.
    if (!onServer)
        return true;
    // start fills whyNot on failure, and the caller passes that reason to QSKIP.
    if (!server.start(whyNot))
        return false;
    ConnectionParams params;
    // Maps the fixture's file path to the name under which the test server serves it.
    params.database = server.databaseName(club.db.path());
    params.password = server.password();
    QString error;
    // Reopens the fixture's connection through the server; OtherWorkstation later copies these
    // parameters with params(), so both workstations meet on the server.
    if (!club.connection().open(params, &error)) {
        *whyNot = error;
        return false;
    }
    return true;
}

} // namespace

class TestWorkstations : public QObject
{
    Q_OBJECT

private:
    // Shared data for every test with a `_data` slot: each such test runs twice, once on the file
    // and once on the server.
    static void workstationsData()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("one file") << false;
        QTest::newRow("on a server") << true;
    }

private slots:
    void init()
    {
        // A fixed day, so date rules give the same answer on every run.
        SetToday(QDate(2024, 6, 15));
        // With a one-second lock timeout, a save blocked by a held row gives up quickly instead of
        // waiting the 5 s that cleanup restores.
        SetLockTimeout(1s);
    }
    void cleanup()
    {
        // A null date undoes the fixed day set in init.
        SetToday(QDate());
        SetLockTimeout(5s);
    }

    void saveKeepsAChangeCommittedElsewhere_data() { workstationsData(); }
    // The card reads "Jansen" and is edited to "Janssen" in memory; meanwhile the other
    // workstation commits "Pietersen". The save must refuse, name all three values, leave the
    // stored row alone and keep the user's edit open.
    void saveKeepsAChangeCommittedElsewhere()
    {
        QFETCH(bool, onServer);
        MemberFixture club;
        FirebirdServer server;
        QString whyNot;
        if (!meetOn(onServer, club, server, &whyNot))
            QSKIP(qPrintable(whyNot));
        const qint64 id = club.add({{"NAAM", "Jansen"}, {"PLAATS", "Zwolle"}});
        QVERIFY(id > 0);
        ClientDataset &card = club.data.MutatieLeden;
        QVERIFY(card.locate("RECORD_ID", {id}) && card.edit());
        card.setValue("NAAM", "Janssen");

        OtherWorkstation other(club.connection());
        QVERIFY(other.commit("UPDATE LEDEN SET NAAM = 'Pietersen' WHERE RECORD_ID = ?", {id}));

        // PostMember returns false and leaves its message with the fixture's prompter.
        QVERIFY(!club.data.PostMember(card, MemberSaveOptions()));
        const QString shown = club.prompter.lastText();
        QVERIFY2(shown.startsWith("Een ander werkstation heeft dit lid gewijzigd"), qPrintable(shown));
        QVERIFY2(shown.contains("Naam: nu \"Pietersen\" (u las \"Jansen\", u maakte er \"Janssen\" van)"),
                 qPrintable(shown));
        QCOMPARE(club.column(id, "NAAM").toString(), QString("Pietersen"));
        // The card stays in edit mode with the user's value, so nothing typed is lost.
        QVERIFY(card.isEditing());
        QCOMPARE(card.value("NAAM").toString(), QString("Janssen"));
    }

    // No `_data` slot, so this runs on the embedded file only.
    void saveOfAMemberDeletedElsewhereSaysSo()
    {
        MemberFixture club;
        const qint64 id = club.add({{"NAAM", "Jansen"}});
        QVERIFY(id > 0);
        ClientDataset &card = club.data.MutatieLeden;
        QVERIFY(card.locate("RECORD_ID", {id}) && card.edit());
        card.setValue("NAAM", "Janssen");
        OtherWorkstation other(club.connection());
        QVERIFY(other.commit("DELETE FROM LEDEN WHERE RECORD_ID = ?", {id}));

        QVERIFY(!club.data.PostMember(card, MemberSaveOptions()));
        QVERIFY2(club.prompter.lastText().contains("bestaat niet meer"), qPrintable(club.prompter.lastText()));
        // The refused save does not bring the deleted row back.
        QCOMPARE(club.count("LEDEN", "RECORD_ID = ?", {id}), 0);
    }

    void saveShowsTheRowAsStored_data() { workstationsData(); }
    // A change to another column does not conflict: the save goes through and the card then shows
    // the row as stored, with its own NAAM and the other workstation's PLAATS.
    void saveShowsTheRowAsStored()
    {
        QFETCH(bool, onServer);
        MemberFixture club;
        FirebirdServer server;
        QString whyNot;
        if (!meetOn(onServer, club, server, &whyNot))
            QSKIP(qPrintable(whyNot));
        const qint64 id = club.add({{"NAAM", "Jansen"}, {"PLAATS", "Zwolle"}});
        QVERIFY(id > 0);
        ClientDataset &card = club.data.MutatieLeden;
        QVERIFY(card.locate("RECORD_ID", {id}) && card.edit());
        card.setValue("NAAM", "Janssen");

        OtherWorkstation other(club.connection());
        QVERIFY(other.commit("UPDATE LEDEN SET PLAATS = 'Kampen' WHERE RECORD_ID = ?", {id}));

        QVERIFY2(club.data.PostMember(card, MemberSaveOptions()), qPrintable(club.prompter.lastText()));
        QCOMPARE(club.column(id, "NAAM").toString(), QString("Janssen"));
        QCOMPARE(club.column(id, "PLAATS").toString(), QString("Kampen"));
        QCOMPARE(card.value("PLAATS").toString(), QString("Kampen"));
        QCOMPARE(card.value("NAAM").toString(), QString("Janssen"));
    }

    void saveWaitsOnlyBrieflyForAMemberHeldElsewhere_data() { workstationsData(); }
    void saveWaitsOnlyBrieflyForAMemberHeldElsewhere()
    {
        QFETCH(bool, onServer);
        MemberFixture club;
        FirebirdServer server;
        QString whyNot;
        if (!meetOn(onServer, club, server, &whyNot))
            QSKIP(qPrintable(whyNot));
        const qint64 id = club.add({{"NAAM", "Jansen"}});
        QVERIFY(id > 0);
        OtherWorkstation other(club.connection());
        // The other workstation keeps an uncommitted update, so LEDEN's row stays locked until the
        // rollback below.
        QVERIFY(other.holdRow("UPDATE LEDEN SET PLAATS = 'Kampen' WHERE RECORD_ID = ?", {id}));

        // With the one-second timeout from init, the save gives up and reports the lock instead of
        // waiting.
        QVERIFY(!club.change(id, {{"NAAM", "Janssen"}}));
        QVERIFY2(club.prompter.lastText().startsWith("Een ander werkstation wijzigt dit lid op dit moment."),
                 qPrintable(club.prompter.lastText()));
        QCOMPARE(club.column(id, "NAAM").toString(), QString("Jansen"));

        // Once the other workstation is done, the same save goes through.
        QVERIFY(other.connection.rollback());
        // Posts MutatieLeden again and relies on it still holding the unsaved edit that
        // club.change made before it was refused.
        QVERIFY2(club.data.PostMember(club.data.MutatieLeden, MemberSaveOptions()),
                 qPrintable(club.prompter.lastText()));
        QCOMPARE(club.column(id, "NAAM").toString(), QString("Janssen"));
    }

    void settingWaitsOnlyBrieflyForARowHeldElsewhere()
    {
        MemberFixture club;
        QVERIFY(SysVars().SetString("Diversen", "Proef", "eerste"));
        OtherWorkstation other(club.connection());
        // UPPER(VELD) finds the setting's row whatever the case of the stored field name.
        QVERIFY(other.holdRow("UPDATE INSTELLINGEN SET WAARDE = 'anders' WHERE UPPER(VELD) = 'PROEF'", {}));

        QVERIFY(!SysVars().SetString("Diversen", "Proef", "tweede"));
        // A locked setting gives exactly the shared lock-conflict text.
        QCOMPARE(club.prompter.lastText(), LockConflictText());
        QVERIFY(other.connection.rollback());
        QVERIFY(SysVars().SetString("Diversen", "Proef", "tweede"));
        QCOMPARE(SysVars().GetRaw("Diversen", "Proef"), QString("tweede"));
    }

    // When a setting cannot be read at all, the member-number check must refuse rather than guess
    // which kind of number is allowed.
    void memberNumberSettingThatCannotBeReadRefusesTheNumber()
    {
        MemberFixture club;
        const qint64 id = club.add({{"NAAM", "Jansen"}, {"LIDNR", "12"}});
        QVERIFY(id > 0);
        // With "1" stored, AlphanumericMemberNumbers reports true, as the next line checks.
        QVERIFY(SysVars().SetString("Basis", "Lidnummers", "1"));
        QCOMPARE(AlphanumericMemberNumbers(), std::optional<bool>(true));
        QVERIFY(club.run("CREATE EXCEPTION INSTELLING_ONLEESBAAR 'onleesbaar'"));
        // Replaces the settings procedure with one that always raises, so every later read of a
        // setting through it fails.
        QVERIFY(club.run("ALTER PROCEDURE SP_INSTELLINGEN_GET (VCATEGORIE VARCHAR(25), VVELD VARCHAR(25)) "
                         "RETURNS (VWAARDE VARCHAR(1024)) AS BEGIN EXCEPTION INSTELLING_ONLEESBAAR; END"));
        // std::nullopt means "unknown", which is kept apart from false.
        QCOMPARE(AlphanumericMemberNumbers(), std::nullopt);

        ClientDataset &card = club.data.MutatieLeden;
        QVERIFY(card.locate("RECORD_ID", {id}) && card.edit());
        card.setValue("LIDNR", "A12");
        // "A12" would pass if numbers were alphanumeric, yet with the setting unreadable the check
        // refuses and names Basis/Lidnummers.
        const FieldCheck check = club.data.CheckLidnr(card);
        QVERIFY(!check.ok);
        QVERIFY2(check.message.contains("Basis/Lidnummers"), qPrintable(check.message));
        // The refused value stays in the field as typed.
        QCOMPARE(card.value("LIDNR").toString(), QString("A12"));
    }
};

QTEST_MAIN(TestWorkstations)
#include "tst_workstations.moc"
