/*
 * Reads purchase invoices from V_CREDNOTA, keeps their marks, and pays them: one at a time, or all
 * marked open ones in a run. It also deletes an invoice, reversing the open one's lines first, and
 * builds the ClieOp payment file for the marked open invoices. Every list is read as a set of
 * FACTUURID keys, and each invoice is then fetched through readOne. A payment writes a journal
 * entry and then flags the invoice paid, in one transaction. A payment file runs CheckPaymentFile,
 * then PrepareMarkedInvoices, then the file writer, then StampPaymentFileNumber, all inside one
 * transaction that the caller commits only at the end.
 */
#include "PurchaseInvoices.h"

#include "bookkeeping/Journal.h"
#include "core/QrxSysteemVar.h"
#include "invoicing/ClieOpFile.h"
#include "shared/AccountRules.h"
#include "shared/CollectingPrompter.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>

namespace {

// Tag given to TaggedDescription for each journal entry that pays an invoice; the reversals made
// when an invoice is deleted use deletionTag instead.
const QString creditorPaymentTag = QStringLiteral("|\\Bet");
const QString deletionTag = QStringLiteral("|/Del");

// Sets the error text only when the procedure fails, so on success whatever the caller's text held
// is left as it was.
bool call(Connection &connection, const QString &procedure, const QVariantList &values, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, procedure, values);
    if (!result.ok)
        *error = result.errorText();
    return result.ok;
}

// Fetches one invoice by FACTUURID inside its own Transaction. Text columns are trimmed, and
// BETAALD and GEMERKT count as true when non-zero. A missing row is an error with its own text,
// not an empty invoice, so callers can tell a deleted invoice from a database failure.
std::optional<PurchaseInvoice> readOne(Connection &connection, const QString &id, QString *error)
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT FACTUURID, RECORDID, KENMERK, NAAM, PLAATS, BGNUMMER, PB_STATUS, OMSCHR, "
                                 "BEDRAG, DATUM, BETAALD, BETAALDAT, GEMERKT, DISKNR, IBAN, BIC FROM V_CREDNOTA "
                                 "WHERE FACTUURID = ?"));
    query.addBindValue(id);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    // No row means the invoice was deleted after its key was read, for example between
    // ReadPurchaseInvoices collecting the ids and this fetch.
    if (!query.next()) {
        *error = QStringLiteral("Deze inkoopfactuur bestaat niet meer; ze is intussen verwijderd.");
        return std::nullopt;
    }
    PurchaseInvoice invoice;
    invoice.id = query.value(0).toString().trimmed();
    invoice.creditorId = query.value(1).toInt();
    invoice.reference = query.value(2).toString().trimmed();
    invoice.name = query.value(3).toString().trimmed();
    invoice.place = query.value(4).toString().trimmed();
    invoice.account = query.value(5).toString().trimmed();
    invoice.status = query.value(6).toString().trimmed();
    invoice.description = query.value(7).toString().trimmed();
    invoice.amount = DbAmount(query.value(8));
    invoice.date = query.value(9).toDate();
    invoice.paid = query.value(10).toInt() != 0;
    invoice.paidDate = query.value(11).toDate();
    invoice.marked = query.value(12).toInt() != 0;
    invoice.diskNumber = query.value(13).toInt();
    invoice.iban = query.value(14).toString().trimmed();
    invoice.bic = query.value(15).toString().trimmed();
    transaction.commit();
    return invoice;
}

// The payment of one invoice inside the caller's transaction.
bool pay(Connection &connection, const BookkeepingSettings &settings, const PurchaseInvoice &invoice,
         const PaymentBooking &booking, QString *error)
{
    // Books the invoice amount as a two-sided debit on the creditors account against the booking's
    // account. Only after that is the invoice flagged paid with the booking date, so a failure in
    // either step leaves the caller's transaction to undo both.
    JournalWriter writer(connection);
    writer.setBookkeepingOn(settings.bookkeepingOn);
    JournalEntry entry;
    entry.account = settings.account(StandardAccount::Crediteuren);
    entry.counterAccount = booking.account.trimmed();
    entry.documentNumber = booking.documentNumber;
    entry.description = TaggedDescription(invoice.name, creditorPaymentTag);
    entry.invoiceDescription = invoice.reference;
    entry.side = Side::Debit;
    entry.date = booking.date;
    entry.amount = invoice.amount;
    entry.bothSides = true;
    if (!writer.BoekMutatie(entry)) {
        *error = writer.errorText();
        return false;
    }
    return call(connection, QStringLiteral("SP_SET_CREDNOTA_BETAALD"), {invoice.id, BoolToDb(true), booking.date},
                error);
}

