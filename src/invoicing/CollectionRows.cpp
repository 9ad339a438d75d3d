/*
 * Gathers the ClieOp rows of a collection run. It opens the member set, narrowed by an optional
 * selection and put in a usable order, the invoices that still have an amount open, optionally
 * filtered, and the places of alternative addresses. It then walks the members in that order. Each
 * member who pays by "I" and has open invoices gives one row per invoice; the rows share the
 * member's fields and differ in amount, descriptions and invoice id. GatherRowsOfSelection wraps
 * this for a selection given by name or number and treats an empty result as an error.
 */
#include "CollectionRows.h"

#include "ClieOpRecords.h"

#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "members/IndexSpecs.h"
#include "selections/ApplySelection.h"
#include "selections/SelectionByName.h"
#include "shared/Connection.h"
#include "shared/Progress.h"

#include <QHash>
#include <QSqlError>

namespace {

// The order's field names that the member set holds, joined by ";"; NAAM
// when none remain. RECORD_ID last keeps members of equal names in a fixed
// order.
QString usableOrder(const ClientDataset &set, const QString &order)
{
    QStringList fields;
    // For example, "PLAATS;naam;XYZ" on a set without XYZ gives "PLAATS;naam;RECORD_ID";
    // duplicates are dropped case-insensitively, and an empty order gives "NAAM;RECORD_ID".
    for (const QString &name : order.split(u';', Qt::SkipEmptyParts)) {
        const QString field = name.trimmed();
        if (set.hasField(field) && !fields.contains(field, Qt::CaseInsensitive))
            fields << field;
    }
    if (fields.isEmpty())
        fields << QStringLiteral("NAAM");
    if (!fields.contains(QStringLiteral("RECORD_ID"), Qt::CaseInsensitive))
        fields << QStringLiteral("RECORD_ID");
    return fields.join(u';');
}

// The place of each account's alternative address that has a street.
bool alternativePlaces(Connection &connection, QHash<QString, QString> *places, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT BGNUMMER, STRAAT, PLAATS FROM V_AFWADRES"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    // Keys are trimmed and upper-cased to match the way row accounts are normalised; addresses
    // without a street are skipped, and a later row for the same account replaces an earlier one.
    while (query.next())
        if (!query.value(1).toString().trimmed().isEmpty())
            places->insert(query.value(0).toString().trimmed().toUpper(), query.value(2).toString().trimmed());
    return true;
}

bool openMembers(Connection &connection, TdmLeden &members, const CollectionRowsRequest &request, ClientDataset &set,
                 QString *error)
{
    set.setConnection(&connection);
    // The member query is built with true and opened into the set; on failure the error text is
    // the set's own.
    if (!members.OpenMemberDataset(set, members.BuildMemberQuery(true))) {
        *error = set.lastError();
        return false;
    }
    // A selection is applied only when it has a condition or is a group selection; otherwise every
    // member stays in the set.
    if (request.members && (!request.members->condition.trimmed().isEmpty() || request.members->isGroupSelection()) &&
        !ApplySelection(set, *request.members)) {
        *error = QStringLiteral("De ledenselectie %1 kan niet worden gebruikt.").arg(request.members->description);
        return false;
    }
    // An empty requested order falls back to the last order used for members.
    const QString order = request.memberOrder.trimmed().isEmpty() ? LastMemberOrder() : request.memberOrder;
    if (!set.setIndexFieldNames(usableOrder(set, order))) {
        *error = set.lastError();
        return false;
    }
    return true;
}

bool openInvoices(Connection &connection, const CollectionRowsRequest &request, ClientDataset &set, QString *error)
{
    set.setConnection(&connection);
    // Only invoices with an amount still open are read, ordered by NOTA_RECID, so each member's
    // rows follow that order.
    set.setQuery(QStringLiteral("SELECT * FROM V_NOTA WHERE NOTABEDR - BETAALD > 0 ORDER BY NOTA_RECID"));
    if (!set.open()) {
        *error = set.lastError();
        return false;
    }
    // The invoice filter is set only for a non-empty condition, and the reason setFilter gives is
    // included in the error.
    if (request.invoices && !request.invoices->condition.trimmed().isEmpty()) {
        QString reason;
        if (!set.setFilter(request.invoices->condition, &reason) || !set.setFiltered(true)) {
            *error = QStringLiteral("De notaselectie %1 kan niet worden gebruikt: %2")
                         .arg(request.invoices->description, reason);
            return false;
        }
    }
    return true;
}

} // namespace

