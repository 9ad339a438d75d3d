/*
 * Books direct-debit rows against their invoices and runs a whole collection inside one database
 * transaction. BookCollections walks the rows, finds each invoice through InvoiceSource, pays it
 * through InvoicePosting with the journal's totals deferred, then steps the PB_STATUS of each
 * distinct member through MemberUpdate, flushes the totals and commits. Any failure goes through
 * bookingFailed, which rolls back and clears the counts. RunCollection checks the kind and the
 * blocker, books first for a production request, has CreateClieOpFile write the files, stores the
 * chosen folder and commits, and deletes the written files again when the store or the commit
 * fails.
 */
#include "CollectionBooking.h"

#include "ClieOpLetter.h"

#include "bookkeeping/BookkeepingSettings.h"
#include "bookkeeping/Invoices.h"
#include "members/MemberRecordRules.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>

namespace {

QString payerName(const ClieOpRow &row)
{
    // Surname first, built from the trimmed name parts and cut to 40 characters; used both in
    // error texts and as the payer name given to BetaalNota.
    return MemberDisplayName(MemberNameStyle::SurnameFirst, row.name.trimmed(), row.initials.trimmed(),
                             row.infix.trimmed())
        .left(40);
}

// PB_STATUS of each collected member steps on. (The member's invoice totals
// follow its invoices in the database itself.)
class MemberUpdate
{
public:
    explicit MemberUpdate(Connection &connection)
        : statement(connection.query())
    {}

    // The member id must parse as an integer after trimming; otherwise the error quotes the id as
    // it came from the invoice. The statement is prepared only on the first call and reused for
    // every later member of the run.
    bool run(const QString &lidRecId, int formerStatus, QString *error)
    {
        bool numeric = false;
        const qint64 recordId = lidRecId.trimmed().toLongLong(&numeric);
        if (!numeric) {
            *error = QStringLiteral("De nota's van lid \"%1\" horen bij geen bestaand lid.").arg(lidRecId);
            return false;
        }
        if (!prepared) {
            prepared =
                statement.prepare(QStringLiteral("UPDATE LEDEN SET PB_STATUS = :STATUS WHERE RECORD_ID = :RECORD_ID"));
            if (!prepared) {
                *error = DatabaseErrorText(statement.lastError());
                return false;
            }
        }
        // A former status of 0 or below, which includes an empty PB_STATUS parsed as 0, marks the
        // first collection and becomes "1"; any positive status becomes "2". For example, 0 gives
        // "1", while 1 and 2 both give "2".
        statement.bindValue(QStringLiteral(":STATUS"), formerStatus <= 0 ? QStringLiteral("1") : QStringLiteral("2"));
        statement.bindValue(QStringLiteral(":RECORD_ID"), recordId);
        if (!ExecWithLockTimeout(statement)) {
            *error = DatabaseErrorText(statement.lastError());
            return false;
        }
        // Exactly one row must change; zero rows means the member record was removed after the
        // rows were gathered.
        if (statement.numRowsAffected() != 1) {
            *error = QStringLiteral("Het lid met record %1 bestaat niet meer.").arg(recordId);
            return false;
        }
        return true;
    }

private:
    QSqlQuery statement;
    bool prepared = false;
};

// The invoices the rows name, read in the booking's transaction: all at
// once for a long run, one by one for a few.
class InvoiceSource
{
public:
    // More than 50 rows reads every invoice in one query: 51 rows loads them all, 50 rows reads
    // each invoice by its id.
    InvoiceSource(Connection &connection, int rowCount)
        : connection(connection)
        , readAll(rowCount > 50)
    {}

