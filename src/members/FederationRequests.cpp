/*
 * Builds and queues the outgoing requests to the federation for one member.
 * DecideFederationRequest picks registration, change, deregistration or none from the member flag
 * before and after. FederationQueueValues maps the member row onto the queue's column names.
 * QueueFederationRequest takes a message id from a stored procedure and inserts one row into
 * TEVERZENDEN, with only the columns that table has. Nothing is queued unless both Ini flags
 * checked by FederationExchangeEnabled are set.
 */
#include "FederationRequests.h"

#include "MemberWriter.h"

#include "data/Condition.h"
#include "shared/IniSettings.h"
#include "shared/Money.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

bool isMember(const QVariant &bondslid)
{
    // A null or non-numeric BONDSLID converts to 0 and so counts as no member.
    return bondslid.toInt() != 0;
}

void putWhenFilled(QVariantHash &values, const QString &column, const QVariant &value)
{
    // Invalid, null and blank text values are left out, so the insert omits their columns.
    if (!value.isValid() || value.isNull())
        return;
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return;
    values.insert(column, value);
}

void putAccountNumber(QVariantHash &values, const QString &number)
{
    const QString account = number.trimmed();
    if (account.isEmpty())
        return;
    // An account starting with P, in either case, goes out as a giro number: "0" followed by at
    // most the next nine characters, so "P1234567" becomes "01234567". Any other account goes out
    // as a bank account.
    if (account.startsWith(u'P', Qt::CaseInsensitive))
        values.insert(QStringLiteral("GirorekeningNummer"), u'0' + account.mid(1, 9));
    else
        values.insert(QStringLiteral("BankrekeningNummer"), account);
}

QString failure(const QSqlQuery &query)
{
    return DatabaseErrorText(query.lastError());
}

} // namespace

QString FederationFunctionCode(FederationRequestKind kind)
{
    switch (kind) {
    case FederationRequestKind::Registration:
        return QStringLiteral("VerzoekAanmeldenLid");
    case FederationRequestKind::Change:
        return QStringLiteral("VerzoekWijzigenLid");
    case FederationRequestKind::Deregistration:
        return QStringLiteral("VerzoekAfmeldenLid");
    case FederationRequestKind::None:
        break;
    }
    // None has no function code and yields an empty string.
    return QString();
}

FederationRequestKind DecideFederationRequest(bool isNew, const QVariant &bondslid, const QVariant &oldBondslid,
                                              bool reactivation)
{
    // For a new member: registration if a member, else nothing. For an existing one: a member now
    // but not before, without reactivation, registers; a member now otherwise changes; no longer a
    // member deregisters; never a member gives nothing.
    if (isNew)
        return isMember(bondslid) ? FederationRequestKind::Registration : FederationRequestKind::None;
    if (isMember(bondslid))
        return !isMember(oldBondslid) && !reactivation ? FederationRequestKind::Registration
                                                       : FederationRequestKind::Change;
    return isMember(oldBondslid) ? FederationRequestKind::Deregistration : FederationRequestKind::None;
}

QString FederationCountryCode(const QVariant &land)
{
    // Compared in upper case, and empty counts as the Netherlands. An unknown country returns the
    // trimmed input in its own case.
    const QString given = land.toString().trimmed();
    const QString country = given.toUpper();
    if (country.isEmpty() || country == QLatin1String("NEDERLAND") || country == QLatin1String("NL"))
        return QStringLiteral("NL");
    if (country == QLatin1String("DUITSLAND") || country == QLatin1String("DE"))
        return QStringLiteral("DE");
    if (country == QStringLiteral("BELGIË") || country == QLatin1String("BELGIE") || country == QLatin1String("BE"))
        return QStringLiteral("BE");
    // Another country is not the Netherlands: the federation gets it as it stands.
    return given;
}