// Checks in this order: the creditors account setting, the booking account, the date. It returns
// the first problem found, or an empty text when the booking can be used.
QString checkBooking(const BookkeepingSettings &settings, const PaymentBooking &booking)
{
    if (settings.account(StandardAccount::Crediteuren).isEmpty())
        return StoredMessageText(QStringLiteral("RekNrFout"), QStringLiteral("Crediteuren"));
    if (booking.account.trimmed().isEmpty())
        return StoredMessageText(QStringLiteral("NotEmpty"), QStringLiteral("REKNR"));
    if (!booking.date.isValid())
        return QStringLiteral("Er is geen geldige datum opgegeven.");
    return QString();
}

// The number at the start of PB_STATUS, 0 when there is none.
int statusNumber(const QString &status)
{
    // Spaces are removed before the digits are taken, so "12 A" becomes "12A" and gives 12; "A12"
    // has no leading digits and gives 0.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^\\d+")).match(QString(status).remove(u' '));
    return match.hasMatch() ? match.captured().toInt() : 0;
}

// The disk number of the last file the writer made ("CLIEOP03.007").
int diskNumberOf(const QStringList &files)
{
    if (files.isEmpty())
        return 0;
    // When the suffix is not a number, toInt fails and the disk number is 0.
    const int number = QFileInfo(files.last()).suffix().toInt();
    return number;
}

} // namespace

std::optional<QList<PurchaseInvoice>> ReadPurchaseInvoices(Connection &connection, const PurchaseInvoiceQuery &query,
                                                           QString *error)
{
    // "1 = 1" lets every filter append " AND ..." without checking whether it is the first. The
    // bind values are appended in the same order as their placeholders.
    QString sql = QStringLiteral("SELECT FACTUURID FROM V_CREDNOTA WHERE 1 = 1");
    QVariantList values;
    if (query.creditorId) {
        sql += QStringLiteral(" AND RECORDID = ?");
        values << *query.creditorId;
    }
    if (query.openOnly)
        sql += QStringLiteral(" AND BETAALD = 0");
    if (query.markedOnly)
        sql += QStringLiteral(" AND GEMERKT <> 0");
    if (query.diskNumber) {
        sql += QStringLiteral(" AND DISKNR = ?");
        values << *query.diskNumber;
    }
    // One creditor's history is listed by date. The open list is sorted by name without regard to
    // case, then by date, and then by FACTUURID so that equal dates keep a fixed order.
    sql += query.creditorId ? QStringLiteral(" ORDER BY DATUM, FACTUURID")
                            : QStringLiteral(" ORDER BY UPPER(NAAM), DATUM, FACTUURID");
    Transaction transaction(connection);
    QSqlQuery ids = connection.query();
    ids.setForwardOnly(true);
    ids.prepare(sql);
    for (const QVariant &value : std::as_const(values))
        ids.addBindValue(value);
    if (!ids.exec()) {
        *error = DatabaseErrorText(ids.lastError());
        return std::nullopt;
    }
    // The keys are read to the end before any readOne call, so the forward-only query is finished
    // before the next query runs on the connection.
    QStringList keys;
    while (ids.next())
        keys << ids.value(0).toString();
    QList<PurchaseInvoice> invoices;
    for (const QString &key : std::as_const(keys)) {
        // A single invoice that cannot be read discards the whole list, and the error text is
        // readOne's.
        const std::optional<PurchaseInvoice> invoice = readOne(connection, key, error);
        if (!invoice)
            return std::nullopt;
        invoices.append(*invoice);
    }
    transaction.commit();
    return invoices;
}

// Unmarked invoices are ignored. For example, marked 10,00 and 5,50 with an unmarked 3,00 give a
// count of 2 and a total of 15,50.
MarkTotals MarkedTotals(const QList<PurchaseInvoice> &invoices)
{
    MarkTotals totals;
    for (const PurchaseInvoice &invoice : invoices)
        if (invoice.marked) {
            ++totals.count;
            totals.total += invoice.amount;
        }
    return totals;
}

bool ToggleMark(Connection &connection, const QString &invoiceId, QString *error)
{
    return call(connection, QStringLiteral("SP_MERK_CREDNOTA_TOGGLE"), {invoiceId}, error);
}

