/*
 * Turns the open invoices chosen for collection into a SEPA direct-debit document and, for a
 * production run, books them within one database transaction. RunSepaCollection first reads which
 * member each open invoice belongs to, the account data of members who pay by direct debit, and
 * their mandates. It then builds one item per request row. The document is built in memory before
 * the transaction starts, so the left-out rows are known up front. Bookings and mandate changes
 * follow, then the file is written, the directory is stored, and only then is the transaction
 * committed.
 */
#include "SepaCollection.h"

#include "core/QrxSysteemVar.h"
#include "members/MemberRecordRules.h"
#include "sepa/Mandates.h"
#include "sepa/SepaSettings.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Account data of one direct-debit member, keyed in readDebtors by record id; a default Debtor,
// with empty IBAN and BIC, stands for a member not found there.
struct Debtor
{
    qint64 recordId = 0;
    QString iban;
    QString bic;
    QString accountHolder; // TENAAM's name for the member's old account number
};

// The member of every open invoice, by NOTA_RECID.
bool readInvoiceMembers(Connection &connection, QHash<QString, qint64> *members, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Only invoices with an amount still to pay are read, so in RunSepaCollection a row naming a
    // paid or unknown invoice maps to member 0; a LID_RECID that is not a number also becomes 0.
    if (!query.exec(QStringLiteral("SELECT NOTA_RECID, LID_RECID FROM NOTA WHERE NOTABEDR - BETAALD > 0"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    while (query.next())
        members->insert(query.value(0).toString().trimmed(), query.value(1).toString().trimmed().toLongLong());
    return true;
}

// The account of every member who pays by direct debit.
bool readDebtors(Connection &connection, QHash<qint64, Debtor> *debtors, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // The LEFT JOIN keeps members without a TENAAM row, whose accountHolder is then empty so
    // itemOf falls back to the member's name; when several TENAAM rows match one account number,
    // the last one read wins because insert replaces by record id.
    if (!query.exec(QStringLiteral("SELECT L.RECORD_ID, L.IBAN, L.BIC, T.NAAM FROM LEDEN L "
                                   "LEFT JOIN TENAAM T ON T.BGNUMMER = L.BGNUMMER "
                                   "WHERE UPPER(TRIM(L.BETAALWIJZE)) = 'I'"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    while (query.next()) {
        Debtor debtor;
        debtor.recordId = query.value(0).toLongLong();
        debtor.iban = query.value(1).toString().trimmed();
        debtor.bic = query.value(2).toString().trimmed();
        debtor.accountHolder = query.value(3).toString().trimmed();
        debtors->insert(debtor.recordId, debtor);
    }
    return true;
}

QString remittanceOf(const QString &description, const ClieOpRow &row)
{
    // The long description is preferred; the short one is used only when the long one is empty.
    const QString invoiceText = row.longDescription.isEmpty() ? row.shortDescription : row.longDescription;
    // An invoice text equal to the description, ignoring case, is not repeated: "Contributie" with
    // "contributie" gives just "Contributie", while "Contributie" with "Lidmaatschap" gives
    // "Contributie Lidmaatschap".
    if (invoiceText.isEmpty() || invoiceText.compare(description, Qt::CaseInsensitive) == 0)
        return description;
    return (description + u' ' + invoiceText).trimmed();
}

SepaCollectionItem itemOf(const ClieOpRow &row, const Debtor &debtor, const std::optional<Mandate> &mandate,
                          const QString &description)
{
    SepaCollectionItem item;
    item.recordId = debtor.recordId;
    item.memberNumber = row.memberNumber.trimmed();
    item.name = debtor.accountHolder.isEmpty()
                    ? MemberDisplayName(MemberNameStyle::InitialsFirst, row.name, row.initials, row.infix)
                    : debtor.accountHolder;
    item.iban = debtor.iban;
    item.bic = debtor.bic;
    // Without a mandate the reference, signing date and sequence keep their defaults, and the item
    // is passed on as it is.
    if (mandate) {
        item.mandateReference = mandate->reference;
        item.mandateSigned = mandate->signedOn;
        item.sequence = mandate->sequence;
    }
    item.amount = row.amount;
    item.invoiceNumber = row.invoiceId.trimmed();
    item.remittance = remittanceOf(description, row);
    return item;
}

bool writeFile(const QString &path, const QByteArray &document, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, short write or commit leaves no partial file at the path; when open fails, the write
    // and commit are skipped by short-circuiting.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(document) == document.size() && file.commit())
        return true;
    *error = QStringLiteral("Het bestand %1 kan niet worden geschreven: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

} // namespace

SepaCollectionRunResult RunSepaCollection(Connection &connection, const SepaCollectionRequest &request,
                                          Progress *progress)
{
    SepaCollectionRunResult result;
    const QString directory = request.directory.trimmed();
    // The trimmed directory must be non-empty and an existing directory; the message shows it with
    // native separators.
    if (directory.isEmpty() || !QFileInfo(directory).isDir()) {
        result.error = QStringLiteral("De map %1 bestaat niet.").arg(QDir::toNativeSeparators(directory));
        return result;
    }
    // A production run stops before anything is read when CollectionBookingBlocker returns a
    // reason; a test run skips this check.
    if (request.production) {
        result.error = CollectionBookingBlocker(connection);
        if (!result.error.isEmpty())
            return result;
    }

    QHash<QString, qint64> invoiceMembers;
    QHash<qint64, Debtor> debtors;
    if (!readInvoiceMembers(connection, &invoiceMembers, &result.error) ||
        !readDebtors(connection, &debtors, &result.error))
        return result;
    const QHash<qint64, Mandate> mandates = ReadMandates(connection);
    QList<SepaCollectionItem> items;
    items.reserve(request.rows.size());
    for (const ClieOpRow &row : request.rows) {
        // An invoice that is not open yields member 0, and a member who is not a direct-debit
        // payer yields a default Debtor with an empty IBAN; recordId is still set to the member
        // looked up.
        const qint64 member = invoiceMembers.value(row.invoiceId.trimmed());
        Debtor debtor = debtors.value(member);
        debtor.recordId = member;
        const auto mandate = mandates.constFind(member);
        items.append(itemOf(row, debtor, mandate == mandates.constEnd() ? std::nullopt : std::optional(*mandate),
                            request.description.trimmed()));
    }

    const SepaClubSettings club = ReadSepaClubSettings();
    SepaCollectionOptions options;
    options.creditor.name = SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name).trimmed();
    options.creditor.iban = club.collectionIban;
    options.creditor.bic = club.collectionBic;
    options.creditorId = club.creditorId;
    options.collectionDate = request.collectionDate;
    // Built first without a file: what is left out is known before anything
    // is booked, and the file is written last.
    result.file = WritePain008(items, options);
    result.leftOut = result.file.skipped;
    if (!result.file.ok) {
        result.error = result.file.error;
        return result;
    }

    Transaction transaction(connection);
    if (!transaction.isActive()) {
        result.error = QStringLiteral("De database kon geen transactie beginnen.");
        return result;
    }
    // Every failure after the transaction starts goes through here: the rollback undoes bookings
    // and mandate changes, and the booking result and mandate count are reset so the caller never
    // sees counts of undone work, while file and leftOut are kept.
    const auto failed = [&](const QString &text) {
        transaction.rollback();
        result.ok = false;
        result.error = text;
        result.booking = CollectionBookingResult();
        result.mandatesMarked = 0;
        return result;
    };
    if (request.production) {
        QList<ClieOpRow> collected;
        QList<qint64> members;
        QSet<qint64> seen;
        // included holds indexes into the request rows; items was built one per row in the same
        // order, so the same index finds the member. Members are deduplicated in first-seen order,
        // so a member with three invoices is marked once.
        for (const int index : std::as_const(result.file.included)) {
            collected.append(request.rows.at(index));
            const qint64 member = items.at(index).recordId;
            if (!seen.contains(member)) {
                seen.insert(member);
                members.append(member);
            }
        }
        // The bookings are dated today, not the requested collection date.
        result.booking = BookCollections(connection, collected, Today(), progress);
        if (!result.booking.ok)
            return failed(
                QStringLiteral("Er is geen incassobestand gemaakt en niets geboekt: %1").arg(result.booking.error));
        QString error;
        if (!MarkMandatesRecurring(connection, members, &error))
            return failed(QStringLiteral("Er is geen incassobestand gemaakt en niets geboekt: %1").arg(error));
        result.mandatesMarked = int(members.size());
    }

    // The file is named after the document's message id.
    const QString path = QDir(directory).absoluteFilePath(result.file.messageId + QStringLiteral(".xml"));
    QString error;
    // The file is written while the transaction is still open, so a write failure rolls back
    // everything booked above.
    if (!writeFile(path, result.file.xml, &error))
        return failed(error);
    const ProcedureResult stored =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"),
                      {QStringLiteral("PADEN"), QStringLiteral("INCSEPA"), QDir::toNativeSeparators(directory)});
    // When the procedure fails its own error text is shown; when only the commit fails a fixed
    // message is used. In both cases the file that was already written is deleted.
    if (!stored.ok || !transaction.commit()) {
        QFile::remove(path);
        return failed(stored.ok ? QStringLiteral("De incasso's konden niet worden vastgelegd; het bestand is weer "
                                                 "verwijderd en er is niets geboekt.")
                                : stored.errorText());
    }
    result.filePath = path;
    result.ok = true;
    return result;
}