    Invoice *find(const QString &id, QString *error)
    {
        // The full read happens on the first find only. If it fails, null is returned with the
        // error set by ReadAllInvoices, and the booking then stops.
        if (readAll && !loaded) {
            const std::optional<QList<Invoice>> all = ReadAllInvoices(connection, error);
            if (!all)
                return nullptr;
            for (const Invoice &invoice : *all)
                invoices.insert(invoice.notaRecId, invoice);
            loaded = true;
        }
        auto found = invoices.find(id.trimmed());
        // Only in one-by-one mode is a miss read from the database. The reason is dropped, so the
        // caller sees an empty error and reports that the invoice no longer exists, which is the
        // same text a miss gives in read-all mode.
        if (found == invoices.end() && !readAll) {
            QString reason;
            const std::optional<Invoice> invoice = ReadInvoice(connection, id, &reason);
            if (invoice)
                found = invoices.insert(invoice->notaRecId, *invoice);
        }
        // The pointer points into the hash, and a later insert may rehash it, so callers use the
        // pointer only until the next find.
        return found == invoices.end() ? nullptr : &found.value();
    }

private:
    Connection &connection;
    bool readAll;
    bool loaded = false;
    QHash<QString, Invoice> invoices;
};

// Rolls back and returns the result with ok false and the booked count, member count and total
// cleared, so a caller never sees the counts of a booking that was undone.
CollectionBookingResult bookingFailed(CollectionBookingResult result, Transaction &transaction, const QString &text)
{
    transaction.rollback();
    result.ok = false;
    result.booked = 0;
    result.members = 0;
    result.total = Money();
    result.error = text;
    return result;
}

} // namespace

// The connection is not used. With bookkeeping off nothing blocks. Otherwise the debtors account
// is checked before the payments account, and the first missing one is named in the stored
// "RekNrFout" message.
QString CollectionBookingBlocker(Connection &)
{
    const BookkeepingSettings settings = ReadBookkeepingSettings();
    if (!settings.bookkeepingOn)
        return QString();
    if (settings.account(StandardAccount::Debiteuren).isEmpty())
        return StoredMessageText(QStringLiteral("RekNrFout"), QStringLiteral("Debiteuren"));
    if (settings.account(StandardAccount::Betalingen).isEmpty())
        return StoredMessageText(QStringLiteral("RekNrFout"), QStringLiteral("Betalingen"));
    return QString();
}

CollectionBookingResult BookCollections(Connection &connection, const QList<ClieOpRow> &rows, const QDate &date,
                                        Progress *progress)
{
    CollectionBookingResult result;
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        result.error = QStringLiteral("De database kon geen transactie beginnen.");
        return result;
    }
    // The blocker is checked again inside the transaction, so the settings read here are the ones
    // the booking uses.
    const QString blocker = CollectionBookingBlocker(connection);
    if (!blocker.isEmpty())
        return bookingFailed(result, transaction, blocker);
    const BookkeepingSettings settings = ReadBookkeepingSettings();
    InvoicePosting posting(connection, settings);
    // Journal totals are collected while invoices are paid and written once by flushTotals, just
    // before the commit.
    posting.journal().setDeferTotals(true);
    InvoiceSource source(connection, int(rows.size()));
    // Members are kept in the order they are first seen, with the status taken from their first
    // row. For example, rows for invoices A1, B1 and A2 give [A, B], and the update runs twice.
    QList<QPair<QString, int>> members; // LID_RECID and PB_STATUS before this run, in row order
    QHash<QString, bool> seen;
    if (progress)
        progress->Start(QStringLiteral("Bijwerken financiële administratie"), false, int(rows.size()), false);
    for (const ClieOpRow &row : rows) {
        if (progress)
            progress->Step();
        // Rows of zero or less are skipped and count neither as booked nor toward the total.
        if (row.amount <= Money())
            continue;
        QString error;
        Invoice *invoice = source.find(row.invoiceId, &error);
        if (!invoice)
            return bookingFailed(result, transaction,
                                 error.isEmpty() ? QStringLiteral("De nota %1 van %2 bestaat niet meer.")
                                                       .arg(row.invoiceId.trimmed(), payerName(row))
                                                 : error);
        Receipt receipt;
        receipt.account = settings.account(StandardAccount::Betalingen);
        // An invalid date, such as the default QDate, falls back to today.
        receipt.date = date.isValid() ? date : Today();
        receipt.amount = row.amount;
        receipt.tag = QStringLiteral("/Inc");
        if (!posting.BetaalNota(*invoice, receipt, payerName(row)))
            return bookingFailed(result, transaction,
                                 QStringLiteral("De incasso van %1 (nota %2) kan niet worden geboekt: %3")
                                     .arg(payerName(row), row.invoiceId.trimmed(), posting.errorText()));
        result.booked += 1;
        result.total += row.amount;
        // PB_STATUS is changed only after all payments, so the status recorded here is the one
        // from before this run.
        if (!seen.contains(invoice->lidRecId)) {
            seen.insert(invoice->lidRecId, true);
            members.append({invoice->lidRecId, row.accountHolderStatus});
        }
    }
    // Members are updated only after every invoice is paid, so a failure in either step rolls back
    // both.
    MemberUpdate update(connection);
    for (const auto &[lidRecId, status] : members) {
        QString error;
        if (!update.run(lidRecId, status, &error))
            return bookingFailed(result, transaction, error);
    }
    if (!posting.journal().flushTotals())
        return bookingFailed(result, transaction, posting.journal().errorText());
    if (progress)
        progress->Finish();
    if (!transaction.commit())
        return bookingFailed(result, transaction, QStringLiteral("De boekingen konden niet worden vastgelegd."));
    // The member count is filled only on success; every failure path leaves it at 0.
    result.members = int(members.size());
    result.ok = true;
    return result;
}

