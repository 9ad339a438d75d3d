/*
 * Tests the member data module TdmLeden through MemberFixture, which provides a database, the
 * module as data, a scripted prompter and the helpers add, change, column, count, run and value.
 * init fixes today at 15 June 2024 and cleanup resets it with an invalid date, so date defaults
 * and date checks do not depend on the clock. The tests cover columns derived on save, insert
 * defaults, statement counts, rollback when a later step fails, member numbers, field checks,
 * postcode lookup, extra columns, query text, federation requests, deletion with household
 * recalculation, and the name and group helpers. Most tests drive the MutatieLeden dataset
 * directly with insert, edit, setValue and PostMember.
 */
#include "MemberFixture.h"

#include "core/QrxSysteemVar.h"
#include "data/DatasetTableModel.h"
#include "shared/DateRules.h"
#include "shared/Money.h"

#include <QTest>
#include <functional>

namespace {

using Hash = QVariantHash;

// The parse result is dereferenced without a check, so only literals that parse may be passed.
Money amount(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

class TestDmLeden : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the LID_SINDS default and the "born today" and "born tomorrow" checks to a known date.
    void init() { SetToday(QDate(2024, 6, 15)); }
    void cleanup() { SetToday(QDate()); }

    void membersShowTheirDisplayFormats();

    // Each row gives the address, birth date, federation flag and whether HOOFDBEW counts as the
    // user's choice, followed by the values expected after saving. Without a birth date VERJAARDAG
    // stays NULL. With the user's choice on, the written -1 is stored as -3.
    void newMemberGetsDerivedValues_data()
    {
        QTest::addColumn<QVariant>("huisnummer");
        QTest::addColumn<QVariant>("toevoeging");
        QTest::addColumn<QDate>("geboren");
        QTest::addColumn<int>("bondslid");
        QTest::addColumn<bool>("userChoice");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QVariant>("verjaardag");
        QTest::addColumn<int>("gewijzigd");
        QTest::addColumn<int>("hoofdbew");
        QTest::newRow("plain number, no federation")
            << QVariant(12) << QVariant() << QDate(1980, 3, 7) << 0 << false << "12" << QVariant("03-07") << -2 << -1;
        QTest::newRow("addition, federation member") << QVariant(12) << QVariant("a") << QDate(1975, 12, 31) << -1
                                                     << false << "12-a" << QVariant("12-31") << 1 << -1;
        QTest::newRow("ticked as main resident")
            << QVariant(3) << QVariant("") << QDate() << 0 << true << "3" << QVariant() << -2 << -3;
    }
    void newMemberGetsDerivedValues()
    {
        QFETCH(QVariant, huisnummer);
        QFETCH(QVariant, toevoeging);
        QFETCH(QDate, geboren);
        QFETCH(int, bondslid);
        QFETCH(bool, userChoice);
        QFETCH(QString, nummer);
        QFETCH(QVariant, verjaardag);
        QFETCH(int, gewijzigd);
        QFETCH(int, hoofdbew);
        MemberFixture club;
        QVERIFY(club.openMembers());
        club.data.SetWriteHeadAsUserChoice(userChoice);
        MemberSaveOptions options;
        // Turning off the main-resident calculation keeps the household step from overwriting
        // HOOFDBEW, so the test sees how the user's -1 is stored.
        options.determineMainResident = false;
        const qint64 id = club.add({{"HUISNUMMER", huisnummer},
                                    {"TOEVOEGING", toevoeging},
                                    {"GEBOREN", geboren.isValid() ? QVariant(geboren) : QVariant()},
                                    {"BONDSLID", bondslid},
                                    {"HOOFDBEW", -1},
                                    {"NUMMER", "wordt herberekend"}},
                                   options);
        QVERIFY(id > 0);
        QCOMPARE(club.column(id, "NUMMER").toString(), nummer);
        QCOMPARE(club.column(id, "VERJAARDAG").isNull(), !verjaardag.isValid());
        if (verjaardag.isValid())
            QCOMPARE(club.column(id, "VERJAARDAG").toString(), verjaardag.toString());
        QCOMPARE(club.column(id, "GEWIJZIGD").toInt(), gewijzigd);
        QCOMPARE(club.column(id, "HOOFDBEW").toInt(), hoofdbew);
        // The dataset holds what was written.
        ClientDataset &members = club.data.MutatieLeden;
        QCOMPARE(members.value("NUMMER").toString(), nummer);
        QCOMPARE(members.value("GEWIJZIGD").toInt(), gewijzigd);
        QCOMPARE(members.value("HOOFDBEW").toInt(), hoofdbew);
    }

    // On insert the dataset fills LIDNR with the next free number right-aligned to 10 characters,
    // LID_SINDS with today, BETAALWIJZE with "A" and HISTORIE with 0. BETAALPER comes from the
    // system variable Standaardwaarden/betaalperiode, set before the dataset is opened.
    void newMemberDefaultsAndRecordId()
    {
        MemberFixture club;
        QVERIFY(SysVars().SetString("Standaardwaarden", "betaalperiode", "K"));
        QVERIFY(club.openMembers());
        ClientDataset &members = club.data.MutatieLeden;
        members.insert();
        QCOMPARE(members.value("LIDNR").toString(), QString("         1"));
        QCOMPARE(members.value("LID_SINDS").toDate(), QDate(2024, 6, 15));
        QCOMPARE(members.value("BETAALPER").toString(), QString("K"));
        QCOMPARE(members.value("BETAALWIJZE").toString(), QString("A"));
        QCOMPARE(members.value("HISTORIE").toInt(), 0);
        members.setValue("NAAM", "Eerste");
        QVERIFY(club.data.PostMember(members, MemberSaveOptions()));
        // The generator's first number, made unique by the time of day.
        const qint64 id = members.value("RECORD_ID").toLongLong();
        // The accepted range spans 86400 values above 100000, one for each second of a day.
        QVERIFY2(id >= 100000 && id < 186400, qPrintable(QString::number(id)));
        QCOMPARE(club.count("LEDEN", "RECORD_ID = ?", {id}), 1);
    }

    // Apostrophes, quotes and line breaks must round-trip unchanged. The money value is read back
    // with a point as decimal separator.
    void valuesAreWrittenAsTyped()
    {
        MemberFixture club;
        const qint64 id = club.add({{"NAAM", "O'Brien"},
                                    {"TUSSENVOEGSEL", "d'"},
                                    {"CONTRIBUTIE", QVariant::fromValue(amount("1234.56"))},
                                    {"MEMO", "Regel 1\nRegel 2 met 'quotes'"},
                                    {"EMAIL", "o'brien@example.ie"}});
        QVERIFY(id > 0);
        QCOMPARE(club.column(id, "NAAM").toString(), QString("O'Brien"));
        QCOMPARE(club.column(id, "TUSSENVOEGSEL").toString(), QString("d'"));
        QCOMPARE(club.column(id, "CONTRIBUTIE").toString(), QString("1234.56"));
        QCOMPARE(club.column(id, "MEMO").toString(), QString("Regel 1\nRegel 2 met 'quotes'"));
        // Text never typed is stored as empty text, numbers as NULL.
        QCOMPARE(club.value("SELECT COUNT(*) FROM LEDEN WHERE STRAAT = '' AND DEBET IS NULL AND RECORD_ID = ?", {id})
                     .toInt(),
                 1);
    }

    // Saving a new member takes three statements. A change to the street alone takes one and
    // leaves DEBET as another writer set it, so an update must write only the changed columns. A
    // change to GEBOREN, which the household ranking uses, adds the household statement.
    void updateWritesOnlyWhatChanged()
    {
        MemberFixture club;
        const qint64 id = club.add({{"STRAAT", "Kerkstraat"}, {"POSTCODE", "1234 AB"}, {"HUISNUMMER", 1}});
        QCOMPARE(club.data.LastSaveStatementCount(), 3); // record id, the member, its household
        // Invoicing changes the open amount after the member card read the row.
        QVERIFY(club.run("UPDATE LEDEN SET DEBET = 99.95 WHERE RECORD_ID = ?", {id}));
        QVERIFY(club.change(id, {{"STRAAT", "Dorpsstraat"}}));
        QCOMPARE(club.column(id, "STRAAT").toString(), QString("Dorpsstraat"));
        QCOMPARE(club.column(id, "DEBET").toString(), QString("99.95"));
        // The member only: the household stays as chosen, for nothing it
        // depends on changed.
        QCOMPARE(club.data.LastSaveStatementCount(), 1);
        QVERIFY(club.change(id, {{"GEBOREN", QDate(1990, 5, 1)}}));
        QCOMPARE(club.data.LastSaveStatementCount(), 2); // the member and its household
    }

    void failedSaveWritesNothing_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("new member") << true;
        QTest::newRow("changed member") << false;
    }
    // The first member is added with federation requests off, so it queues nothing. With requests
    // on, the second save writes the member row and then fails on the queue. Every count, the old
    // name and HOOFDBEW must be as before, so the member row and the household step were rolled
    // back. A failed change leaves the dataset in Edit so the user can retry.
    void failedSaveWritesNothing()
    {
        QFETCH(bool, inserting);
        MemberFixture club;
        // A queue column too narrow for the postcode makes the federation
        // request fail after the member row was written.
        club.enableFederation("VARCHAR(3)");
        // enableFederation reports problems through QTest, so the test stops here when that setup
        // failed.
        if (QTest::currentTestFailed())
            return;
        Ini().bond.kolibri = false;
        const qint64 id = club.add({{"NAAM", "Jansen"}, {"POSTCODE", "1234 AB"}, {"HUISNUMMER", 10}, {"BONDSLID", -1}});
        QVERIFY(id > 0);
        Ini().bond.kolibri = true;
        const int before = club.count("LEDEN");
        const bool saved = inserting ? club.add({{"NAAM", "Nieuw"}, {"POSTCODE", "1234 AB"}, {"BONDSLID", -1}}) > 0
                                     : club.change(id, {{"NAAM", "Pietersen"}, {"HUISNUMMER", 4}});
        QVERIFY(!saved);
        QVERIFY2(club.prompter.lastText().startsWith("Het lid is niet opgeslagen"),
                 qPrintable(club.prompter.lastText()));
        QCOMPARE(club.count("LEDEN"), before);
        QCOMPARE(club.count("TEVERZENDEN"), 0);
        QCOMPARE(club.column(id, "NAAM").toString(), QString("Jansen"));
        QCOMPARE(club.column(id, "HOOFDBEW").toInt(), -1);
        if (!inserting)
            QCOMPARE(club.data.MutatieLeden.state(), DatasetState::Edit);
    }

