/*
 * Carries out the two operations that remove bookkeeping data: closing the year and setting the
 * bookkeeping to zero. Both first copy the database through makeBackup and stop if the copy fails.
 * SluitBoekjaar checks the equity account and the closing date and makes the backup. Then, inside
 * one Transaction, it deletes settled sales invoices through InvoicePosting, deletes paid purchase
 * invoices through SP_CREDNOTA_DEL and runs SP_SLUITBOEKJAAR. It commits only when every step has
 * succeeded; any failure returns early through fail, before the commit. BoekhoudingOpNul calls a
 * single procedure after the backup.
 */
#include "YearEnd.h"

#include "Invoices.h"

#include "shared/Backup.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QSqlError>

namespace {

bool makeBackup(Connection &connection, QString &backupFile, QString *error)
{
    QString reason;
    // backupFile is passed on by reference, so the result carries whatever path BackupDatabase
    // leaves in it.
    if (BackupDatabase(connection.params().database, backupFile, nullptr, &reason))
        return true;
    *error = QStringLiteral("Er kon geen backup worden gemaakt; er is niets veranderd.\n") + reason;
    return false;
}

std::optional<QStringList> paidPurchaseInvoices(Connection &connection, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Selects the rows with BETAALD -1, ordered by FACTUURID, so the deletions later run in id
    // order.
    if (!query.exec(QStringLiteral("SELECT FACTUURID FROM CREDNOTA WHERE BETAALD = -1 ORDER BY FACTUURID"))) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QStringList ids;
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

} // namespace

QStringList YearEndAnnouncement()
{
    return {QStringLiteral("Alle balans-rekeningen worden gesaldeerd met omschrijving \"Beginbalans\""),
            QStringLiteral("Het resultaat van de Verlies & Winst rekeningen wordt geboekt op Eigen vermogen met "
                           "omschrijving \"Resultaat beginbalans\""),
            QStringLiteral("Alle grootboekmutaties zullen worden verwijderd")};
}

YearEndResult SluitBoekjaar(Connection &connection, const BookkeepingSettings &settings, const YearEndOptions &options,
                            Progress *progress)
{
    YearEndResult outcome;
    // The account is trimmed before both the existence check and the call to SP_SLUITBOEKJAAR.
    const QString equity = settings.account(StandardAccount::EigenVermogen).trimmed();
    if (equity.isEmpty() || !RekeningBestaat(connection, equity)) {
        outcome.error = StoredMessageText(QStringLiteral("ReknrFout"), QStringLiteral("Eigen vermogen"));
        return outcome;
    }
    if (!options.closingDate.isValid()) {
        outcome.error = QStringLiteral("Er is geen geldige afsluitdatum opgegeven.");
        return outcome;
    }
    outcome.backupFile = options.backupFile;
    if (!makeBackup(connection, outcome.backupFile, &outcome.error))
        return outcome;

    Transaction transaction(connection);
    QString error;
    // Prefixes the message, finishes the progress display and returns outcome; it is always used
    // as return fail(...), so the commit is never reached after a failure.
    const auto fail = [&](const QString &text) {
        outcome.error = QStringLiteral("Het boekjaar is niet afgesloten; er is niets veranderd.\n") + text;
        if (progress)
            progress->Finish();
        return outcome;
    };
    QList<Invoice> settled;
    // All invoices are read before any is deleted. An invoice is selected only when nothing is
    // open on it; an invoice of 0,00 is also selected only when includeUnusedDonationInvoices is
    // set.
    if (options.deletePaidInvoices) {
        const std::optional<QList<Invoice>> invoices = ReadAllInvoices(connection, &error);
        if (!invoices)
            return fail(error);
        // The ids are collected before anything is deleted.
        for (const Invoice &invoice : *invoices)
            if (invoice.openstaand().isZero() && (options.includeUnusedDonationInvoices || !invoice.notaBedr.isZero()))
                settled.append(invoice);
    }
    // Starts as an empty list rather than nullopt, so dereferencing it for the progress count and
    // the deletion loop is valid when the option is off.
    std::optional<QStringList> purchases = QStringList();
    if (options.deletePaidPurchaseInvoices) {
        purchases = paidPurchaseInvoices(connection, &error);
        if (!purchases)
            return fail(error);
    }
    if (progress)
        progress->Start(QStringLiteral("Afsluiten boekjaar"), false, int(settled.size() + purchases->size()) + 1,
                        false);
    InvoicePosting posting(connection, settings);
    for (Invoice &invoice : settled) {
        if (!posting.VerwijderNota(invoice, QString()))
            return fail(posting.errorText());
        ++outcome.invoicesDeleted;
        if (progress)
            progress->Step();
    }
    for (const QString &id : std::as_const(*purchases)) {
        // A paid purchase invoice is deleted without reversal.
        const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_CREDNOTA_DEL"), {id});
        if (!result.ok)
            return fail(result.errorText());
        ++outcome.purchaseInvoicesDeleted;
        if (progress)
            progress->Step();
    }
    const ProcedureResult closing =
        CallProcedure(connection, QStringLiteral("SP_SLUITBOEKJAAR"), {equity, options.closingDate});
    if (!closing.ok)
        return fail(closing.errorText());
    // The year's result is read from the procedure's RESULTAAT output.
    outcome.result = DbAmount(closing.outputs.value(QStringLiteral("RESULTAAT")));
    if (progress)
        progress->Step();
    // A failed commit also goes through fail. Any deletion counts already incremented stay in
    // outcome, but ok stays false.
    if (!transaction.commit())
        return fail(DatabaseErrorText(connection.database().lastError()));
    if (progress)
        progress->Finish();
    outcome.ok = true;
    return outcome;
}

ResetResult BoekhoudingOpNul(Connection &connection, const QString &backupFile)
{
    ResetResult outcome;
    outcome.backupFile = backupFile;
    if (!makeBackup(connection, outcome.backupFile, &outcome.error))
        return outcome;
    // No Transaction is opened here; the procedure is called directly once the backup has
    // succeeded.
    const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_BOEKHOUDING_OP_NUL"), {});
    if (!result.ok) {
        outcome.error = QStringLiteral("De boekhouding is niet op nul gesteld:\n") + result.errorText();
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}