// Stops at the first failing statement and returns before the commit, so the earlier marks in this
// call are never committed.
bool SetMarks(Connection &connection, const QStringList &invoiceIds, bool marked, QString *error)
{
    Transaction transaction(connection);
    for (const QString &id : invoiceIds)
        if (!call(connection, QStringLiteral("SP_MERK_CREDNOTA"), {BoolToDb(marked), id}, error))
            return false;
    if (!transaction.commit()) {
        *error = QStringLiteral("De merktekens konden niet worden vastgelegd.");
        return false;
    }
    return true;
}

bool BetaalInkoopfactuur(Connection &connection, const BookkeepingSettings &settings, const QString &invoiceId,
                         const PaymentBooking &booking, QString *error)
{
    // The creditors account is checked before the transaction starts. checkBooking checks it again
    // below, together with the booking.
    if (settings.account(StandardAccount::Crediteuren).isEmpty()) {
        *error = StoredMessageText(QStringLiteral("RekNrFout"), QStringLiteral("Crediteuren"));
        return false;
    }
    Transaction transaction(connection);
    // The invoice is read again inside the transaction, so the paid flag and amount tested below
    // are the stored ones, not the ones the window showed.
    const std::optional<PurchaseInvoice> invoice = readOne(connection, invoiceId, error);
    if (!invoice)
        return false;
    // An invoice of 0,00 is refused with the same "AlBetaald" message as a paid one.
    if (invoice->amount.isZero() || invoice->paid) {
        *error = StoredMessageText(QStringLiteral("AlBetaald"), QStringLiteral("factuur"));
        return false;
    }
    if (const QString problem = checkBooking(settings, booking); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    if (!pay(connection, settings, *invoice, booking, error))
        return false;
    if (!transaction.commit()) {
        *error = QStringLiteral("De betaling kon niet worden vastgelegd.");
        return false;
    }
    return true;
}

// The booking is checked once for the whole run. result.ok is false only when the run cannot
// start; once the loop runs it is true, even when every invoice failed and only failures is
// filled.
BulkPaymentResult BoekBetalingen(Connection &connection, const BookkeepingSettings &settings,
                                 const PaymentBooking &booking, Progress *progress)
{
    BulkPaymentResult result;
    if (const QString problem = checkBooking(settings, booking); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    PurchaseInvoiceQuery query;
    query.openOnly = true;
    query.markedOnly = true;
    const std::optional<QList<PurchaseInvoice>> invoices = ReadPurchaseInvoices(connection, query, &result.error);
    if (!invoices)
        return result;
    if (invoices->isEmpty()) {
        result.error = StoredMessageText(QStringLiteral("NotFound"));
        return result;
    }
    if (progress)
        progress->Start(QStringLiteral("Betalingen boeken"), false, int(invoices->size()), false);
    for (const PurchaseInvoice &invoice : *invoices) {
        QString error;
        Transaction transaction(connection);
        // The commit is tried only when pay succeeded. Either failure rolls back just this
        // invoice, and the run moves on to the next one.
        if (pay(connection, settings, invoice, booking, &error) && transaction.commit()) {
            ++result.paid;
            result.total += invoice.amount;
        } else {
            transaction.rollback();
            // With an empty reason, trimmed() drops the trailing space, giving "KENMERK: Betaling
            // onmogelijk.".
            result.failures << QStringLiteral("%1: %2 %3")
                                   .arg(invoice.reference, QStringLiteral("Betaling onmogelijk."), error)
                                   .trimmed();
        }
        if (progress)
            progress->Step();
    }
    if (progress)
        progress->Finish();
    result.ok = true;
    return result;
}

bool VerwijderInkoopfactuur(Connection &connection, const BookkeepingSettings &settings, const QString &invoiceId,
                            QString *error)
{
    Transaction transaction(connection);
    const std::optional<PurchaseInvoice> invoice = readOne(connection, invoiceId, error);
    if (!invoice)
        return false;
    // Only an open invoice with bookkeeping switched on is reversed. A paid invoice, or any
    // invoice with bookkeeping off, goes straight to SP_CREDNOTA_DEL.
    if (!invoice->paid && settings.bookkeepingOn) {
        QSqlQuery lines = connection.query();
        lines.setForwardOnly(true);
        lines.prepare(QStringLiteral("SELECT CREDREKNR, TEGENREKNR, BEDRAG, OMSCHR FROM V_CREDDETL "
                                     "WHERE FACTUURID = ? ORDER BY CREDDETL_ID"));
        lines.addBindValue(invoice->id);
        if (!lines.exec()) {
            *error = DatabaseErrorText(lines.lastError());
            return false;
        }
        struct Line
        {
            QString creditors;
            QString cost;
            Money amount;
            QString description;
        };
        // All lines are read before any journal entry is written, so the line query is finished
        // before the writer uses the connection.
        QList<Line> reversals;
        while (lines.next())
            reversals.append({lines.value(0).toString().trimmed(), lines.value(1).toString().trimmed(),
                              DbAmount(lines.value(2)), lines.value(3).toString()});
        Money reversed;
        for (const Line &line : std::as_const(reversals))
            reversed += line.amount;
        // Example: an invoice of 121,00 with lines adding up to 100,00 leaves 21,00. That rest
        // goes to the BTWKosten account, with the first line's creditors account and the last
        // line's description. An invoice with no lines gets no rest line at all.
        const Money rest = invoice->amount - reversed;
        if (!reversals.isEmpty() && !rest.isZero()) {
            const QString vatAccount = settings.account(StandardAccount::BTWKosten);
            if (vatAccount.isEmpty()) {
                *error = StoredMessageText(QStringLiteral("RekNrFout"), QStringLiteral("BTW"));
                return false;
            }
            reversals.append({reversals.first().creditors, vatAccount, rest, reversals.last().description});
        }
        JournalWriter writer(connection);
        // Each reversal debits the line's creditors account against its cost account, dated today
        // rather than the invoice date.
        for (const Line &line : std::as_const(reversals)) {
            JournalEntry entry;
            entry.account = line.creditors;
            entry.counterAccount = line.cost;
            entry.description = TaggedDescription(line.description, deletionTag);
            entry.invoiceDescription = invoice->reference;
            entry.side = Side::Debit;
            entry.date = Today();
            entry.amount = line.amount;
            entry.bothSides = true;
            if (!writer.BoekMutatie(entry)) {
                *error = writer.errorText();
                return false;
            }
        }
    }
    // The invoice is deleted only after every reversal was booked, in the same transaction, so a
    // failed booking keeps the invoice.
    if (!call(connection, QStringLiteral("SP_CREDNOTA_DEL"), {invoice->id}, error))
        return false;
    if (!transaction.commit()) {
        *error = QStringLiteral("De factuur kon niet worden verwijderd.");
        return false;
    }
    return true;
}

// Stops at the first negative amount. The count and total are complete only when the error stays
// empty. Zero amounts pass the check.
PaymentFileCheck CheckPaymentFile(Connection &connection)
{
    PaymentFileCheck check;
    PurchaseInvoiceQuery query;
    query.openOnly = true;
    query.markedOnly = true;
    const std::optional<QList<PurchaseInvoice>> invoices = ReadPurchaseInvoices(connection, query, &check.error);
    if (!invoices)
        return check;
    if (invoices->isEmpty()) {
        check.error = StoredMessageText(QStringLiteral("NotFound"));
        return check;
    }
    for (const PurchaseInvoice &invoice : *invoices) {
        if (invoice.amount.isNegative()) {
            check.error = StoredMessageText(QStringLiteral("NoNegPost"), invoice.reference);
            return check;
        }
        ++check.count;
        check.total += invoice.amount;
    }
    return check;
}

// The marked open invoices are read twice. The second read, after the procedure calls, returns the
// creditor data that SP_CREDITEUR_DATA_TO_CREDNOTA copied in, not the values from before.
std::optional<QList<PurchaseInvoice>> PrepareMarkedInvoices(Connection &connection, QString *error)
{
    const PaymentFileCheck check = CheckPaymentFile(connection);
    if (!check.error.isEmpty()) {
        *error = check.error;
        return std::nullopt;
    }
    PurchaseInvoiceQuery query;
    query.openOnly = true;
    query.markedOnly = true;
    const std::optional<QList<PurchaseInvoice>> invoices = ReadPurchaseInvoices(connection, query, error);
    if (!invoices)
        return std::nullopt;
    QSet<int> creditors;
    for (const PurchaseInvoice &invoice : std::as_const(*invoices))
        if (invoice.creditorId != 0 && !creditors.contains(invoice.creditorId)) {
            creditors.insert(invoice.creditorId);
            if (!call(connection, QStringLiteral("SP_CREDITEUR_DATA_TO_CREDNOTA"), {invoice.creditorId}, error))
                return std::nullopt;
        }
    return ReadPurchaseInvoices(connection, query, error);
}

bool StampPaymentFileNumber(Connection &connection, const QList<PurchaseInvoice> &invoices, int fileNumber,
                            QString *error)
{
    // Stops at the first failure. Stamps already written stay, for the caller's rollback to undo.
    for (const PurchaseInvoice &invoice : invoices)
        if (!call(connection, QStringLiteral("SP_SET_CREDNOTA_DISKNR"), {invoice.id, fileNumber}, error))
            return false;
    return true;
}

PaymentFileResult MaakBetaalbestand(Connection &connection, const PaymentFileRequest &request, Progress *progress)
{
    PaymentFileResult result;
    // The paying account is normalised first, so both the emptiness test and CheckAccountNumber
    // see the stored form.
    const QString payingAccount = NormaliseAccountNumber(request.payingAccount.trimmed());
    {
        CollectingPrompter reasons;
        if (payingAccount.trimmed().isEmpty() || !CheckAccountNumber(payingAccount)) {
            // The reason is whatever the account check left in the prompter that exists during the
            // check. When it holds none, as for an empty account, the "NotEmpty" message naming
            // the field is used instead.
            const QString reason = reasons.take();
            result.error = reason.isEmpty()
                               ? StoredMessageText(QStringLiteral("NotEmpty"), QStringLiteral("BETALEN VAN BANKREKNR"))
                               : reason;
            return result;
        }
    }
    Transaction transaction(connection);
    const std::optional<QList<PurchaseInvoice>> invoices = PrepareMarkedInvoices(connection, &result.error);
    if (!invoices)
        return result;

    ClieOpFileRequest file;
    file.kind = ClieOpKind::Payment;
    file.duplicate = request.duplicate;
    file.directory = request.folder;
    file.principalAccount = payingAccount;
    // The description is cut to its first 32 characters.
    file.description = request.description.left(32);
    file.processingDate = request.processingDate;
    file.production = request.production;
    for (const PurchaseInvoice &invoice : std::as_const(*invoices)) {
        ClieOpRow row;
        row.amount = invoice.amount;
        row.account = invoice.account;
        // Passes only the leading number of PB_STATUS, for example 12 for "12 A", and 0 when the
        // status does not start with digits.
        row.accountHolderStatus = statusNumber(invoice.status);
        row.name = invoice.name;
        row.place = invoice.place;
        row.reference = invoice.reference;
        row.invoiceId = invoice.id;
        file.rows.append(row);
    }
    const ClieOpFileResult written = CreateClieOpFile(connection, file, progress);
    if (!written.ok) {
        result.error = written.error;
        return result;
    }
    // Every failure after the file exists removes all written files, rolls back, and clears
    // result.files, so the caller gets neither a file nor stamped invoices.
    const auto abandon = [&](const QString &text) {
        for (const QString &path : written.filePaths)
            QFile::remove(path);
        transaction.rollback();
        result.files.clear();
        result.error = text;
        return result;
    };
    if (request.production) {
        // The stamp is the number taken from the suffix of the last file written.
        result.diskNumber = diskNumberOf(written.filePaths);
        QString error;
        if (!StampPaymentFileNumber(connection, *invoices, result.diskNumber, &error))
            return abandon(error);
        QSet<int> moved;
        for (const PurchaseInvoice &invoice : std::as_const(*invoices)) {
            // Only accounts starting with P or p move their creditor's status, once per creditor,
            // passing the duplicate flag and the status number.
            if (invoice.account.startsWith(u'P', Qt::CaseInsensitive) && invoice.creditorId != 0 &&
                !moved.contains(invoice.creditorId)) {
                moved.insert(invoice.creditorId);
                if (!call(connection, QStringLiteral("SP_UPDATE_CREDITEURENSTATUS"),
                          {BoolToDb(request.duplicate), statusNumber(invoice.status), invoice.creditorId}, &error))
                    return abandon(error);
            }
        }
    }
    // A failed commit also removes the files, so none is left whose stamps were never stored.
    if (!transaction.commit())
        return abandon(QStringLiteral("Het betalingenbestand kon niet worden vastgelegd; er is geen bestand gemaakt."));
    // The folder is remembered only after a successful commit.
    SysVars().SetString(QStringLiteral("Paden"), QStringLiteral("BetClieop"), request.folder);
    result.ok = true;
    result.transactions = written.transactions;
    result.total = written.total;
    result.files = written.filePaths;
    result.letterPath = written.letterPath;
    return result;
}

// A stored folder containing a backslash is replaced by the fallback. A relative folder such as
// "BETAAL" resolves against the application's directory, while an absolute one, the fallback
// included, stays as it is.
QString PaymentFileFolder()
{
    const QString fallback = QDir::home().filePath(QStringLiteral("Quorix/TRANSIT"));
    QString folder = SysVars().GetString(QStringLiteral("Paden"), QStringLiteral("BetClieop"), QString()).trimmed();
    if (folder.isEmpty() || folder.contains(u'\\'))
        folder = fallback;
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(folder));
}