CollectionRunResult RunCollection(Connection &connection, const ClieOpFileRequest &request, Progress *progress)
{
    CollectionRunResult result;
    // Only a collection file is booked here; any other kind is refused before a transaction is
    // opened.
    if (request.kind != ClieOpKind::Collection) {
        result.error = QStringLiteral("Alleen een incassobestand wordt geboekt als incasso.");
        return result;
    }
    // The production blocker is checked before the transaction, so this early return has nothing
    // to roll back.
    if (request.production) {
        result.error = CollectionBookingBlocker(connection);
        if (!result.error.isEmpty())
            return result;
    }
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        result.error = QStringLiteral("De database kon geen transactie beginnen.");
        return result;
    }
    // Rolls back and returns a copy of the result as it stands at that moment, with ok false and
    // the given text.
    const auto failed = [&](const QString &text) {
        transaction.rollback();
        result.ok = false;
        result.error = text;
        return result;
    };
    // The booking comes first and the files last, so that nothing can fail
    // after the file is in the chosen folder but the commit.
    if (request.production) {
        result.booking = BookCollections(connection, request.rows, Today(), progress);
        if (!result.booking.ok)
            return failed(
                QStringLiteral("Er is geen incassobestand gemaakt en niets geboekt: %1").arg(result.booking.error));
    }
    result.file = CreateClieOpFile(connection, request, progress);
    if (!result.file.ok) {
        // The booking was rolled back along with the transaction, so its counts are cleared from
        // the result.
        result.booking = CollectionBookingResult();
        return failed(result.file.error);
    }
    // Stores the absolute folder of the first written file, with native separators, as setting
    // "PADEN"/"INCCLIEOP" within the same transaction.
    const ProcedureResult stored =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"),
                      {QStringLiteral("PADEN"), QStringLiteral("INCCLIEOP"),
                       QDir::toNativeSeparators(QFileInfo(result.file.filePaths.value(0)).absolutePath())});
    // The commit is tried only when the store succeeded.
    const bool committed = stored.ok && transaction.commit();
    if (!committed) {
        // Each written file is removed from its folder, along with the file of the same name in
        // the data folder, so that a failed run leaves no file behind.
        for (const QString &path : result.file.filePaths) {
            QFile::remove(path);
            QFile::remove(QDir(QuorixDataFolder()).filePath(QFileInfo(path).fileName()));
        }
        result.file = ClieOpFileResult();
        result.booking = CollectionBookingResult();
        return failed(stored.ok ? QStringLiteral("De incasso's konden niet worden vastgelegd; het bestand is weer "
                                                 "verwijderd en er is niets geboekt.")
                                : stored.errorText());
    }
    result.ok = true;
    return result;
}
