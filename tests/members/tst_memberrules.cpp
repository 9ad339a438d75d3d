/*
 * Checks the pure member rules through data-driven QTest cases. Each `_data` slot builds a table
 * of named rows, and its matching slot fetches one row at a time and compares the rule's result
 * with the expected column. The cases cover address and name text, record ids, flags, e-mail
 * checks, SQL fragments, address comparison and the decision and content of federation requests.
 * No database or window is involved, so every rule is exercised only through its arguments.
 */
#include "members/FederationRequests.h"
#include "members/MemberRecordRules.h"

#include "shared/IniSettings.h"
#include "shared/Money.h"

#include <QTest>

class TestMemberRules : public QObject
{
    Q_OBJECT

private slots:
    // House numbers join the addition with a dash after trimming its blanks, so 7 with " bis "
    // gives "7-bis". A missing number gives an empty text even though no addition is set either.
    void houseNumberText_data()
    {
        QTest::addColumn<QVariant>("huisnummer");
        QTest::addColumn<QVariant>("toevoeging");
        QTest::addColumn<QString>("nummer");
        QTest::newRow("no addition") << QVariant(12) << QVariant() << "12";
        QTest::newRow("empty addition") << QVariant(12) << QVariant(QString("")) << "12";
        QTest::newRow("addition a") << QVariant(12) << QVariant("a") << "12-a";
        QTest::newRow("blanks around") << QVariant(7) << QVariant(" bis ") << "7-bis";
        QTest::newRow("no house number") << QVariant() << QVariant() << "";
    }
    void houseNumberText()
    {
        QFETCH(QVariant, huisnummer);
        QFETCH(QVariant, toevoeging);
        QFETCH(QString, nummer);
        QCOMPARE(HouseNumberText(huisnummer, toevoeging), nummer);
    }

    // The birthday is expected as a zero-padded month-day text such as "03-07" for 7 March, and an
    // invalid date yields an invalid QVariant rather than an empty string.
    void birthday_data()
    {
        QTest::addColumn<QDate>("geboren");
        QTest::addColumn<QVariant>("verjaardag");
        QTest::newRow("leading zeros") << QDate(1980, 3, 7) << QVariant("03-07");
        QTest::newRow("leap day") << QDate(2000, 2, 29) << QVariant("02-29");
        QTest::newRow("unknown") << QDate() << QVariant();
    }
    void birthday()
    {
        QFETCH(QDate, geboren);
        QFETCH(QVariant, verjaardag);
        QCOMPARE(BirthdayText(geboren), verjaardag);
    }

    // The federation flag may arrive as -1 or 1 for true; both give code 1, while 0 and an unknown
    // value give -2.
    void changeCodeOfNewMember_data()
    {
        QTest::addColumn<QVariant>("bondslid");
        QTest::addColumn<int>("code");
        QTest::newRow("federation member") << QVariant(-1) << 1;
        QTest::newRow("federation member as 1") << QVariant(1) << 1;
        QTest::newRow("no federation member") << QVariant(0) << -2;
        QTest::newRow("unknown") << QVariant() << -2;
    }
    void changeCodeOfNewMember()
    {
        QFETCH(QVariant, bondslid);
        QFETCH(int, code);
        QCOMPARE(NewMemberChangeCode(bondslid), code);
    }

    // Ids below 10000 are expected to be widened with the time of day. At 10:00:05, which is 36005
    // seconds, id 37 becomes 37 × 100000 + 36005 = 3736005. At 23:59:59, which is 86399 seconds,
    // id 9999 becomes 999986399. Ids of 10000 and up are returned unchanged.
    void recordId_data()
    {
        QTest::addColumn<qint64>("generated");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<qint64>("recordId");
        QTest::newRow("small id at 10:00:05") << qint64(37) << QTime(10, 0, 5) << qint64(3736005);
        QTest::newRow("at midnight") << qint64(1) << QTime(0, 0, 0) << qint64(100000);
        QTest::newRow("last second of the day") << qint64(9999) << QTime(23, 59, 59) << qint64(999986399);
        QTest::newRow("10000 stays") << qint64(10000) << QTime(10, 0, 5) << qint64(10000);
        QTest::newRow("large id stays") << qint64(123456) << QTime(10, 0, 5) << qint64(123456);
    }
    void recordId()
    {
        QFETCH(qint64, generated);
        QFETCH(QTime, now);
        QFETCH(qint64, recordId);
        QCOMPARE(RecordIdForNewMember(generated, now), recordId);
    }

