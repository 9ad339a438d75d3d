/*
 * Backs the federation overview screens. FederationViewQuery gives the SQL for each of three views
 * and ReadFederationView loads every row into memory. FederationViewLayout and ArrangeFields
 * decide column order, widths and titles, and FederationDisplayText formats cell values. The other
 * functions act on a chosen row: finding its member, marking an error handled, and accepting a
 * proposed member through the kolibri library. The last ones check for and run the re-registration
 * of all federation members. Fields are found by name without regard to case, because the views
 * mix quoted mixed-case and unquoted upper-case column names.
 */
#include "FederationOverview.h"

#include "LibraryCall.h"

#include "core/QrxSysteemVar.h"
#include "members/CardRules.h"
#include "members/DmLeden.h"
#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

QString FederationViewQuery(FederationView view)
{
    switch (view) {
    case FederationView::StatusMembers:
        // Current records only (historie = 0) whose federation status is not 0, grouped by status
        // and then member number.
        return QStringLiteral(
            "select *\nfrom leden\nwhere bondsstatus <> 0\nand historie = 0\norder by bondsstatus, lidnr");
    case FederationView::StatusMessages:
        // Lists requests still waiting for an answer. A request drops out once any received row
        // for it has a status other than IN BEHANDELING, compared in upper case.
        return QStringLiteral("select *\nfrom teverzenden v\n"
                              "where not exists (select * from ontvangen o \n"
                              "                        where o.\"VerzoekID\" = v.\"VerzoekID\" \n"
                              "                           and UPPER(o.\"Status\") <> 'IN BEHANDELING')\n"
                              "order by v.\"MESSAGE_ID\" desc");
    // Errors already handled are hidden in two ways: a FoutCode starting with <Verwijderd>, or a
    // KOLIBRI_AFGEHANDELD entry with the same request and stamp. MarkErrorHandled writes both.
    case FederationView::Errors:
        // The join is a left join: mutations the federation started itself
        // have no request. An error is overtaken when the member has a
        // request not yet sent, or one newer than the erring request; the
        // request's own stamp is compared (the club's clock), the received
        // stamp only for a federation mutation.
        return QStringLiteral("select o.*, v.record_id as REQUEST_RECORD_ID\nfrom ontvangen o\n"
                              "left join teverzenden v\non o.\"VerzoekID\" = v.\"VerzoekID\"\n"
                              "where o.\"FoutCode\" is not null\nand o.\"FoutCode\" not like '<Verwijderd>%'\n"
                              "and not exists(select * from KOLIBRI_AFGEHANDELD a\n"
                              "                where a.VERZOEKID = o.\"VerzoekID\" and a.DATUMTIJDSTEMPEL = "
                              "o.\"DatumTijdStempel\")\n"
                              "and not exists(select *\n                 from teverzenden t\n"
                              "                where t.\"RECORD_ID\" = v.\"RECORD_ID\"\n"
                              "                  and ((t.\"DatumTijdStempel\" is null) or\n"
                              "                          (v.\"DatumTijdStempel\" IS NOT NULL and \n"
                              "                               t.\"DatumTijdStempel\" > v.\"DatumTijdStempel\") or\n"
                              "                          (v.\"DatumTijdStempel\" IS NULL and \n"
                              "                               t.\"DatumTijdStempel\" > o.\"DatumTijdStempel\")))\n"
                              "order by o.\"DatumTijdStempel\" desc");
    }
    // A view value outside the three cases gives an empty query string.
    return QString();
}