    // The number conflict is caught at save time: PostMember refuses with a message, keeps the
    // dataset in Insert and writes nothing. A fresh NextMemberNumber then lets the same insert
    // succeed.
    void memberNumberTakenMeanwhile()
    {
        MemberFixture club;
        QVERIFY(club.openMembers());
        ClientDataset &members = club.data.MutatieLeden;
        members.insert();
        members.setValue("NAAM", "Tweede werkplek");
        // Another workstation saves a member with the same number first.
        QVERIFY(
            club.run("INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM) VALUES (5, ?, 'Sneller')", {members.value("LIDNR")}));
        QVERIFY(!club.data.PostMember(members, MemberSaveOptions()));
        QCOMPARE(club.prompter.lastText(), QString("Lidnummer komt al voor."));
        QCOMPARE(members.state(), DatasetState::Insert);
        QCOMPARE(club.count("LEDEN"), 1);
        // The next free number is offered again.
        members.setValue("LIDNR", club.data.NextMemberNumber());
        QVERIFY(club.data.PostMember(members, MemberSaveOptions()));
        QCOMPARE(club.count("LEDEN"), 2);
    }

    void nextMemberNumber_data()
    {
        QTest::addColumn<QStringList>("existing"); // "number" or "number:history"
        QTest::addColumn<QString>("next");
        // The next number is the highest numeric LIDNR plus one, right-aligned to width 10. An
        // alphanumeric "A12" is ignored, history rows still count, and an unaligned "6" counts as
        // 6, giving "         7".
        QTest::newRow("empty club") << QStringList{} << "         1";
        QTest::newRow("after the highest") << QStringList{"         3", "         9"} << "        10";
        QTest::newRow("alphanumeric numbers are skipped") << QStringList{"       A12", "         4"} << "         5";
        QTest::newRow("history counts") << QStringList{"         1", "         2:history"} << "         3";
        QTest::newRow("stored without alignment") << QStringList{"6", "         2"} << "         7";
    }
    void nextMemberNumber()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        MemberFixture club;
        int id = 0;
        for (const QString &number : existing)
            QVERIFY(club.run("INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, HISTORIE) VALUES (?, ?, 'X', ?)",
                             {++id, number.section(':', 0, 0), number.endsWith(":history") ? -1 : 0}));
        QCOMPARE(club.data.NextMemberNumber(), next);
    }

    // CheckLidnr rewrites the typed number in place and then checks it is unique. With
    // Basis/Lidnummers 0 only digits are kept, so "a-12" becomes 12. With 1 letters stay and are
    // upper-cased. In every case the result is right-aligned to 10, even when refused. While
    // editing, the member's own number is accepted but another member's number is not.
    void checkLidnr_data()
    {
        QTest::addColumn<bool>("alphanumeric");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("numeric, right-aligned") << false << true << "12"
                                                << "        12"
                                                << "";
        QTest::newRow("numeric, letters dropped") << false << true << "a-12"
                                                  << "        12"
                                                  << "";
        QTest::newRow("alphanumeric, kept in upper case") << true << true << "a-12"
                                                          << "      A-12"
                                                          << "";
        QTest::newRow("taken by another") << false << true << "7"
                                          << "         7"
                                          << "Lidnummer komt al voor.";
        QTest::newRow("own number kept") << false << false << "  8 "
                                         << "         8"
                                         << "";
        QTest::newRow("another's number") << false << false << "7"
                                          << "         7"
                                          << "Lidnummer komt al voor.";
    }
    void checkLidnr()
    {
        QFETCH(bool, alphanumeric);
        QFETCH(bool, inserting);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        MemberFixture club;
        QVERIFY(SysVars().SetInteger("Basis", "Lidnummers", alphanumeric ? 1 : 0));
        // Member 7 is the "other" member, and member 8 is the one edited in the non-inserting
        // rows.
        QVERIFY(club.add({{"LIDNR", "         7"}}) > 0);
        const qint64 own = club.add({{"LIDNR", "         8"}});
        ClientDataset &members = club.data.MutatieLeden;
        if (inserting) {
            members.insert();
        } else {
            QVERIFY(members.locate("RECORD_ID", {own}));
            QVERIFY(members.edit());
        }
        members.setValue("LIDNR", typed);
        const FieldCheck check = club.data.CheckLidnr(members);
        QCOMPARE(check.ok, message.isEmpty());
        QCOMPARE(check.message, message);
        QCOMPARE(members.value("LIDNR").toString(), stored);
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message"); // empty: accepted; "-": refused with a message of its own
        // A name of only spaces counts as empty.
        QTest::newRow("name required") << "NAAM" << QVariant("  ")
                                       << "Naam moet ingevuld worden.\nGebruik Ctrl-Z om te herstellen";
        QTest::newRow("house number empty")
            << "HUISNUMMER" << QVariant() << "Eerste positie van Huisnummer mag geen 0 zijn.";
        QTest::newRow("house number 0") << "HUISNUMMER" << QVariant(0)
                                        << "Eerste positie van Huisnummer mag geen 0 zijn.";
        QTest::newRow("house number 12") << "HUISNUMMER" << QVariant(12) << "";
        QTest::newRow("born tomorrow") << "GEBOREN" << QVariant(QDate(2024, 6, 16))
                                       << "Geboortedatum ligt in de toekomst!";
        QTest::newRow("born today") << "GEBOREN" << QVariant(QDate(2024, 6, 15)) << "";
        QTest::newRow("e-mail with space") << "EMAIL" << QVariant("j jansen@x.nl") << "Ongeldig emailadres.";
        // An address without '@' is accepted while one containing a space is refused; the rows
        // record what CheckEmail does.
        QTest::newRow("e-mail without at-sign") << "EMAIL" << QVariant("jansen") << "";
        QTest::newRow("sex X") << "GESLACHT" << QVariant("X") << "Alleen (M)an, (V)rouw of spatie.";
        QTest::newRow("sex V") << "GESLACHT" << QVariant("V") << "";
        QTest::newRow("sex blank") << "GESLACHT" << QVariant("") << "";
        QTest::newRow("payment method X") << "BETAALWIJZE" << QVariant("X") << "De betaalwijze moet K, A of I zijn.";
        QTest::newRow("payment method I") << "BETAALWIJZE" << QVariant("I") << "";
        QTest::newRow("payment period X") << "BETAALPER" << QVariant("X") << "De betaalperiode moet J, H, K of M zijn.";
        // A blank payment period is refused, while a blank sex is accepted.
        QTest::newRow("payment period blank")
            << "BETAALPER" << QVariant("") << "De betaalperiode moet J, H, K of M zijn.";
        QTest::newRow("payment period M") << "BETAALPER" << QVariant("M") << "";
        // The limits are inclusive from 0 to 999999,99, so 1000000 and -1 are both refused.
        QTest::newRow("contribution too high")
            << "CONTRIBUTIE" << QVariant::fromValue(amount("1000000")) << "Getal moet tussen 0 en 999999,99 liggen.";
        QTest::newRow("contribution negative")
            << "CONTRIBUTIE" << QVariant::fromValue(amount("-1")) << "Getal moet tussen 0 en 999999,99 liggen.";
        QTest::newRow("contribution 12,50") << "CONTRIBUTIE" << QVariant::fromValue(amount("12.50")) << "";
        // CheckBgnummer reports the reason through the prompter itself, so the returned message is
        // empty and one text is shown.
        QTest::newRow("account of 8 digits") << "BGNUMMER" << QVariant("12345678") << "-";
        QTest::newRow("giro account") << "BGNUMMER" << QVariant("P1234567") << "";
    }
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        MemberFixture club;
        QVERIFY(club.openMembers());
        ClientDataset &members = club.data.MutatieLeden;
        members.insert();
        QVERIFY(members.setValue(field, value));
        TdmLeden &data = club.data;
        // Maps each field to its check so that a single test body drives them all. NAAM goes
        // through CheckGeneral.
        const QHash<QString, std::function<FieldCheck()>> checks = {
            {"NAAM", [&] { return data.CheckGeneral(members, "NAAM"); }},
            {"HUISNUMMER", [&] { return data.CheckHuisnummer(members); }},
            {"GEBOREN", [&] { return data.CheckGeboren(members); }},
            {"EMAIL", [&] { return data.CheckEmail(members); }},
            {"GESLACHT", [&] { return data.CheckGeslacht(members); }},
            {"BETAALWIJZE", [&] { return data.CheckBetaalwijze(members); }},
            {"BETAALPER", [&] { return data.CheckBetaalper(members); }},
            {"CONTRIBUTIE", [&] { return data.CheckContributie(members); }},
            {"BGNUMMER", [&] { return data.CheckBgnummer(members); }},
        };
        // QHash::value returns an empty std::function for a missing key, and calling it throws, so
        // every field in the data must appear in the map.
        const FieldCheck check = checks.value(field)();
        QCOMPARE(check.ok, message.isEmpty());
        if (message == "-") {
            QVERIFY(check.message.isEmpty());
            QCOMPARE(club.prompter.shown().size(), 1); // the account check said why
        } else {
            QCOMPARE(check.message, message);
        }
        // Outside edit and insert a check does nothing.
        members.cancel();
        // After cancel the dataset is in neither insert nor edit, and the same check must report
        // ok.
        QVERIFY(checks.value(field)().ok);
    }

    // CheckBeforeSave checks the whole record and reports through the prompter. Direct debit ("I")
    // needs an account, and a single space counts as none. The cancellation date may equal the
    // joining date but may not precede it.
    void checkBeforeSave_data()
    {
        QTest::addColumn<QString>("betaalwijze");
        QTest::addColumn<QString>("bgnummer");
        QTest::addColumn<QDate>("opzegdatum");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("direct debit without account")
            << "I"
            << " " << QDate() << false << "Bij betaalwijze Incasso is een bank/gironummer verplicht.";
        QTest::newRow("direct debit with account") << "I"
                                                   << "P1234567" << QDate() << true << "";
        QTest::newRow("cancelled before joining")
            << "A"
            << "" << QDate(2019, 12, 31) << false << "Opzegdatum mag niet voor inschrijfdatum liggen.";
        QTest::newRow("cancelled on the joining date") << "A"
                                                       << "" << QDate(2020, 1, 1) << true << "";
        QTest::newRow("not cancelled") << "K"
                                       << "" << QDate() << true << "";
    }
    void checkBeforeSave()
    {
        QFETCH(QString, betaalwijze);
        QFETCH(QString, bgnummer);
        QFETCH(QDate, opzegdatum);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        MemberFixture club;
        QVERIFY(club.openMembers());
        ClientDataset &members = club.data.MutatieLeden;
        members.insert();
        members.setValue("BETAALWIJZE", betaalwijze);
        members.setValue("BGNUMMER", bgnummer);
        members.setValue("LID_SINDS", QDate(2020, 1, 1));
        members.setValue("OPZEGDATUM", opzegdatum.isValid() ? QVariant(opzegdatum) : QVariant());
        QCOMPARE(club.data.CheckBeforeSave(members), ok);
        QCOMPARE(club.prompter.lastText(), message);
    }

    // PostcodeChanged rewrites "3511ab" as "3511 AB" and replaces PLAATS with the PCTABEL place.
    // The table holds ITEM 1099 and 3599: 3511 yields UTRECHT, while 9711 lies above every ITEM
    // and keeps ZEIST. An invalid postcode is left as typed. Answering Yes to the question turns
    // the check off and clears the message; answering No returns "Postcode ongeldig.".
    void postcode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("plaats");
        QTest::addColumn<QString>("message");
        QTest::newRow("formatted, place looked up") << "3511ab" << false << "3511 AB"
                                                    << "UTRECHT"
                                                    << "";
        QTest::newRow("outside the table, place kept") << "9711 AB" << false << "9711 AB"
                                                       << "ZEIST"
                                                       << "";
        QTest::newRow("invalid, keep the check") << "12345" << false << "12345"
                                                 << "ZEIST"
                                                 << "Postcode ongeldig.";
        QTest::newRow("invalid, switch the check off") << "12345" << true << "12345"
                                                       << "ZEIST"
                                                       << "";
    }
    void postcode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, answer);
        QFETCH(QString, postcode);
        QFETCH(QString, plaats);
        QFETCH(QString, message);
        MemberFixture club;
        QVERIFY(club.run("INSERT INTO PCTABEL (ITEM, NAAM) VALUES (1099, 'AMSTERDAM')"));
        QVERIFY(club.run("INSERT INTO PCTABEL (ITEM, NAAM) VALUES (3599, 'UTRECHT')"));
        QVERIFY(club.openMembers());
        ClientDataset &members = club.data.MutatieLeden;
        members.insert();
        members.setValue("PLAATS", "ZEIST");
        members.setValue("POSTCODE", typed);
        club.prompter.answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        const FieldCheck check = club.data.PostcodeChanged(members);
        QCOMPARE(check.message, message);
        QCOMPARE(members.value("POSTCODE").toString(), postcode);
        QCOMPARE(members.value("PLAATS").toString(), plaats);
    }

    // An EXTLEDEN row exists only once an extra value has been set. A member added without extras
    // has none, and setting EXTRA7 later creates the row with the other text columns empty.
    void extraFields()
    {
        MemberFixture club;
        QVERIFY(club.openMembers());
        QVERIFY(club.data.HasExtraColumns());
        QCOMPARE(club.data.MutatieLeden.field("EXTRA7").displayLabel, QString("Extra7"));
        const qint64 withExtra = club.add({{"EXTRA1", "Rood"}, {"EXTRA8", QVariant::fromValue(amount("2.50"))}});
        const qint64 without = club.add({});
        QCOMPARE(club.value("SELECT EXTRA1 || '/' || EXTRA8 FROM EXTLEDEN WHERE RECORD_ID = ?", {withExtra}).toString(),
                 QString("Rood/2.50"));
        QCOMPARE(club.count("EXTLEDEN", "RECORD_ID = ?", {without}), 0);
        // A member without a row gets one when an extra value is set.
        QVERIFY(club.change(without, {{"EXTRA7", 5}}));
        QCOMPARE(club.value("SELECT EXTRA7 FROM EXTLEDEN WHERE RECORD_ID = ?", {without}).toInt(), 5);
        QCOMPARE(club.value("SELECT EXTRA1 FROM EXTLEDEN WHERE RECORD_ID = ?", {without}).toString(), QString(""));
        QVERIFY(club.change(withExtra, {{"EXTRA1", "Blauw"}}));
        QCOMPARE(club.value("SELECT EXTRA1 FROM EXTLEDEN WHERE RECORD_ID = ?", {withExtra}).toString(),
                 QString("Blauw"));
    }

    void withoutExtraFieldDefinitions()
    {
        MemberFixture club;
        // With no extra-field definitions, the query has no join to EXTLEDEN and no E alias. A
        // change then takes a single statement.
        QVERIFY(club.run("DELETE FROM EXTINST"));
        const QString query = club.data.BuildMemberQuery(true);
        QVERIFY(!club.data.HasExtraColumns());
        QVERIFY(!query.contains("EXTLEDEN"));
        QVERIFY(!query.contains("E."));
        QVERIFY(club.openMembers());
        const qint64 id = club.add({{"POSTCODE", "1234 AB"}, {"HUISNUMMER", 1}});
        QVERIFY(id > 0);
        QCOMPARE(club.count("EXTLEDEN"), 0);
        QVERIFY(club.change(id, {{"NAAM", "Ander"}}));
        QCOMPARE(club.data.LastSaveStatementCount(), 1);
    }

    // Each column in the generated query is quoted and prefixed with its table alias (L, E or B),
    // and two spaces precede the comma that separates columns. Current members are selected by
    // HISTORIE IN (0), history mode selects IN (-1, 1), and the changed-members query filters on
    // GEWIJZIGD <> 0.
    void memberQueryText()
    {
        MemberFixture club;
        club.enableFederation();
        if (QTest::currentTestFailed())
            return;
        // A definition of a column the table lacks never reaches the query.
        QVERIFY(club.run("EXECUTE PROCEDURE SP_BNDINST_ADD('Bestaat\"niet', 'X', 'Tekst', 5, 5, 0, 0, 1)"));
        const QString query = club.data.BuildMemberQuery(true);
        QVERIFY(query.startsWith("SELECT L.\"RECORD_ID\"  ,L.\"LIDNR\"  ,L.\"NAAM\" "));
        QVERIFY(query.contains(" ,L.\"VERJAARDAG\"  ,E.\"EXTRA1\" "));
        QVERIFY(query.contains(" ,B.\"Sportklasse\" FROM \"LEDEN\" L LEFT JOIN \"EXTLEDEN\" E ON "
                               "(L.\"RECORD_ID\"=E.\"RECORD_ID\") LEFT JOIN \"BNDLEDEN\" B ON "
                               "(L.\"RECORD_ID\"=B.\"RECORD_ID\") "));
        QVERIFY(!query.contains("Bestaat"));
        QVERIFY(query.endsWith("WHERE L.\"HISTORIE\" IN (0) "));
        club.data.SetHistoryMode(true);
        // SetHistoryMode applies to the group query built afterwards.
        QVERIFY(club.data.BuildMemberGroupQuery().endsWith("WHERE L.\"HISTORIE\" IN (-1, 1) "));
        QVERIFY(club.data.BuildChangedMembersQuery().endsWith("WHERE L.\"GEWIJZIGD\" <> 0 "));
        QVERIFY(club.openMembers());
        QCOMPARE(club.data.MutatieLeden.field("AANMELDDATUM").displayLabel, QString(" \" \" Aanmelddatum"));
        QCOMPARE(club.data.MutatieLeden.field("Sportklasse").displayLabel, QString("Klasse"));
    }

    // oldBondslid 9 marks a member created in the test itself; any other value creates the member
    // first and then changes it. A new federation member is registered, a changed one updated, and
    // one leaving is deregistered. A non-member who joins is registered, or updated when the
    // reactivation option is set. With requests switched off nothing is queued.
    void federationRequests_data()
    {
        QTest::addColumn<int>("oldBondslid"); // 9: a new member
        QTest::addColumn<int>("bondslid");
        QTest::addColumn<bool>("reactivation");
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<QString>("functieCode"); // empty: nothing queued
        QTest::newRow("new member") << 9 << -1 << false << true << "VerzoekAanmeldenLid";
        QTest::newRow("new non-member") << 9 << 0 << false << true << "";
        QTest::newRow("changed member") << -1 << -1 << false << true << "VerzoekWijzigenLid";
        QTest::newRow("became member") << 0 << -1 << false << true << "VerzoekAanmeldenLid";
        QTest::newRow("re-activated") << 0 << -1 << true << true << "VerzoekWijzigenLid";
        QTest::newRow("cancelled") << -1 << 0 << false << true << "VerzoekAfmeldenLid";
        QTest::newRow("switched off") << -1 << -1 << false << false << "";
    }
    void federationRequests()
    {
        QFETCH(int, oldBondslid);
        QFETCH(int, bondslid);
        QFETCH(bool, reactivation);
        QFETCH(bool, switchedOn);
        QFETCH(QString, functieCode);
        MemberFixture club;
        club.enableFederation();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(club.openMembers());
        const Hash values{{"NAAM", "Vries"},          {"TUSSENVOEGSEL", "de"},
                          {"VOORLETTERS", "A."},      {"POSTCODE", "1234 AB"},
                          {"HUISNUMMER", 8},          {"LAND", "BELGIË"},
                          {"BGNUMMER", "P000012345"}, {"BONDSNUMMER", "B-1"},
                          {"Sportklasse", "C"},       {"GEBOREN", QDate(2001, 4, 5)}};
        MemberSaveOptions options;
        options.reactivation = reactivation;
        options.passThrough = {1, 0, 1};
        qint64 id = 0;
        Ini().bond.kolibri = switchedOn;
        if (oldBondslid == 9) {
            Hash member = values;
            member.insert("BONDSLID", bondslid);
            id = club.add(member, options);
        } else {
            // The existing member is created with requests off, so only the change under test can
            // queue a row.
            Ini().bond.kolibri = false;
            Hash member = values;
            member.insert("BONDSLID", oldBondslid);
            id = club.add(member);
            Ini().bond.kolibri = switchedOn;
            QVERIFY(club.change(id, {{"BONDSLID", bondslid}, {"STRAAT", "Markt"}}, options));
        }
        QVERIFY(id > 0);
        QCOMPARE(club.count("TEVERZENDEN"), functieCode.isEmpty() ? 0 : 1);
        // BNDLEDEN receives the member's Sportklasse whenever BONDSLID is non-zero.
        if (bondslid != 0)
            QCOMPARE(club.value("SELECT \"Sportklasse\" FROM BNDLEDEN WHERE RECORD_ID = ?", {QString::number(id)})
                         .toString(),
                     QString("C"));
        if (functieCode.isEmpty())
            return;
        QSqlQuery row = club.connection().query();
        QVERIFY(row.exec("SELECT * FROM TEVERZENDEN"));
        QVERIFY(row.next());
        QCOMPARE(row.value("FunctieCode").toString(), functieCode);
        QCOMPARE(row.value("RECORD_ID").toString(), QString::number(id));
        QVERIFY(!row.value("MESSAGE_ID").toString().isEmpty());
        QCOMPARE(row.value("VERZSTATUS").toInt(), 0);
        QCOMPARE(row.value("Certificaat").toString(), QString(" "));
        QCOMPARE(row.value("AchterNaam_M").toString(), QString("Vries"));
        QCOMPARE(row.value("Voorvoegsel_M").toString(), QString("de"));
        QCOMPARE(row.value("GeboorteDatum").toDate(), QDate(2001, 4, 5));
        // The queued row converts values: LAND "BELGIË" becomes "BE", and "P000012345" is sent as
        // "0000012345" without the 'P'.
        QCOMPARE(row.value("Land").toString(), QString("BE"));
        QCOMPARE(row.value("GirorekeningNummer").toString(), QString("0000012345"));
        QCOMPARE(row.value("OrganisatieLidnummer").toString(), QString("1"));
        QCOMPARE(row.value("Sportklasse").toString(), QString("C"));
        QCOMPARE(row.value("Matchen").toInt(), 1);
        QCOMPARE(row.value("NaamSchonen").toInt(), 1);
        // The federation number is sent except in registration requests, where the field is empty.
        QCOMPARE(row.value("OrganisatieLidNummerGeadresseer").toString(),
                 functieCode == "VerzoekAanmeldenLid" ? QString() : QString("B-1"));
    }

    // Removing the main resident also deletes their EXTLEDEN row and group links. The remaining
    // resident becomes the only one at the address, with HOOFDBEW -1 and MEDEBEW 0 both in the
    // database and in the dataset.
    void deleteMember()
    {
        MemberFixture club;
        QVERIFY(club.run("INSERT INTO GROEPEN (GROEPSCODE, CONTRIB) VALUES ('JEUGD', 10)"));
        const Hash address{{"POSTCODE", "1234 AB"}, {"HUISNUMMER", 5}};
        Hash older = address;
        older.insert("GEBOREN", QDate(1950, 1, 1));
        older.insert("EXTRA1", "Rood");
        // The earlier birth date ranks first, so this member becomes the main resident.
        const qint64 main = club.add(older);
        Hash younger = address;
        younger.insert("GEBOREN", QDate(1990, 1, 1));
        const qint64 other = club.add(younger);
        QCOMPARE(club.column(main, "HOOFDBEW").toInt(), -1);
        QCOMPARE(club.column(other, "MEDEBEW").toInt(), -1);
        QVERIFY(club.run("INSERT INTO GROEPREL (RECORD_ID, GROEPSCODE) VALUES (?, 'JEUGD')", {main}));

        ClientDataset &members = club.data.MutatieLeden;
        QVERIFY(members.locate("RECORD_ID", {main}));
        QVERIFY(members.remove());
        QCOMPARE(club.count("LEDEN", "RECORD_ID = ?", {main}), 0);
        QCOMPARE(club.count("EXTLEDEN", "RECORD_ID = ?", {main}), 0);
        QCOMPARE(club.count("GROEPREL"), 0);
        // The one left lives there alone now, in the database and on screen.
        QCOMPARE(club.column(other, "HOOFDBEW").toInt(), -1);
        QCOMPARE(club.column(other, "MEDEBEW").toInt(), 0);
        QVERIFY(members.locate("RECORD_ID", {other}));
        QCOMPARE(members.value("MEDEBEW").toInt(), 0);
        QCOMPARE(members.value("HOOFDBEW").toInt(), -1);
    }

    // A foreign key from a new table makes the delete fail. remove returns false with a message,
    // the row stays, and the household flags are unchanged, so the household recalculation was not
    // kept either. The dataset can still locate the member.
    void failedDeleteKeepsTheMember()
    {
        MemberFixture club;
        const Hash address{{"POSTCODE", "1234 AB"}, {"HUISNUMMER", 5}};
        const qint64 id = club.add(address);
        QVERIFY(club.add(address) > 0);
        // Another table still refers to the member.
        QVERIFY(club.run("CREATE TABLE VERWIJZING (LID INTEGER REFERENCES LEDEN (RECORD_ID))"));
        QVERIFY(club.run("INSERT INTO VERWIJZING (LID) VALUES (?)", {id}));
        ClientDataset &members = club.data.MutatieLeden;
        QVERIFY(members.locate("RECORD_ID", {id}));
        const QString flags = club.column(id, "HOOFDBEW").toString() + club.column(id, "MEDEBEW").toString();
        QVERIFY(!members.remove());
        QVERIFY(club.prompter.lastText().startsWith("Het lid is niet verwijderd.\n"));
        QCOMPARE(club.count("LEDEN", "RECORD_ID = ?", {id}), 1);
        QCOMPARE(club.column(id, "HOOFDBEW").toString() + club.column(id, "MEDEBEW").toString(), flags);
        QVERIFY(members.locate("RECORD_ID", {id}));
    }

    // "B-2000" is not a Dutch postcode. With Basis/PostcodeControle on, CheckPostcode asks once:
    // Yes accepts it with an empty message and No returns "Postcode ongeldig.". With the check off
    // it accepts without asking.
    void invalidPostcodeIsQuestioned_data()
    {
        QTest::addColumn<bool>("checkOn");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("questions");
        QTest::newRow("continue") << true << true << "" << 1;
        QTest::newRow("stop") << true << false << "Postcode ongeldig." << 1;
        QTest::newRow("check off") << false << false << "" << 0;
    }
    void invalidPostcodeIsQuestioned()
    {
        QFETCH(bool, checkOn);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(int, questions);
        MemberFixture club;
        QVERIFY(SysVars().SetBool("Basis", "PostcodeControle", checkOn));
        QVERIFY(club.openMembers());
        ClientDataset &members = club.data.MutatieLeden;
        members.insert();
        members.setValue("POSTCODE", "B-2000");
        club.prompter.answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        QCOMPARE(club.data.CheckPostcode(members).message, message);
        QCOMPARE(club.prompter.texts().size(), questions);
        if (questions)
            QCOMPARE(club.prompter.lastText(), QString("Ongeldige Nederlandse postcode ingegeven. Doorgaan?"));
    }

    // SetUniqueRestriction keeps one row per distinct value of the ';'-separated fields, so two
    // Jansens and a Bakker give 2 rows. Setting it again replaces the existing selection block
    // rather than adding a second one. A field list containing SQL text is refused, and false
    // removes the restriction so all 3 rows return.
    void uniqueRestriction()
    {
        MemberFixture club;
        for (const char *name : {"Jansen", "Jansen", "Bakker"})
            QVERIFY(club.add({{"NAAM", name}}) > 0);
        ClientDataset &leden = club.data.Leden;
        QVERIFY(club.data.OpenMemberDataset(leden));
        QVERIFY(club.data.SetUniqueRestriction(leden, true, "NAAM"));
        QCOMPARE(leden.recordCount(), 2);
        QVERIFY(club.data.SetUniqueRestriction(leden, true, "NAAM;VOORLETTERS"));
        QCOMPARE(leden.queryText().count(SelectionBlockBegin), 1);
        QVERIFY(!club.data.SetUniqueRestriction(leden, true, "NAAM;1) OR (1=1"));
        QVERIFY(club.data.SetUniqueRestriction(leden, false, QString()));
        QVERIFY(!leden.queryText().contains(SelectionBlockBegin));
        QCOMPARE(leden.recordCount(), 3);
    }

    void namesAndGroups()
    {
        MemberFixture club;
        const qint64 id =
            club.add({{"NAAM", "Berg"}, {"VOORLETTERS", "J."}, {"TUSSENVOEGSEL", "van den"}, {"TITEL", "dr."}});
        // An unknown id yields an empty name rather than a failure.
        QCOMPARE(club.data.MemberNameById(id, MemberNameStyle::InitialsFirst), QString("J. van den Berg"));
        QCOMPARE(club.data.MemberNameById(id + 1, MemberNameStyle::InitialsFirst), QString());
        QCOMPARE(club.data.MemberDisplayName(MemberNameStyle::WithTitle, &club.data.MutatieLeden),
                 QString("dr. J. van den Berg"));
        QVERIFY(club.data.OpenMemberDataset(club.data.Leden));
        QCOMPARE(club.data.FieldNameForLabel("geb. DATUM"), QString("GEBOREN"));

        // GroupContribution adds the group amounts to the total passed in: 1.00 + 12.50 - 2.50
        // gives 11.00. Group B, with 0, adds nothing and is left out of the codes, and each listed
        // code is followed by '/'.
        for (const char *group : {"'A', 12.50", "'B', 0", "'C', -2.50"})
            QVERIFY(club.run(QString("INSERT INTO GROEPEN (GROEPSCODE, CONTRIB) VALUES (%1)").arg(group)));
        for (const char *group : {"A", "B", "C"})
            QVERIFY(club.run("EXECUTE PROCEDURE SP_GROEPREL_ADD(?, ?)", {id, group}));
        Money total = amount("1.00");
        QString codes;
        club.data.GroupContribution(id, total, codes);
        QCOMPARE(total, amount("11.00"));
        QCOMPARE(codes, QString("A/C/"));
    }
};

