/*
 * Builds each member test on a scratch TestDatabase, a scripted prompter and the member data
 * module TdmLeden, which are constructed in that declaration order and destroyed in reverse. The
 * federation switches in Ini() are cleared on both construction and destruction, so the switches
 * turned on by enableFederation do not carry into the next test. Inserts and edits go through the
 * module's MutatieLeden dataset and PostMember, so a refused save shows up as 0 or false. The
 * query helpers read rows back directly through SQL.
 */
#pragma once

#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "members/DmLeden.h"
#include "shared/IniSettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// A scratch club with the member data module, and helpers to add members
// and look at their rows.
struct MemberFixture
{
    MemberFixture()
    {
        Ini().vereniging.bondsLid = false;
        Ini().bond.kolibri = false;
    }
    ~MemberFixture()
    {
        Ini().vereniging.bondsLid = false;
        Ini().bond.kolibri = false;
    }

    Connection &connection() { return db.connection(); }

    bool run(const QString &sql, const QVariantList &values = {}) { return RunStatement(connection(), sql, values); }

    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return QueryValue(connection(), sql, values);
    }

    QVariant column(qint64 recordId, const QString &column)
    {
        // The column name is pasted into the SQL text; only the record id is bound as a parameter.
        return value(QStringLiteral("SELECT %1 FROM LEDEN WHERE RECORD_ID = ?").arg(column), {recordId});
    }

    int count(const QString &table, const QString &condition = QStringLiteral("1 = 1"), const QVariantList &values = {})
    {
        // Table and condition are pasted in as text, and values bind to ? placeholders in the
        // condition. The default condition counts every row.
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition), values).toInt();
    }

    bool openMembers() { return data.OpenMemberDataset(data.MutatieLeden); }

    // Inserts a member through MutatieLeden (opened when needed) with the
    // defaults of a new member; 0 when the save was refused.
    qint64 add(const QVariantHash &values, const MemberSaveOptions &options = MemberSaveOptions())
    {
        ClientDataset &members = data.MutatieLeden;
        // Opens MutatieLeden on first use; if it cannot be opened, 0 is returned, as for a refused
        // save.
        if (!members.isOpen() && !openMembers())
            return 0;
        members.insert();
        // NAAM first gets a placeholder, so a member can be saved without a given name; a NAAM in
        // values overrides it.
        members.setValue(QStringLiteral("NAAM"), QStringLiteral("Lid"));
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            if (!members.setValue(value.key(), value.value()))
                qWarning("cannot set %s", qPrintable(value.key()));
        if (!data.PostMember(members, options)) {
            // Cancelling drops the refused insert, so the dataset is not left in insert state for
            // the next call.
            members.cancel();
            return 0;
        }
        return members.value(QStringLiteral("RECORD_ID")).toLongLong();
    }

    // Edits the member in MutatieLeden and saves it; false when refused
    // (the row then stays in edit).
    bool change(qint64 recordId, const QVariantHash &values, const MemberSaveOptions &options = MemberSaveOptions())
    {
        ClientDataset &members = data.MutatieLeden;
        // Returns false before changing anything when the record is not found or cannot be put in
        // edit. setValue failures below are not checked.
        if (!members.locate(QStringLiteral("RECORD_ID"), {recordId}) || !members.edit())
            return false;
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            members.setValue(value.key(), value.value());
        return data.PostMember(members, options);
    }

    // The federation's tables as the schema import makes them, with one
    // federation field "Sportklasse", and the exchange switched on.
    void enableFederation(const QString &postcodeColumn = QStringLiteral("VARCHAR(7)"))
    {
        // The postcode column type of TEVERZENDEN comes from postcodeColumn, so tests can try
        // other column definitions.
        QVERIFY(run(QStringLiteral("CREATE TABLE BNDLEDEN (\"RECORD_ID\" VARCHAR(14) NOT NULL PRIMARY KEY, "
                                   "\"Sportklasse\" VARCHAR(5))")));
        QVERIFY(
            run(QStringLiteral("CREATE TABLE TEVERZENDEN (\"MESSAGE_ID\" VARCHAR(14) NOT NULL PRIMARY KEY, "
                               "\"RECORD_ID\" VARCHAR(14) NOT NULL, \"VERZSTATUS\" SMALLINT DEFAULT 0, "
                               "\"VerzoekID\" VARCHAR(50), \"Certificaat\" VARCHAR(8192) CHARACTER SET ASCII, "
                               "\"Signature\" VARCHAR(8192) CHARACTER SET ASCII, "
                               "\"DatumTijdStempel\" VARCHAR(30), \"FunctieCode\" VARCHAR(30), "
                               "\"OrganisatieLidNummerGeadresseer\" VARCHAR(28), \"OrganisatieLidnummer\" VARCHAR(10), "
                               "\"Voorletters\" VARCHAR(10), \"AchterNaam_M\" VARCHAR(40), \"Geslacht\" VARCHAR(1), "
                               "\"GeboorteDatum\" DATE, \"Huisnummer\" INTEGER, \"Postcode\" %1, \"Land\" VARCHAR(2), "
                               "\"IngangsDatum\" DATE, \"EindDatum\" DATE, \"Functie\" VARCHAR(20), "
                               "\"TitelsVoorNaam\" VARCHAR(20), \"Voorvoegsel_M\" VARCHAR(10), \"Straat\" VARCHAR(40), "
                               "\"HuisnummerToevoeging\" VARCHAR(6), \"Woonplaats\" VARCHAR(40), "
                               "\"TelefoonThuis\" VARCHAR(20), \"TelefoonMobiel\" VARCHAR(20), "
                               "\"GirorekeningNummer\" VARCHAR(10), \"BankrekeningNummer\" VARCHAR(10), "
                               "\"EmailAdres\" VARCHAR(60), \"NaamSchonen\" SMALLINT, \"AdresSchonen\" SMALLINT, "
                               "\"Matchen\" SMALLINT, \"Sportklasse\" VARCHAR(5))")
                    .arg(postcodeColumn)));
        // Registers the Sportklasse field through the database procedure before the Ini switches
        // turn the exchange on.
        QVERIFY(
            run(QStringLiteral("EXECUTE PROCEDURE SP_BNDINST_ADD('Sportklasse', 'Klasse', 'Tekst', 5, 5, 0, 0, 1)")));
        Ini().vereniging.bondsLid = true;
        Ini().bond.kolibri = true;
    }

    TestDatabase db;
    ScriptedPrompter prompter;
    TdmLeden data;
};
