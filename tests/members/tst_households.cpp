#include "MemberFixture.h"

#include "members/Households.h"
#include "shared/DateRules.h"

#include <QTest>

namespace {

using Hash = QVariantHash;

const Hash kerkstraat{{"STRAAT", "Kerkstraat"},
                      {"HUISNUMMER", 7},
                      {"POSTCODE", "1234 AB"},
                      {"PLAATS", "UTRECHT"},
                      {"TELEFOON", "030-1111111"}};

Hash livingAt(const Hash &address, const QDate &born, const Hash &more = {})
{
    Hash values = address;
    values.insert("GEBOREN", born);
    for (auto value = more.cbegin(); value != more.cend(); ++value)
        values.insert(value.key(), value.value());
    return values;
}

QString flagsOf(MemberFixture &club, qint64 id)
{
    return club.column(id, "HOOFDBEW").toString() + ':' + club.column(id, "MEDEBEW").toString();
}

} // namespace

class TestHouseholds : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetToday(QDate(2024, 6, 15)); }
    void cleanup() { SetToday(QDate()); }

    // Each resident: "set hoofdbew opzegdatum geboren" (set c or h, "-" for
    // no date); the result: "hoofdbew:medebew" per resident.
    void mainResident_data()
    {
        QTest::addColumn<QStringList>("residents");
        QTest::addColumn<int>("history");
        QTest::addColumn<QStringList>("flags");
        QTest::newRow("alone") << QStringList{"c 0 - 1980-01-01"} << 0 << QStringList{"-1:0"};
        QTest::newRow("ticked but alone") << QStringList{"c -3 - 1980-01-01"} << 0 << QStringList{"-1:0"};
        QTest::newRow("oldest") << QStringList{"c 0 - 1990-01-01", "c 0 - 1950-01-01"} << 0
                                << QStringList{"0:-1", "-1:-1"};
        QTest::newRow("unknown birth date first")
            << QStringList{"c 0 - 1950-01-01", "c 0 - -"} << 0 << QStringList{"0:-1", "-1:-1"};
        QTest::newRow("cancelled member gives way")
            << QStringList{"c 0 2024-01-01 1940-01-01", "c 0 - 1990-01-01"} << 0 << QStringList{"0:-1", "-1:-1"};
        QTest::newRow("earliest cancellation first")
            << QStringList{"c 0 2024-03-01 1950-01-01", "c 0 2024-01-01 1960-01-01"} << 0
            << QStringList{"0:-1", "-1:-1"};
        QTest::newRow("ticked becomes kept")
            << QStringList{"c 0 - 1950-01-01", "c -3 - 1990-01-01", "c -1 - 1980-01-01"} << 0
            << QStringList{"0:-1", "-2:-1", "0:-1"};
        QTest::newRow("kept stays") << QStringList{"c -1 - 1950-01-01", "c -2 - 1990-01-01"} << 0
                                    << QStringList{"0:-1", "-2:-1"};
        QTest::newRow("ticked before kept")
            << QStringList{"c -2 - 1950-01-01", "c -3 - 1990-01-01"} << 0 << QStringList{"0:-1", "-2:-1"};
        QTest::newRow("history ignores cancellation")
            << QStringList{"h 0 2020-01-01 1940-01-01", "h 0 - 1990-01-01"} << -1 << QStringList{"-1:-1", "0:-1"};
        QTest::newRow("the other set is left alone")
            << QStringList{"c 0 - 1990-01-01", "h 0 - 1950-01-01"} << 0 << QStringList{"-1:0", "0:0"};
    }
    void mainResident()
    {
        QFETCH(QStringList, residents);
        QFETCH(int, history);
        QFETCH(QStringList, flags);
        MemberFixture club;
        QList<qint64> ids;
        for (const QString &resident : residents) {
            const QStringList parts = resident.split(' ');
            const auto date = [](const QString &text) {
                return text == "-" ? QVariant() : QVariant(QDate::fromString(text, Qt::ISODate));
            };
            ids << ids.size() + 1;
            QVERIFY(club.run(
                "INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, POSTCODE, HUISNUMMER, TOEVOEGING, HISTORIE, "
                "HOOFDBEW, MEDEBEW, OPZEGDATUM, GEBOREN) VALUES (?, ?, 'X', '1234 AB', 12, 'b', ?, ?, 0, ?, ?)",
                {ids.last(), QString::number(ids.last()), parts[0] == "h" ? -1 : 0, parts[1].toInt(), date(parts[2]),
                 date(parts[3])}));
        }
        QVERIFY(club.data.DetermineMainResident("1234 AB", "12", "B", history));
        QStringList result;
        for (const qint64 id : ids)
            result << flagsOf(club, id);
        QCOMPARE(result, flags);
    }

    void addressKeys()
    {
        MemberFixture club;
        const QList<QVariant> additions = {"a", "A", QVariant(), "", "b"};
        for (int i = 0; i < additions.size(); ++i)
            QVERIFY(club.run("INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, POSTCODE, HUISNUMMER, TOEVOEGING, GEBOREN) "
                             "VALUES (?, ?, 'X', '1234 AB', 12, ?, ?)",
                             {i + 1, QString::number(i + 1), additions[i], QDate(1950 + i, 1, 1)}));
        // An addition in either case is one address; a missing one is empty.
        QVERIFY(club.data.DetermineMainResident("1234 AB", "12", "a", 0));
        QVERIFY(club.data.DetermineMainResident("1234 AB", "12", "", 0));
        QStringList result;
        for (int id = 1; id <= additions.size(); ++id)
            result << flagsOf(club, id);
        QCOMPARE(result, (QStringList{"-1:-1", "0:-1", "-1:-1", "0:-1", "-1:0"}));

        // The residents of a number text with its addition, however written.
        for (const char *number : {"12-a", "12 A", "12-A"}) {
            QList<Resident> residents;
            QString error;
            QVERIFY(ReadResidents(club.connection(), "1234 AB", number, 0, &residents, &error));
            QCOMPARE(residents.size(), 2);
            QCOMPARE(residents.first().hoofdbew, -1); // the main resident first
        }
        QList<Resident> none;
        QString error;
        QVERIFY(ReadResidents(club.connection(), "", "12", 0, &none, &error));
        QVERIFY(none.isEmpty());
    }

    // One member of a household of three changes address; the others come
    // along or stay, as the user answers.
    void addressChange_data()
    {
        QTest::addColumn<Hash>("change");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("information");
        QTest::addColumn<bool>("othersMove");
        QTest::newRow("street only") << Hash{{"STRAAT", "Dorpsstraat"}} << false << "" << AddressCopiedText << true;
        QTest::newRow("new postcode, all move")
            << Hash{{"POSTCODE", "5678 CD"}, {"HUISNUMMER", 9}} << true << AddressChangeQuestion << "" << true;
        QTest::newRow("new postcode, only the member moves")
            << Hash{{"POSTCODE", "5678 CD"}, {"HUISNUMMER", 9}} << false << AddressChangeQuestion << "" << false;
        QTest::newRow("new telephone, all move")
            << Hash{{"TELEFOON", "030-2222222"}} << true << AddressChangeQuestion << "" << true;
    }
    void addressChange()
    {
        QFETCH(Hash, change);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(QString, information);
        QFETCH(bool, othersMove);
        MemberFixture club;
        club.enableFederation();
        if (QTest::currentTestFailed())
            return;
        Ini().bond.kolibri = false;
        const qint64 eldest = club.add(livingAt(kerkstraat, QDate(1950, 1, 1), {{"BONDSLID", -1}}));
        const qint64 mover = club.add(livingAt(kerkstraat, QDate(1980, 1, 1)));
        const qint64 child = club.add(livingAt(kerkstraat, QDate(2010, 1, 1)));
        QCOMPARE(flagsOf(club, eldest), QString("-1:-1"));
        QCOMPARE(flagsOf(club, mover), QString("0:-1"));
        Ini().bond.kolibri = true;
        club.prompter.clear();

        club.prompter.answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        QVERIFY(club.change(mover, change));
        QStringList expectedTexts;
        if (!question.isEmpty())
            expectedTexts << question + '?';
        if (!information.isEmpty())
            expectedTexts << information;
        QCOMPARE(club.prompter.texts(), expectedTexts);

        const Hash newAddress = [&] {
            Hash address = kerkstraat;
            for (auto value = change.cbegin(); value != change.cend(); ++value)
                address.insert(value.key(), value.value());
            return address;
        }();
        for (const qint64 id : {eldest, child}) {
            const Hash &expected = othersMove ? newAddress : kerkstraat;
            for (auto value = expected.cbegin(); value != expected.cend(); ++value)
                QCOMPARE(club.column(id, value.key()).toString(), value.value().toString());
            QCOMPARE(club.column(id, "GEWIJZIGD").toInt(), othersMove ? -1 : id == eldest ? 1 : -2);
            // The member card's dataset shows the same.
            QVERIFY(club.data.MutatieLeden.locate("RECORD_ID", {id}));
            QCOMPARE(club.data.MutatieLeden.value("POSTCODE").toString(), expected.value("POSTCODE").toString());
        }
        QCOMPARE(club.column(mover, "NUMMER").toString(), newAddress.value("HUISNUMMER").toString());
        if (othersMove) {
            QCOMPARE(flagsOf(club, eldest), QString("-1:-1"));
            QCOMPARE(flagsOf(club, mover), QString("0:-1"));
            QCOMPARE(flagsOf(club, child), QString("0:-1"));
        } else {
            QCOMPARE(flagsOf(club, mover), QString("-1:0"));
            QCOMPARE(flagsOf(club, eldest), QString("-1:-1"));
            QCOMPARE(flagsOf(club, child), QString("0:-1"));
        }
        // The federation member who came along is reported as changed; the
        // member who moved is no federation member.
        QCOMPARE(club.count("TEVERZENDEN"), othersMove ? 1 : 0);
        if (othersMove)
            QCOMPARE(club.value("SELECT RECORD_ID || ' ' || \"FunctieCode\" || ' ' || \"Postcode\" FROM TEVERZENDEN")
                         .toString(),
                     QString("%1 VerzoekWijzigenLid %2").arg(eldest).arg(newAddress.value("POSTCODE").toString()));
    }

    void moveToHistoryChoosesBothMainResidents()
    {
        MemberFixture club;
        const qint64 eldest = club.add(livingAt(kerkstraat, QDate(1950, 1, 1)));
        const qint64 younger = club.add(livingAt(kerkstraat, QDate(1980, 1, 1)));
        MemberSaveOptions options;
        options.followAddressChange = false;
        QVERIFY(club.change(eldest, {{"HISTORIE", -1}, {"HOOFDBEW", -1}, {"MEDEBEW", 0}}, options));
        QCOMPARE(flagsOf(club, eldest), QString("-1:0"));
        QCOMPARE(flagsOf(club, younger), QString("-1:0"));
    }

    void fillFromCoResident_data()
    {
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("toevoeging");
        QTest::addColumn<QString>("straat");
        QTest::addColumn<bool>("found");
        QTest::newRow("addition in another case") << "1234 AB"
                                                  << "a"
                                                  << "" << true;
        QTest::newRow("nobody there") << "1234 AC"
                                      << "A"
                                      << "" << false;
        QTest::newRow("street already typed") << "1234 AB"
                                              << "A"
                                              << "Eigen straat" << false;
    }
    void fillFromCoResident()
    {
        QFETCH(QString, postcode);
        QFETCH(QString, toevoeging);
        QFETCH(QString, straat);
        QFETCH(bool, found);
        MemberFixture club;
        QVERIFY(club.add({{"POSTCODE", "1234 AB"},
                          {"HUISNUMMER", 12},
                          {"TOEVOEGING", "A"},
                          {"STRAAT", "Markt"},
                          {"TELEFOON", "030-9999999"},
                          {"BGNUMMER", "P000000042"}}) > 0);
        ClientDataset &members = club.data.MutatieLeden;
        members.insert();
        members.setValue("POSTCODE", postcode);
        members.setValue("HUISNUMMER", 12);
        members.setValue("TOEVOEGING", toevoeging);
        members.setValue("STRAAT", straat);
        club.prompter.clear();
        club.data.FillFromCoResident(members, 0);
        QCOMPARE(members.value("STRAAT").toString(), found ? QString("Markt") : straat);
        QCOMPARE(members.value("BGNUMMER").toString(), found ? QString("P000000042") : QString());
        QCOMPARE(members.value("MEDEBEW").toInt(), found ? -1 : 0);
        const bool searched = straat.isEmpty();
        QCOMPARE(club.prompter.texts(), searched && !found ? QStringList{"Niet gevonden."} : QStringList{});
        if (found) {
            QCOMPARE(members.value("TELEFOON").toString(), QString("030-9999999"));
            QCOMPARE(members.value("HOOFDBEW").toInt(), 0);
        }
    }
};

QTEST_MAIN(TestHouseholds)
#include "tst_households.moc"