// Grids, reports and exports show CONTRIBUTIE and the numeric extra fields
// in their display formats.
void TestDmLeden::membersShowTheirDisplayFormats()
{
    MemberFixture club;
    QVERIFY(club.openMembers());
    const ClientDataset &members = club.data.MutatieLeden;
    const auto shown = [&](const char *field, const QVariant &value) {
        return DisplayText(members.field(QString::fromLatin1(field)), value);
    };
    QCOMPARE(shown("CONTRIBUTIE", QVariant::fromValue(Money::fromCents(123450))), QString("1234,50"));
    // An empty Money value shows as blank for CONTRIBUTIE but as "0,00" for EXTRA18, so each field
    // has its own display format.
    QCOMPARE(shown("CONTRIBUTIE", QVariant::fromValue(Money())), QString());
    // For EXTRA7 zero shows as blank, and large integers show without grouping separators.
    QCOMPARE(shown("EXTRA7", 0), QString());
    QCOMPARE(shown("EXTRA7", 1234567), QString("1234567"));
    QCOMPARE(shown("EXTRA8", QVariant::fromValue(Money::fromCents(1250))), QString("12,50"));
    QCOMPARE(shown("EXTRA18", QVariant::fromValue(Money())), QString("0,00"));
}

QTEST_MAIN(TestDmLeden)
#include "tst_dmleden.moc"
