// The member card's federation fields as the imported schema describes them.
#include "data/ui/DBMultiSelect.h"
#include "federation/SchemaImport.h"
#include "members/FederationSchemaElements.h"
#include "members/ui/LedenScherm.h"
#include "shared/DateRules.h"
#include "shared/FederationSchema.h"

#include "../members/MemberFixture.h"
#include "SchemaFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// A member fixture with the given schema files imported, field definitions reloaded, federation
// settings switched on and today fixed; open builds the member card afterwards.
struct FederationCard : MemberFixture
{
    explicit FederationCard(const QStringList &schemas)
    {
        // A fixed today keeps date rules the same on every run; the destructor resets it with an
        // invalid QDate.
        SetToday(QDate(2026, 6, 15));
        for (const QString &schema : schemas) {
            const SchemaImportResult result = ImportSchemaFile(connection(), schemaFixture(schema));
            if (!result.ok())
                qWarning("%s", qPrintable(result.error));
        }
        // Runs once after all imports, so the data module takes in the columns they made before
        // open builds a card.
        data.FieldDefinitionsChanged();
        Ini().bond.bondsNaam = QStringLiteral("testbond");
        Ini().vereniging.bondsLid = true;
        Ini().bond.kolibri = true;
    }
    ~FederationCard()
    {
        // open turns WA_DeleteOnClose off, so the card is deleted only here; deleting nullptr when
        // open was never called does nothing.
        delete card;
        Ini().bond.bondsNaam.clear();
        SetToday(QDate());
    }

    TLedenScherm &open()
    {
        card = new TLedenScherm(data);
        card->setAttribute(Qt::WA_DeleteOnClose, false);
        card->resize(1000, 760);
        card->show();
        return *card;
    }

    TLedenScherm *card = nullptr;
};

// The registration schema; without it the card shows MissingRegistrationSchemaText.
const QString registration = QStringLiteral("TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd");

} // namespace

class TestFederationCard : public QObject
{
    Q_OBJECT

private slots:
    void theCardShowsTheSchemasChoices()
    {
        FederationCard f({registration});
        TLedenScherm &card = f.open();
        auto *sportklasse = card.findChild<QComboBox *>("cbSportklasse");
        auto *scheidsrechter = card.findChild<QComboBox *>("cbScheidsrechter");
        auto *spelerspas = card.findChild<QCheckBox *>("chkSpelerspas");
        auto *disciplines = card.findChild<TDBMultiSelect *>("msDisciplines");
        QVERIFY(sportklasse && scheidsrechter && spelerspas && disciplines);
        // The schema's Sportklasse enumeration is A, B, C, so the combo holds three items with C
        // last.
        QCOMPARE(sportklasse->count(), 3);
        QCOMPARE(sportklasse->itemText(2), QString("C"));
        QVERIFY(card.findChild<QLineEdit *>("edLicentie")); // no enumeration: text
        QVERIFY(!f.prompter.texts().contains(MissingRegistrationSchemaText()));
    }

    void withoutTheRegistrationSchemaTheCardSaysSo()
    {
        // Only the change schema is imported, so the registration schema the card looks for is
        // absent.
        FederationCard f({"TESTBOND_WijzigenLid_V1.2.2.3.1.xsd"});
        f.open();
        QVERIFY(f.prompter.texts().contains(MissingRegistrationSchemaText()));
    }

    void aRequiredElementMustBeFilled()
    {
        FederationCard f({registration});
        QVERIFY(LoadFederationSchemaElements(f.data));
        QHash<QString, QVariant> values{
            {"NAAM", "Jansen"},        {"VOORLETTERS", "J."},  {"GESLACHT", "M"},       {"GEBOREN", QDate(1980, 3, 4)},
            {"STRAAT", "Dorpsstraat"}, {"HUISNUMMER", 1},      {"POSTCODE", "1234 AB"}, {"PLAATS", "Dorp"},
            {"BONDSLID", -1},          {"Scheidsrechter", "1"}};

        ClientDataset &members = f.data.MutatieLeden;
        QVERIFY(f.openMembers());
        members.insert();
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            QVERIFY(members.setValue(value.key(), value.value()));
        QVERIFY(members.setValue("LIDNR", "1"));
        // CheckMemberRecord returns the name of the failing field, here the required Sportklasse
        // left empty, and prompts its message; an empty string means the record passes.
        QCOMPARE(f.data.CheckMemberRecord(members), QString("Sportklasse"));
        QCOMPARE(f.prompter.texts(), QStringList({"Veld Sportklasse is verplicht."}));
        QVERIFY(members.setValue("Sportklasse", "B"));
        f.prompter.clear();
        QCOMPARE(f.data.CheckMemberRecord(members), QString());
        // The hand-made record is dropped so that add inserts its own, with Sportklasse now in
        // values.
        members.cancel();
        values.insert("Sportklasse", "B");
        const qint64 id = f.add(values); // "1234 AB" is longer than the schema's postcode: the queue holds it

        QVERIFY2(id, qPrintable(f.prompter.texts().join('|')));
        QCOMPARE(f.value("SELECT \"Sportklasse\" FROM BNDLEDEN WHERE RECORD_ID = ?", {QString::number(id)}).toString(),
                 QString("B"));
        // Adding the federation member queues one registration request in TEVERZENDEN.
        QCOMPARE(f.value("SELECT \"FunctieCode\" FROM TEVERZENDEN").toString(), QString("VerzoekAanmeldenLid"));
    }
};

QTEST_MAIN(TestFederationCard)
#include "tst_federationcard.moc"