QVariantHash FederationQueueValues(const MemberRow &member, FederationRequestKind kind,
                                   const FederationPassThrough &passThrough,
                                   const QList<MemberFieldDefinition> &federationFields)
{
    QVariantHash values;
    // RECORD_ID goes in as text.
    values.insert(QStringLiteral("RECORD_ID"), QString::number(member.number(Lid::RECORD_ID)));
    values.insert(QStringLiteral("VERZSTATUS"), 0);
    values.insert(QStringLiteral("Certificaat"), QStringLiteral(" "));
    values.insert(QStringLiteral("Signature"), QStringLiteral(" "));
    values.insert(QStringLiteral("FunctieCode"), FederationFunctionCode(kind));
    values.insert(QStringLiteral("NaamSchonen"), passThrough.naamSchonen);
    values.insert(QStringLiteral("AdresSchonen"), passThrough.adresSchonen);
    values.insert(QStringLiteral("Matchen"), passThrough.matchen);

    // Every kind but Registration addresses the member by its federation number.
    if (kind != FederationRequestKind::Registration)
        putWhenFilled(values, QStringLiteral("OrganisatieLidNummerGeadresseer"), member[Lid::BONDSNUMMER]);
    putWhenFilled(values, QStringLiteral("OrganisatieLidnummer"), member.text(Lid::LIDNR).trimmed());
    const std::pair<const char *, Lid> copied[] = {
        {"Voorletters", Lid::VOORLETTERS},
        {"AchterNaam_M", Lid::NAAM},
        {"Geslacht", Lid::GESLACHT},
        {"GeboorteDatum", Lid::GEBOREN},
        {"Huisnummer", Lid::HUISNUMMER},
        {"Postcode", Lid::POSTCODE},
        {"IngangsDatum", Lid::AANMELDDATUM},
        {"EindDatum", Lid::AFMELDDATUM},
        {"TitelsVoorNaam", Lid::TITEL},
        {"Voorvoegsel_M", Lid::TUSSENVOEGSEL},
        {"Straat", Lid::STRAAT},
        {"HuisnummerToevoeging", Lid::TOEVOEGING},
        {"Woonplaats", Lid::PLAATS},
        {"TelefoonThuis", Lid::TELEFOON},
        {"TelefoonMobiel", Lid::TELMOBIEL},
        {"EmailAdres", Lid::EMAIL},
    };
    for (const auto &[column, source] : copied)
        putWhenFilled(values, QString::fromLatin1(column), member[source]);
    values.insert(QStringLiteral("Land"), FederationCountryCode(member[Lid::LAND]));
    values.insert(QStringLiteral("Functie"), QStringLiteral("speler"));
    putAccountNumber(values, member.text(Lid::BGNUMMER));
    // Federation fields are converted by DatabaseValue and left out when blank.
    for (const MemberFieldDefinition &field : federationFields)
        putWhenFilled(values, field.name, DatabaseValue(member.federation.value(field.name)));
    return values;
}

bool FederationExchangeEnabled()
{
    return Ini().vereniging.bondsLid && Ini().bond.kolibri;
}

bool QueueFederationRequest(Connection &connection, const MemberRow &member, FederationRequestKind kind,
                            const FederationPassThrough &passThrough,
                            const QList<MemberFieldDefinition> &federationFields, QString *error, bool *queued)
{
    if (queued)
        *queued = false;
    if (kind == FederationRequestKind::None || !FederationExchangeEnabled())
        return true;
    // When the table yields no columns, nothing is queued and the call counts as success.
    const QStringList tableColumns = TableColumns(connection, QStringLiteral("TEVERZENDEN"));
    if (tableColumns.isEmpty())
        return true;

    // A message id is taken from the procedure before the values are built, and it goes into
    // MESSAGE_ID.
    QSqlQuery messageId = connection.query();
    messageId.prepare(QStringLiteral("EXECUTE PROCEDURE PR_GETMESSAGEID"));
    if (!ExecCounted(messageId) || !messageId.next()) {
        *error = failure(messageId);
        return false;
    }
    QVariantHash values = FederationQueueValues(member, kind, passThrough, federationFields);
    values.insert(QStringLiteral("MESSAGE_ID"), messageId.value(0).toString());
    messageId.finish();

    QStringList columns;
    QVariantList bound;
    // Columns follow the table's order and names. A value is bound only when its key matches a
    // column without regard to case, so key "Postcode" fills column POSTCODE; keys with no column
    // are dropped.
    for (const QString &column : tableColumns) {
        const auto found = std::find_if(values.keyBegin(), values.keyEnd(), [&](const QString &name) {
            return name.compare(column, Qt::CaseInsensitive) == 0;
        });
        if (found == values.keyEnd())
            continue;
        columns << QuotedIdentifier(column);
        bound << values.value(*found);
    }
    QSqlQuery insert = connection.query();
    insert.prepare(QStringLiteral("INSERT INTO \"TEVERZENDEN\" (%1) VALUES (%2)")
                       .arg(columns.join(QStringLiteral(", ")),
                            QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    // Positional binding follows the order of the column list.
    for (int i = 0; i < bound.size(); ++i)
        insert.bindValue(i, bound.at(i));
    if (!ExecCounted(insert)) {
        *error = failure(insert);
        return false;
    }
    // queued becomes true only once the row is inserted.
    if (queued)
        *queued = true;
    return true;
}