    // Only the value -1 reacts to the user's switch: it is written as -3 when the switch is on and
    // stays -1 when it is off. The values -2 and 0 and an unknown value pass through unchanged.
    void headFlag_data()
    {
        QTest::addColumn<QVariant>("hoofdbew");
        QTest::addColumn<bool>("userChoice");
        QTest::addColumn<QVariant>("written");
        QTest::newRow("main resident, switch on") << QVariant(-1) << true << QVariant(-3);
        QTest::newRow("main resident, switch off") << QVariant(-1) << false << QVariant(-1);
        QTest::newRow("kept choice stays") << QVariant(-2) << true << QVariant(-2);
        QTest::newRow("co-resident stays") << QVariant(0) << true << QVariant(0);
        QTest::newRow("unknown stays") << QVariant() << true << QVariant();
    }
    // An invalid expected value must give an invalid result, so validity is compared first and the
    // numbers only when there is one.
    void headFlag()
    {
        QFETCH(QVariant, hoofdbew);
        QFETCH(bool, userChoice);
        QFETCH(QVariant, written);
        const QVariant result = HeadFlagToWrite(hoofdbew, userChoice);
        QCOMPARE(result.isValid(), written.isValid());
        if (written.isValid())
            QCOMPARE(result.toInt(), written.toInt());
    }