CollectionRowsResult GatherCollectionRows(Connection &connection, TdmLeden &members,
                                          const CollectionRowsRequest &request, Progress *progress)
{
    CollectionRowsResult result;
    ClientDataset memberSet(QStringLiteral("IncassoLeden"));
    ClientDataset invoiceSet(QStringLiteral("IncassoNotas"));
    QHash<QString, QString> places;
    // The steps stop at the first failure, which leaves its text in result.error with ok still
    // false.
    if (!openMembers(connection, members, request, memberSet, &result.error) ||
        !openInvoices(connection, request, invoiceSet, &result.error) ||
        !alternativePlaces(connection, &places, &result.error))
        return result;

    const auto memberField = [&memberSet](const char *name) { return memberSet.fieldIndex(QString::fromLatin1(name)); };
    const auto invoiceField = [&invoiceSet](const char *name) {
        return invoiceSet.fieldIndex(QString::fromLatin1(name));
    };
    const int fLidRecId = invoiceField("LID_RECID"), fNotaRecId = invoiceField("NOTA_RECID"),
              fOpen = invoiceField("OPENSTAAND"), fShort = invoiceField("NOTAOMSCHR"),
              fLong = invoiceField("OMSCHRLANG");
    // Invoice positions are grouped by trimmed LID_RECID, keeping NOTA_RECID order within each
    // member.
    QHash<QString, QList<int>> invoicesOf;
    for (int position = 0; position < invoiceSet.recordCount(); ++position)
        invoicesOf[invoiceSet.valueAt(position, fLidRecId).toString().trimmed()].append(position);

    const int fRecordId = memberField("RECORD_ID"), fLidnr = memberField("LIDNR"), fNaam = memberField("NAAM"),
              fVoorletters = memberField("VOORLETTERS"), fTussenvoegsel = memberField("TUSSENVOEGSEL"),
              fAccount = memberField("BGNUMMER"), fStatus = memberField("PB_STATUS"),
              fMethod = memberField("BETAALWIJZE"), fPlace = memberField("PLAATS");
    const int count = memberSet.recordCount();
    if (progress)
        progress->Start(QStringLiteral("Gegevens ophalen (%1)")
                            .arg(request.members ? request.members->description : QStringLiteral("alle leden")),
                        true, count, false);
    for (int position = 0; position < count; ++position) {
        if (progress) {
            progress->Step();
            // A cancel drops everything gathered so far, so the caller never gets a partial run.
            if (progress->Cancelled()) {
                result.cancelled = true;
                result.rows.clear();
                result.total = Money();
                result.memberCount = 0;
                result.error = QStringLiteral("Het verzamelen is afgebroken.");
                return result;
            }
        }
        const auto text = [&](int field) { return memberSet.valueAt(position, field).toString(); };
        // The account is trimmed and upper-cased, both for the row and as the key into the
        // alternative places.
        const QString account = text(fAccount).trimmed().toUpper();
        // Members whose payment method is not "I" (ignoring case and blanks) are skipped, as are
        // members without an account when one is required.
        if (text(fMethod).trimmed().compare(QLatin1String("I"), Qt::CaseInsensitive) != 0 ||
            (request.requireAccount && account.isEmpty()))
            continue;
        const QList<int> invoices = invoicesOf.value(text(fRecordId).trimmed());
        if (invoices.isEmpty())
            continue;
        ClieOpRow row;
        row.account = account;
        row.accountHolderStatus = ParseAccountHolderStatus(text(fStatus));
        row.memberNumber = text(fLidnr);
        row.name = text(fNaam).trimmed();
        row.initials = text(fVoorletters).trimmed();
        row.infix = text(fTussenvoegsel).trimmed();
        // The alternative address's place is used when the account has one with a street;
        // otherwise the member's own place. Either is cut to 19 characters.
        row.place = places.value(account, text(fPlace).trimmed()).left(19);
        // The row is reused for each invoice, and only the invoice fields change. For example,
        // open amounts of 10 and 15 give two rows, add 25 to the total and add one to the member
        // count.
        for (const int invoice : invoices) {
            row.amount = DbAmount(invoiceSet.valueAt(invoice, fOpen));
            row.shortDescription = invoiceSet.valueAt(invoice, fShort).toString().trimmed();
            row.longDescription = invoiceSet.valueAt(invoice, fLong).toString().trimmed();
            row.invoiceId = invoiceSet.valueAt(invoice, fNotaRecId).toString().trimmed();
            result.rows.append(row);
            result.total += row.amount;
        }
        // Counts only members that produced at least one row.
        ++result.memberCount;
    }
    if (progress)
        progress->Finish();
    result.ok = true;
    return result;
}

std::optional<QList<ClieOpRow>> GatherRowsOfSelection(Connection &connection, const QString &selection,
                                                      bool requireAccount, Progress *progress, QString *error)
{
    CollectionRowsRequest gather;
    gather.requireAccount = requireAccount;
    // An empty selection leaves members unset, so every member is considered; a name or number
    // that resolves to no selection ends the call with the error it set.
    if (!selection.isEmpty()) {
        gather.members = MemberSelectionByNameOrNumber(connection, selection, error);
        if (!gather.members)
            return std::nullopt;
    }
    TdmLeden members;
    const CollectionRowsResult rows = GatherCollectionRows(connection, members, gather, progress);
    if (!rows.ok) {
        *error = rows.error;
        return std::nullopt;
    }
    // No rows is reported as an error, so a successful result is never empty.
    if (rows.rows.isEmpty()) {
        *error = QStringLiteral("Geen enkele nota voldoet aan de opgegeven selectievoorwaarden: er zijn geen "
                                "openstaande nota's van leden die per incasso betalen.");
        return std::nullopt;
    }
    return rows.rows;
}