bool ReadFederationView(Connection &connection, FederationView view, QList<QSqlRecord> *rows, QString *error)
{
    rows->clear();
    // Commits below only when ownsTransaction reports that this object began the transaction, so
    // an outer caller's transaction is left to that caller.
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    // Forward-only, since each row is read once and copied into the list.
    query.setForwardOnly(true);
    if (!query.exec(FederationViewQuery(view))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    while (query.next())
        rows->append(query.record());
    // The cursor is released before the commit.
    query.finish();
    if (transaction.ownsTransaction())
        transaction.commit();
    return true;
}

namespace {

QList<FieldLayout> memberColumns()
{
    // Each entry gives the field name, the width in characters and an optional title; an empty
    // title means ArrangeFields shows the field's own name.
    return {{"OrganisatieLidNummer", 14, "OrganisatieLidNr"},
            {"PersoonsIdentificatie", 10, "PersoonsId"},
            {"Voorletters", 8, {}},
            {"Voorvoegsel_M", 8, {}},
            {"Achternaam_M", 20, {}},
            {"Voorvoegsel_V", 8, {}},
            {"Achternaam_V", 20, {}},
            {"Voornamen", 20, {}},
            {"Straat", 20, {}},
            {"Huisnummer", 6, {}},
            {"HuisnummerToevoeging", 4, {}},
            {"Postcode", 5, {}},
            {"Woonplaats", 15, {}},
            {"Land", 4, {}},
            {"TelefoonThuis", 10, {}},
            {"TelefoonWerk", 10, {}},
            {"TelefoonMobiel", 10, {}},
            {"Geslacht", 4, {}},
            {"Geboortedatum", 10, {}},
            {"Girorekeningnummer", 10, {}},
            {"Bankrekeningnummer", 10, {}},
            {"EmailAdres", 24, {}},
            {"Record_id", 10, {}},
            {"IngangsDatum", 10, {}},
            {"EindDatum", 10, {}},
            {"Functie", 10, {}}};
}

bool isCode(const QSqlRecord &row, const QStringList &codes)
{
    // A row without FunctieCode gets an empty code, which matches none of the non-empty candidates
    // passed in.
    const int index = row.indexOf(QStringLiteral("FunctieCode"));
    const QString code = index >= 0 ? row.value(index).toString().trimmed() : QString();
    for (const QString &candidate : codes)
        if (candidate.compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Returns the first field whose name matches without regard to case, or -1.
int fieldIndex(const QSqlRecord &record, const QString &name)
{
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QList<FieldLayout> FederationViewLayout(FederationView view)
{
    switch (view) {
    case FederationView::StatusMembers:
        // Upper-case names for the LEDEN columns; ArrangeFields matches them without regard to
        // case anyway.
        return {{"BONDSSTATUS", 14, {}}, {"BONDSLID", 8, {}},    {"BONDSNUMMER", 16, {}},  {"AANMELDDATUM", 12, {}},
                {"LIDNR", 18, {}},       {"VOORLETTERS", 8, {}}, {"TUSSENVOEGSEL", 8, {}}, {"NAAM", 20, {}},
                {"STRAAT", 20, {}},      {"HUISNUMMER", 6, {}},  {"TOEVOEGING", 4, {}},    {"POSTCODE", 5, {}},
                {"PLAATS", 15, {}},      {"LAND", 4, {}}};
    case FederationView::StatusMessages: {
        QList<FieldLayout> layout{{"VerzoekID", 20, {}},
                                  {"FunctieCode", 18, {}},
                                  {"DatumTijdStempel", 17, {}},
                                  {"VerzStatus", 14, "Verzendstatus"}};
        // The member columns sit between the message header and its status.
        layout << memberColumns();
        layout << FieldLayout{"Status", 9, {}};
        return layout;
    }
    case FederationView::Errors: {
        QList<FieldLayout> layout{{"DatumTijdStempel", 17, {}},
                                  {"FunctieCode", 18, {}},
                                  {"Status", 9, {}},
                                  {"FoutCode", 6, {}},
                                  {"FoutString", 14, {}},
                                  {"FoutActor", 15, {}},
                                  {"FoutDetailInformatie", 25, {}},
                                  {"FoutVeld", 10, {}}};
        layout << memberColumns();
        layout << FieldLayout{"VerzoekID", 20, {}};
        return layout;
    }
    }
    return {};
}

QList<FieldLayout> ArrangeFields(const QSqlRecord &record, const QList<FieldLayout> &layout)
{
    QList<FieldLayout> arranged;
    // placed keeps a field from being listed twice when the layout names it more than once, for
    // example under two casings.
    QList<bool> placed(record.count(), false);
    for (const FieldLayout &wanted : layout) {
        const int index = fieldIndex(record, wanted.field);
        // Layout fields that the record lacks are skipped.
        if (index < 0 || placed[index])
            continue;
        placed[index] = true;
        // The record's own spelling of the name is kept, so later value lookups use the actual
        // field name.
        arranged << FieldLayout{record.fieldName(index), wanted.width,
                                wanted.title.isEmpty() ? record.fieldName(index) : wanted.title};
    }
    QList<FieldLayout> last;
    for (int i = 0; i < record.count(); ++i) {
        if (placed[i])
            continue;
        const QString name = record.fieldName(i);
        const QSqlField field = record.field(i);
        // Fields outside the layout follow in record order, with their database length as width,
        // or 10 when the length is unknown.
        int width = field.length() > 0 ? field.length() : 10;
        FieldLayout item{name, width, name};
        // The certificate and signature go last.
        if (name.compare(QLatin1String("Certificaat"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Signature"), Qt::CaseInsensitive) == 0)
            last << FieldLayout{name, 20, name};
        else
            arranged << item;
    }
    arranged << last;
    // Any width over 50, from the layout or from the database, becomes 10; a 255-character column
    // is shown 10 wide, while Certificaat and Signature, fixed at 20, keep 20.
    for (FieldLayout &item : arranged)
        if (item.width > 50)
            item.width = 10;
    return arranged;
}

QString FederationDisplayText(const QString &field, const QVariant &value)
{
    // BONDSSTATUS goes through the shared status text; BONDSLID shows Ja only for -1, and any
    // other value, 0 included, shows Nee.
    if (field.compare(QLatin1String("BONDSSTATUS"), Qt::CaseInsensitive) == 0)
        return FederationStatusText(value);
    if (field.compare(QLatin1String("BONDSLID"), Qt::CaseInsensitive) == 0)
        return value.toInt() == -1 ? QStringLiteral("Ja") : QStringLiteral("Nee");
    // A null or 0 VerzStatus shows as not sent, 200 as sent, and any other value as its plain
    // text.
    if (field.compare(QLatin1String("VerzStatus"), Qt::CaseInsensitive) == 0) {
        if (value.isNull() || value.toInt() == 0)
            return QStringLiteral("Niet verzonden");
        if (value.toInt() == 200)
            return QStringLiteral("Verzonden");
        return value.toString();
    }
    // Any other date or timestamp is shown day first, e.g. 05-03-2024 14:07:00.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    return value.toString();
}

QString MemberNotFoundText()
{
    return QStringLiteral("Let op: Quorix kan het bij deze fout behorende lid niet bepalen.");
}

std::optional<qint64> MemberOfRow(Connection &connection, const QSqlRecord &row)
{
    // The request's record id, which the Errors view joins in, is tried before the row's own
    // RECORD_ID; a null or blank value falls through to the next source.
    for (const char *name : {"REQUEST_RECORD_ID", "RECORD_ID"}) {
        const int index = fieldIndex(row, QString::fromLatin1(name));
        if (index >= 0 && !row.value(index).isNull() && !row.value(index).toString().trimmed().isEmpty())
            return row.value(index).toString().trimmed().toLongLong();
    }
    // Without a record id, the member is found by federation number, trimmed and upper-cased on
    // both sides. The lowest HISTORIE wins, then the lowest RECORD_ID.
    const int numberIndex = fieldIndex(row, QStringLiteral("OrganisatieLidNummer"));
    const QString number = numberIndex >= 0 ? row.value(numberIndex).toString().trimmed() : QString();
    if (number.isEmpty())
        return std::nullopt;
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT FIRST 1 RECORD_ID FROM LEDEN WHERE UPPER(TRIM(BONDSNUMMER)) = ? "
                                 "ORDER BY HISTORIE, RECORD_ID"));
    query.addBindValue(number.toUpper());
    // No match and a failed query both give nullopt, for which MemberNotFoundText supplies the
    // message.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

namespace {

// The key of a received row.
bool updateReceived(Connection &connection, const QSqlRecord &row, const QStringList &sets, const QVariantList &values,
                    QString *error)
{
    // The sets are SQL assignments joined with commas, and the values bind their placeholders in
    // order. They are followed by VerzoekID and DatumTijdStempel as the key. Only exactly one
    // changed row counts as success; zero changed rows means the row as read is no longer there.
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("UPDATE \"ONTVANGEN\" SET %1 WHERE \"VerzoekID\" = ? AND \"DatumTijdStempel\" = ?")
                      .arg(sets.join(u',')));
    for (const QVariant &value : values)
        query.addBindValue(value);
    query.addBindValue(row.value(fieldIndex(row, QStringLiteral("VerzoekID"))));
    query.addBindValue(row.value(fieldIndex(row, QStringLiteral("DatumTijdStempel"))));
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    if (query.numRowsAffected() != 1) {
        *error = QStringLiteral("Deze foutmelding staat niet meer in de database.");
        return false;
    }
    return transaction.commit();
}

// Reads the declared character length from the Firebird system tables, trimming the stored field
// name because system names are blank-padded; 0 means not found or no length.
int columnLength(Connection &connection, const QString &table, const QString &column)
{
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                                 "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = ? AND "
                                 "TRIM(R.RDB$FIELD_NAME) = ?"));
    query.addBindValue(table);
    query.addBindValue(column);
    if (query.exec() && query.next() && !query.value(0).isNull())
        return query.value(0).toInt();
    return 0;
}

} // namespace

bool MarkErrorHandled(Connection &connection, const QSqlRecord &row, QString *error)
{
    const int index = fieldIndex(row, QStringLiteral("FoutCode"));
    // The mark is the code with <Verwijderd> put in front. With a 20-character FoutCode column,
    // only codes of up to 8 characters get it, because the prefix takes 12.
    const QString value = QStringLiteral("<Verwijderd>") + (index >= 0 ? row.value(index).toString() : QString());
    const int length = columnLength(connection, QStringLiteral("ONTVANGEN"), QStringLiteral("FoutCode"));
    Transaction transaction(connection);
    QSqlQuery mark = connection.query();
    // UPDATE OR INSERT with MATCHING means that marking the same error twice refreshes its time
    // instead of failing on a duplicate key.
    mark.prepare(
        QStringLiteral("UPDATE OR INSERT INTO KOLIBRI_AFGEHANDELD (VERZOEKID, DATUMTIJDSTEMPEL, "
                       "AFGEHANDELD_OP) VALUES (?, ?, CURRENT_TIMESTAMP) MATCHING (VERZOEKID, DATUMTIJDSTEMPEL)"));
    mark.addBindValue(row.value(fieldIndex(row, QStringLiteral("VerzoekID"))));
    mark.addBindValue(row.value(fieldIndex(row, QStringLiteral("DatumTijdStempel"))));
    if (!mark.exec()) {
        *error = DatabaseErrorText(mark.lastError());
        return false;
    }
    // The code keeps its text when the mark does not fit in front of it.
    if ((length <= 0 || value.size() <= length) &&
        !updateReceived(connection, row, {QStringLiteral("\"FoutCode\" = ?")}, {value}, error))
        return false;
    // The KOLIBRI_AFGEHANDELD entry and the code update are committed together.
    return transaction.commit();
}

bool AcceptProposedMember(Connection &connection, const QSqlRecord &row, QString *error, const QString &programFolder)
{
    const QVariant stamp = row.value(fieldIndex(row, QStringLiteral("DatumTijdStempel")));
    // The request key reaches the library function through system variables in section
    // KOLIBRICALLPARM; a timestamp is written as yyyy-MM-dd HH:mm:ss, any other value as its text.
    SysVars().SetString(QStringLiteral("KOLIBRICALLPARM"), QStringLiteral("VERZOEKID"),
                        row.value(fieldIndex(row, QStringLiteral("VerzoekID"))).toString());
    SysVars().SetString(QStringLiteral("KOLIBRICALLPARM"), QStringLiteral("DATUMTIJDSTEMPEL"),
                        stamp.typeId() == QMetaType::QDateTime
                            ? stamp.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : stamp.toString());
    const LibraryCallResult call =
        CallLibraryFunction(QStringLiteral("kolibri"), QStringLiteral("AccepteerNwLidMutatie"), programFolder);
    // A function that was not called, or one that returned an error text, fails the accept and
    // leaves the received row unchanged.
    if (!call.called || !call.error.isEmpty()) {
        *error = call.error;
        return false;
    }
    QStringList sets{QStringLiteral("\"Status\" = 'Verwerkt'")};
    // Error columns are set to NULL only where the row has them, so the UPDATE names only columns
    // present in the row.
    for (const char *name : {"FoutCode", "FoutString", "FoutActor", "FoutDetailInformatie"})
        if (fieldIndex(row, QString::fromLatin1(name)) >= 0)
            sets << QStringLiteral("\"%1\" = NULL").arg(QString::fromLatin1(name));
    return updateReceived(connection, row, sets, {}, error);
}

bool IsFederationRegistration(const QSqlRecord &row)
{
    // Only AanmeldenLidBond counts here; IsFederationMutation also accepts WijzigenLidBond and
    // AfmeldenLidBond.
    return isCode(row, {QStringLiteral("AanmeldenLidBond")});
}

bool IsFederationMutation(const QSqlRecord &row)
{
    return isCode(row, {QStringLiteral("AanmeldenLidBond"), QStringLiteral("WijzigenLidBond"),
                        QStringLiteral("AfmeldenLidBond")});
}

bool CheckReRegistration(Connection &connection, ReRegistrationCheck *check, QString *error)
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    // Counts current records flagged Bondslid = -1 that have no BNDLEDEN row; the smallest record
    // id is the member offered for correction first.
    if (!query.exec(
            QStringLiteral("select count(record_id), min(record_id) from leden l where l.Bondslid = -1 and "
                           "l.Historie = 0 and not exists(select * from bndleden where record_id=l.record_id)")) ||
        !query.next()) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    check->missing = query.value(0).toInt();
    check->firstMissing = query.value(1).toLongLong();
    return true;
}

QString MissingFederationDataText(const ReRegistrationCheck &check)
{
    // Exactly one missing member gets singular wording; with 3 the text reads Er zijn 3 leden and
    // refers to het eerste lid.
    const bool one = check.missing == 1;
    return (one ? QStringLiteral("Er is een lid") : QStringLiteral("Er zijn %1 leden").arg(check.missing)) +
           QStringLiteral(" aangetroffen waarvoor de bondsgegevens ontbreken. De functie kan daarom niet uitgevoerd "
                          "worden. Druk op OK om het ") +
           (one ? QStringLiteral("betreffende") : QStringLiteral("eerste")) +
           QStringLiteral(" lid aan te passen. Na aanpassing kunt u de functie opnieuw starten.");
}

bool ReRegisterAllMembers(Connection &connection, TdmLeden &data, int *count, QString *error)
{
    *count = 0;
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    // All outgoing and received messages are deleted and every member's status is reset to 0
    // before the requests are rebuilt.
    for (const char *statement :
         {"DELETE FROM \"TEVERZENDEN\"", "DELETE FROM \"ONTVANGEN\"", "UPDATE \"LEDEN\" SET \"BONDSSTATUS\" = 0"})
        if (!query.exec(QString::fromLatin1(statement))) {
            *error = DatabaseErrorText(query.lastError());
            return false;
        }
    ClientDataset members(QStringLiteral("HerAanmelden"));
    members.setConnection(&connection);
    if (!data.OpenMemberDataset(members, data.BuildMemberQuery(true))) {
        *error = members.lastError();
        return false;
    }
    QSqlQuery status = connection.query();
    status.prepare(QStringLiteral("UPDATE \"LEDEN\" SET \"BONDSSTATUS\" = 1 WHERE \"RECORD_ID\" = ?"));
    for (bool more = members.first(); more && !members.eof(); more = members.next()) {
        // Members with BONDSLID 0 are skipped and keep status 0; each other member gets a
        // registration request and then status 1.
        if (members.value(QStringLiteral("BONDSLID")).toInt() == 0)
            continue;
        if (!data.RegisterFederationRequest(members, true, FederationPassThrough{}, QVariant(0))) {
            *error = QStringLiteral("Het aanmelden van lid %1 is mislukt.")
                         .arg(members.value(QStringLiteral("RECORD_ID")).toString());
            return false;
        }
        status.addBindValue(members.value(QStringLiteral("RECORD_ID")));
        if (!status.exec()) {
            *error = DatabaseErrorText(status.lastError());
            return false;
        }
        // count holds the number of members registered so far, also when a later member fails.
        ++*count;
    }
    members.close();
    if (!transaction.commit()) {
        *error = DatabaseErrorText(connection.database().lastError());
        return false;
    }
    return true;
}