    // The check only rejects bad characters and a second at-sign. Blank text and an address
    // without any at-sign still count as valid. Space, '!', comma, angle brackets, backslash and
    // DEL are refused, while an apostrophe and accented letters are accepted.
    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("plain address") << "j.jansen@example.nl" << true;
        QTest::newRow("without at-sign") << "jansen" << true;
        QTest::newRow("two at-signs") << "j@jansen@example.nl" << false;
        QTest::newRow("space") << "j jansen@example.nl" << false;
        QTest::newRow("exclamation mark below #") << "jansen!@example.nl" << false;
        QTest::newRow("comma") << "jansen,p@example.nl" << false;
        QTest::newRow("angle bracket") << "<jansen@example.nl>" << false;
        QTest::newRow("backslash") << "jan\\sen@example.nl" << false;
        // The DEL byte is built explicitly as a QString so the escape ends up in the address text
        // itself.
        QTest::newRow("delete character") << QString("jansen\x7f@example.nl") << false;
        QTest::newRow("quote is allowed") << "o'brien@example.ie" << true;
        QTest::newRow("accented letter") << "josé@example.es" << true;
    }
    void email()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(address), valid);
    }

    // SurnameFirst puts the surname before a comma, followed by the initials and then the prefix.
    // InitialsFirst gives initials, prefix and surname. WithTitle puts the title in front of the
    // InitialsFirst form. Empty parts drop out without leaving extra blanks, and the parts are
    // trimmed.
    void displayName_data()
    {
        QTest::addColumn<MemberNameStyle>("style");
        QTest::addColumn<QString>("naam");
        QTest::addColumn<QString>("voorletters");
        QTest::addColumn<QString>("tussenvoegsel");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1 full") << MemberNameStyle::SurnameFirst << "Jansen"
                                << "J."
                                << "van"
                                << "dr."
                                << "Jansen, J. van";
        QTest::newRow("2 full") << MemberNameStyle::InitialsFirst << "Jansen"
                                << "J."
                                << "van"
                                << "dr."
                                << "J. van Jansen";
        QTest::newRow("3 full") << MemberNameStyle::WithTitle << "Jansen"
                                << "J."
                                << "van"
                                << "dr."
                                << "dr. J. van Jansen";
        // A surname that already holds a comma is shown as it stands, and the initials and prefix
        // are dropped.
        QTest::newRow("1 with comma in name") << MemberNameStyle::SurnameFirst << "Jansen, Piet"
                                              << "J."
                                              << "van"
                                              << ""
                                              << "Jansen, Piet";
        QTest::newRow("1 without initials") << MemberNameStyle::SurnameFirst << "Jansen"
                                            << ""
                                            << "van"
                                            << ""
                                            << "Jansen, van";
        QTest::newRow("2 without prefix") << MemberNameStyle::InitialsFirst << "Bakker"
                                          << "A.M."
                                          << ""
                                          << ""
                                          << "A.M. Bakker";
        QTest::newRow("3 without title") << MemberNameStyle::WithTitle << " Bakker "
                                         << " A. "
                                         << ""
                                         << ""
                                         << "A. Bakker";
    }
    void displayName()
    {
        QFETCH(MemberNameStyle, style);
        QFETCH(QString, naam);
        QFETCH(QString, voorletters);
        QFETCH(QString, tussenvoegsel);
        QFETCH(QString, titel);
        QFETCH(QString, shown);
        QCOMPARE(MemberDisplayName(style, naam, voorletters, tussenvoegsel, titel), shown);
    }

    // Covers three SQL helpers. QuoteSql doubles every single quote. HistoryCondition prefixes the
    // table alias and selects history 0, or -1 and 1 when history is wanted, and it always ends
    // with a blank. RemoveSelectionBlock cuts the text between the begin and end markers, or up to
    // the end of the text when the end marker is missing, and leaves text without a block as it
    // is.
    void queryTexts()
    {
        QCOMPARE(QuoteSql("O'Brien 't"), QString("O''Brien ''t"));
        QCOMPARE(HistoryCondition("L.", false), QString("L.\"HISTORIE\" IN (0) "));
        QCOMPARE(HistoryCondition("F.", true), QString("F.\"HISTORIE\" IN (-1, 1) "));
        const QString base = "SELECT * FROM LEDEN L WHERE X = 1";
        const QString block = SelectionBlockBegin + "AND Y = 2" + SelectionBlockEnd;
        QCOMPARE(RemoveSelectionBlock(base + block + "ORDER BY NAAM"), base + "ORDER BY NAAM");
        QCOMPARE(RemoveSelectionBlock(base + SelectionBlockBegin + "AND Y = 2"), base);
        QCOMPARE(RemoveSelectionBlock(base), base);
    }

    // WholeAddress compares every field, including the telephone and the exact case of the
    // addition. HouseholdKey only looks at the postcode, the house number and the addition without
    // regard to case, so a changed street or place still counts as the same household.
    void sameAddress_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("household");
        QTest::newRow("nothing") << "" << true << true;
        QTest::newRow("street") << "straat" << false << true;
        QTest::newRow("place") << "plaats" << false << true;
        QTest::newRow("case of the addition") << "case" << false << true;
        QTest::newRow("addition") << "toevoeging" << false << false;
        QTest::newRow("postcode") << "postcode" << false << false;
        QTest::newRow("house number") << "huisnummer" << false << false;
        QTest::newRow("telephone") << "telefoon" << false << false;
    }
    void sameAddress()
    {
        QFETCH(QString, change);
        QFETCH(bool, whole);
        QFETCH(bool, household);
        // The record is built as street, house number, addition, number text, postcode, place and
        // telephone. Each row then changes exactly one of these fields in the copy.
        const TAdresData old{"Kerkstraat", 12, "a", "12-a", "1234 AB", "UTRECHT", "030-1234567"};
        TAdresData now = old;
        if (change == "straat")
            now.straat = "Dorpsstraat";
        else if (change == "plaats")
            now.plaats = "ZEIST";
        else if (change == "case")
            now.toevoeging = "A";
        else if (change == "toevoeging")
            now.toevoeging = "b";
        else if (change == "postcode")
            now.postcode = "1234 AC";
        else if (change == "huisnummer")
            now.huisnummer = 14;
        else if (change == "telefoon")
            now.telefoon = "030-7654321";
        QCOMPARE(SameAddress(old, now, AddressComparison::WholeAddress), whole);
        QCOMPARE(SameAddress(old, now, AddressComparison::HouseholdKey), household);
    }

    // A new record asks for registration only when it is a federation member. For an existing
    // record, member-to-member gives a change and non-member-to-member gives a registration,
    // unless reactivation turns that into a change. Member-to-non-member gives a deregistration.
    // An unknown old value counts as a non-member, and -1 and 1 both count as a member.
    void federationRequest_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QVariant>("bondslid");
        QTest::addColumn<QVariant>("oldBondslid");
        QTest::addColumn<bool>("reactivation");
        QTest::addColumn<int>("kind");
        const int none = int(FederationRequestKind::None);
        const int registration = int(FederationRequestKind::Registration);
        const int change = int(FederationRequestKind::Change);
        const int deregistration = int(FederationRequestKind::Deregistration);
        QTest::newRow("new member") << true << QVariant(-1) << QVariant() << false << registration;
        QTest::newRow("new non-member") << true << QVariant(0) << QVariant() << false << none;
        QTest::newRow("changed member") << false << QVariant(-1) << QVariant(-1) << false << change;
        QTest::newRow("member as 1 and -1") << false << QVariant(1) << QVariant(-1) << false << change;
        QTest::newRow("became member") << false << QVariant(-1) << QVariant(0) << false << registration;
        QTest::newRow("re-activated") << false << QVariant(-1) << QVariant(0) << true << change;
        QTest::newRow("cancelled") << false << QVariant(0) << QVariant(-1) << false << deregistration;
        QTest::newRow("changed non-member") << false << QVariant(0) << QVariant(0) << false << none;
        QTest::newRow("unknown old value") << false << QVariant(-1) << QVariant() << false << registration;
    }
    void federationRequest()
    {
        QFETCH(bool, isNew);
        QFETCH(QVariant, bondslid);
        QFETCH(QVariant, oldBondslid);
        QFETCH(bool, reactivation);
        QFETCH(int, kind);
        QCOMPARE(int(DecideFederationRequest(isNew, bondslid, oldBondslid, reactivation)), kind);
    }

    // The country is trimmed and compared without regard to case. An empty or unknown country, or
    // "Nederland", gives "NL". Known names, with or without the diaeresis, map to their code, and
    // a two-letter code is upper-cased. Any other country is sent trimmed but otherwise as
    // written.
    void countryCode_data()
    {
        QTest::addColumn<QVariant>("land");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown") << QVariant() << "NL";
        QTest::newRow("empty") << QVariant("") << "NL";
        QTest::newRow("Germany") << QVariant("DUITSLAND") << "DE";
        QTest::newRow("Germany in lower case") << QVariant(" duitsland ") << "DE";
        QTest::newRow("Belgium with diaeresis") << QVariant("BELGIË") << "BE";
        QTest::newRow("Belgium") << QVariant("BELGIE") << "BE";
        QTest::newRow("the Netherlands by name") << QVariant("Nederland") << "NL";
        QTest::newRow("a code stays") << QVariant("be") << "BE";
        QTest::newRow("another country is sent as itself") << QVariant(" Frankrijk ") << "Frankrijk";
    }
    void countryCode()
    {
        QFETCH(QVariant, land);
        QFETCH(QString, code);
        QCOMPARE(FederationCountryCode(land), code);
    }

    // The account number decides which account column is filled. A plain number goes into the bank
    // column, while a number starting with P goes into the giro column with its letter replaced by
    // a zero. The addressee key is expected only for changes and deregistrations, not for
    // registrations.
    void queueValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("bgnummer");
        QTest::addColumn<QString>("giro");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<bool>("addressee");
        QTest::newRow("registration, bank") << int(FederationRequestKind::Registration) << "0123456789"
                                            << ""
                                            << "0123456789" << false;
        QTest::newRow("change, giro") << int(FederationRequestKind::Change) << "P001234567"
                                      << "0001234567"
                                      << "" << true;
        QTest::newRow("deregistration, no account") << int(FederationRequestKind::Deregistration) << ""
                                                    << ""
                                                    << "" << true;
    }
    void queueValues()
    {
        QFETCH(int, kind);
        QFETCH(QString, bgnummer);
        QFETCH(QString, giro);
        QFETCH(QString, bank);
        QFETCH(bool, addressee);
        // Leading blanks in the member number are stripped ("        42" becomes "42"). No country
        // is set on the member, so the queue must fall back to "NL".
        MemberRow member;
        member[Lid::RECORD_ID] = 3736005;
        member[Lid::LIDNR] = "        42";
        member[Lid::NAAM] = "Brien";
        member[Lid::TUSSENVOEGSEL] = "";
        member[Lid::BGNUMMER] = bgnummer;
        member[Lid::BONDSNUMMER] = "B-77";
        member[Lid::GEBOREN] = QDate(1990, 5, 1);
        member.federation.insert("Sportklasse", "A");
        // Each definition holding a value in the member's federation map is copied under its own
        // field name; here "Sportklasse" must arrive as "A".
        const QList<MemberFieldDefinition> federationFields{{"Sportklasse", "Klasse", "Tekst", 5, true}};
        const QVariantHash values =
            FederationQueueValues(member, FederationRequestKind(kind), {1, 2, 3}, federationFields);
        QCOMPARE(values.value("RECORD_ID").toString(), QString("3736005"));
        QCOMPARE(values.value("FunctieCode").toString(), FederationFunctionCode(FederationRequestKind(kind)));
        QCOMPARE(values.value("OrganisatieLidnummer").toString(), QString("42"));
        QCOMPARE(values.value("AchterNaam_M").toString(), QString("Brien"));
        QVERIFY(!values.contains("Voorvoegsel_M")); // empty, so left out
        QCOMPARE(values.value("GeboorteDatum").toDate(), QDate(1990, 5, 1));
        QCOMPARE(values.value("GirorekeningNummer").toString(), giro);
        QCOMPARE(values.value("BankrekeningNummer").toString(), bank);
        QCOMPARE(values.contains("OrganisatieLidNummerGeadresseer"), addressee);
        QCOMPARE(values.value("Land").toString(), QString("NL"));
        QCOMPARE(values.value("Functie").toString(), QString("speler"));
        QCOMPARE(values.value("Matchen").toInt(), 1);
        QCOMPARE(values.value("AdresSchonen").toInt(), 2);
        QCOMPARE(values.value("NaamSchonen").toInt(), 3);
        QCOMPARE(values.value("Certificaat").toString(), QString(" "));
        QCOMPARE(values.value("VERZSTATUS").toInt(), 0);
        QCOMPARE(values.value("Sportklasse").toString(), QString("A"));
    }
};

QTEST_GUILESS_MAIN(TestMemberRules)
#include "tst_memberrules.moc"
