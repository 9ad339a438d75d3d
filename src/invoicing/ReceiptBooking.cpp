/*
 * Matches received bank payments to invoices and books them. Load reads the state the matching
 * needs: payment references per invoice, all invoices, the end-to-end identifiers derived from
 * invoice numbers, what collections already booked on the payments account, and member names. Plan
 * turns payments into rows with an outcome without writing anything, keeping running paid amounts
 * so that several payments in one file see each other. Book writes a plan in one transaction
 * through bookRow and takeBack, then clears the loaded references, invoices and collections, so
 * Load must run again before the next Plan.
 */
#include "ReceiptBooking.h"

#include "CollectionBooking.h"

#include "bookkeeping/Journal.h"
#include "members/MemberRecordRules.h"
#include "sepa/SepaText.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QSet>
#include <QSqlError>
#include <QTime>

namespace {

const QString unknownName = QStringLiteral("Naam niet gevonden .....");
const QString unknownInvoice = QStringLiteral("Nota onbekend");

// Tallies a row by outcome. plan.total holds only money that is booked (paid invoices and
// unallocated receipts). Returns carry a negative bedrag, so subtracting it makes reopenedTotal
// grow: a return of 12.50 adds 12.50. Rows that are not booked add their absolute amount.
void addToPlan(ReceiptPlan &plan, const ReceiptRow &row)
{
    switch (row.outcome) {
    case ReceiptOutcome::PaysInvoice:
        ++plan.allocated;
        plan.total += row.bedrag;
        break;
    case ReceiptOutcome::Unallocated:
        ++plan.unallocated;
        plan.unallocatedTotal += row.bedrag;
        plan.total += row.bedrag;
        break;
    case ReceiptOutcome::ConfirmsCollection:
        ++plan.confirmed;
        plan.confirmedTotal += row.bedrag;
        break;
    case ReceiptOutcome::ReopensInvoice:
        ++plan.reopened;
        plan.reopenedTotal -= row.bedrag;
        break;
    case ReceiptOutcome::NotBooked:
        ++plan.notBooked;
        plan.notBookedTotal += row.bedrag.isNegative() ? -row.bedrag : row.bedrag;
        break;
    }
    plan.rows.append(row);
}

} // namespace

QString ReceiptOutcomeText(const ReceiptRow &row)
{
    switch (row.outcome) {
    case ReceiptOutcome::PaysInvoice:
        // The "/Inc" tag marks a receipt matched to an invoice through a collection's end-to-end
        // identifier.
        return row.tag == QLatin1String("/Inc") ? QStringLiteral("op nota (incasso)") : QStringLiteral("op nota");
    case ReceiptOutcome::Unallocated:
        return QStringLiteral("niet toegewezen: ") + row.reason;
    case ReceiptOutcome::ConfirmsCollection:
        return QStringLiteral("incasso bevestigd (al geboekt)");
    case ReceiptOutcome::ReopensInvoice:
        return QStringLiteral("storno %1 (%2): nota weer open").arg(row.returnReason, row.returnReasonText);
    case ReceiptOutcome::NotBooked:
        return QStringLiteral("niet geboekt: ") + row.reason;
    }
    return QString();
}

QString UnallocatedReceiptDescription(const QString &payerAccount)
{
    const QString account = payerAccount.trimmed();
    // Gives "!" followed by the trimmed payer account, or "! Onbekend" when there is none, cut to
    // 40 characters before the "|/Ola" tag is added.
    const QString text = (QStringLiteral("!") + (account.isEmpty() ? QStringLiteral(" Onbekend") : account)).left(40);
    return TaggedDescription(text, QStringLiteral("|/Ola"));
}

qint64 ReferenceNumberOf(const QString &storedReference)
{
    QString digits;
    for (const QChar c : storedReference)
        if (c.isDigit())
            digits += c;
    // Keeps only the digits, then their last seven. For "A-00012345678" the digits are
    // "00012345678", giving 2345678. A reference without digits gives 0.
    return digits.isEmpty() ? 0 : digits.right(7).toLongLong();
}

ReceiptBooking::ReceiptBooking(Connection &connection)
    : connection(connection)
{}

bool ReceiptBooking::Load(QString *error)
{
    // Every map is cleared first, so a second Load does not mix in state from the first.
    bookkeeping = ReadBookkeepingSettings();
    references.clear();
    invoices.clear();
    names.clear();
    endToEnd.clear();
    collected.clear();
    firstReference = 0;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Ordered by KENMERK_ID, so when a number occurs twice the first invoice keeps it.
    // firstReference becomes the first non-zero number in that order.
    if (!query.exec(QStringLiteral("SELECT NOTA_RECID, BETKENMERK FROM KENMERK ORDER BY KENMERK_ID"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    while (query.next()) {
        const qint64 number = ReferenceNumberOf(query.value(1).toString());
        if (number > 0 && !references.contains(number))
            references.insert(number, query.value(0).toString().trimmed());
        if (firstReference == 0)
            firstReference = number;
    }
    const std::optional<QList<Invoice>> all = ReadAllInvoices(connection, error);
    if (!all)
        return false;
    for (const Invoice &invoice : *all) {
        invoices.insert(invoice.notaRecId, invoice);
        // Our collection files carry the invoice number as the end-to-end
        // identification, in the characters a SEPA file allows; two numbers
        // that come out the same name neither.
        const QString identifier = SepaIdentifier(invoice.notaRecId);
        if (!identifier.isEmpty())
            endToEnd.insert(identifier, endToEnd.contains(identifier) ? QString() : invoice.notaRecId);
    }
    // What the collections booked: a production collection file pays its
    // invoices on the payments account.
    QSqlQuery receipts = connection.query();
    receipts.setForwardOnly(true);
    if (!receipts.prepare(QStringLiteral("SELECT NOTA_RECID, SUM(BEDRAG) FROM NOTABET "
                                         "WHERE TRIM(COALESCE(BET_REKNR, '')) = ? GROUP BY NOTA_RECID"))) {
        *error = DatabaseErrorText(receipts.lastError());
        return false;
    }
    // The account is trimmed, as BET_REKNR is in the query, so stray spaces on either side still
    // match.
    receipts.addBindValue(bookkeeping.account(StandardAccount::Betalingen).trimmed());
    if (!receipts.exec()) {
        *error = DatabaseErrorText(receipts.lastError());
        return false;
    }
    while (receipts.next())
        collected.insert(receipts.value(0).toString().trimmed(), DbAmount(receipts.value(1)));
    if (!query.exec(QStringLiteral("SELECT RECORD_ID, NAAM, VOORLETTERS, TUSSENVOEGSEL FROM LEDEN"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    while (query.next())
        names.insert(query.value(0).toString().trimmed(),
                     MemberDisplayName(MemberNameStyle::SurnameFirst, query.value(1).toString().trimmed(),
                                       query.value(2).toString().trimmed(), query.value(3).toString().trimmed())
                         .left(40));
    return true;
}

std::optional<ReceiptBooking::Lookup> ReceiptBooking::Find(qint64 referenceNumber) const
{
    // Gives nullopt when the number is unknown or its invoice was not loaded. A member without a
    // name gets the placeholder.
    const auto reference = references.constFind(referenceNumber);
    if (reference == references.constEnd())
        return std::nullopt;
    const auto invoice = invoices.constFind(*reference);
    if (invoice == invoices.constEnd())
        return std::nullopt;
    return Lookup{*invoice, names.value(invoice->lidRecId, unknownName)};
}

ReceiptPlan ReceiptBooking::Plan(const QList<IncomingPayment> &payments) const
{
    ReceiptPlan plan;
    QSet<QString> used;         // booking a receipt removes every reference of its invoice
    QHash<QString, Money> paid; // NOTA_RECID -> paid, as the plan goes on
    // A copy, because Plan is const; confirmations use it up as the plan goes on.
    QHash<QString, Money> fromCollections = collected;
    for (const IncomingPayment &payment : payments) {
        // Payments of zero or less are left out completely: they get no row and no count.
        if (payment.amount <= Money())
            continue;
        ReceiptRow row;
        row.kenmerk =
            payment.referenceNumber > 0 ? QString::number(payment.referenceNumber).rightJustified(7) : QString();
        row.bedrag = payment.amount;
        row.bgNummer = payment.payerAccount.left(34);
        row.runNr = payment.runNumber.left(4);
        row.navraagNr = payment.enquiryNumber.left(15);
        // The full reference when there is one, otherwise the end-to-end identifier, cut to 16
        // characters.
        row.volKenmerk = (payment.fullReference.isEmpty() ? payment.endToEndId : payment.fullReference).left(16);
        row.date = payment.date;
        row.line = payment.line;
        row.naam = payment.payerName.trimmed().isEmpty() ? unknownName : payment.payerName.trimmed().left(40);
        row.notaOmschr = unknownInvoice;
        // Statement items other than credits, and credits whose end-to-end identifier names
        // exactly one invoice, are decided by identifier. All other credits are matched by payment
        // reference.
        if (payment.kind != IncomingKind::Receipt || !endToEnd.value(payment.endToEndId).isEmpty()) {
            planStatementRow(payment, row, used, paid, fromCollections);
            addToPlan(plan, row);
            continue;
        }
        const std::optional<Lookup> found = payment.referenceNumber > 0 ? Find(payment.referenceNumber) : std::nullopt;
        if (!found) {
            row.reason =
                payment.referenceNumber > 0 ? QStringLiteral("kenmerk onbekend") : QStringLiteral("geen kenmerk");
        } else if (used.contains(found->invoice.notaRecId)) {
            row.reason = QStringLiteral("kenmerk al eerder gebruikt");
        } else if (!found->invoice.notaBedr.isZero() &&
                   (payment.amount >
                        found->invoice.notaBedr - paid.value(found->invoice.notaRecId, found->invoice.betaald) ||
                    found->invoice.notaBedr.isNegative())) {
            row.naam = found->memberName;
            row.reason =
                QStringLiteral("meer dan openstaand (%1)")
                    .arg((found->invoice.notaBedr - paid.value(found->invoice.notaRecId, found->invoice.betaald))
                             .toDisplayString());
        } else {
            row.outcome = ReceiptOutcome::PaysInvoice;
            row.naam = found->memberName;
            row.notaOmschr = found->invoice.notaOmschr.left(13);
            row.notaRecId = found->invoice.notaRecId;
            row.reason.clear();
            used.insert(row.notaRecId);
            // The running paid amount grows, so a later row for the same invoice sees less open.
            paid.insert(row.notaRecId, paid.value(row.notaRecId, found->invoice.betaald) + payment.amount);
        }
        addToPlan(plan, row);
    }
    return plan;
}

void ReceiptBooking::planStatementRow(const IncomingPayment &payment, ReceiptRow &row, QSet<QString> &used,
                                      QHash<QString, Money> &paid, QHash<QString, Money> &fromCollections) const
{
    const QString id = endToEnd.value(payment.endToEndId);
    const auto found = id.isEmpty() ? invoices.constEnd() : invoices.constFind(id);
    const Invoice *invoice = found == invoices.constEnd() ? nullptr : &found.value();
    if (invoice) {
        row.naam = names.value(invoice->lidRecId, unknownName);
        row.notaOmschr = invoice->notaOmschr.left(13);
    }
    // Uses the running paid amount, so a return can follow the receipt of the same collection
    // within one statement.
    const Money paidNow = invoice ? paid.value(id, invoice->betaald) : Money();
    switch (payment.kind) {
    case IncomingKind::Receipt: {
        // Plan sends only a credit that names one of our invoices here.
        if (!invoice) {
            row.outcome = ReceiptOutcome::Unallocated;
            row.reason = QStringLiteral("geen kenmerk");
            return;
        }
        const Money open = invoice->notaBedr - paidNow;
        // A credit pays the invoice when the invoice is not negative and either it is zero with
        // nothing yet paid, or the credit fits within what is open.
        if (!invoice->notaBedr.isNegative() &&
            (invoice->notaBedr.isZero() ? paidNow.isZero() : payment.amount <= open)) {
            row.outcome = ReceiptOutcome::PaysInvoice;
            row.notaRecId = id;
            row.tag = QStringLiteral("/Inc");
            // A collection leaves the payment references, as the collection
            // run does: a return opens the invoice again.
            row.removeReferences = false;
            paid.insert(id, paidNow + payment.amount);
            used.insert(id);
        } else if (fromCollections.value(id) >= payment.amount) {
            row.outcome = ReceiptOutcome::ConfirmsCollection;
            row.notaRecId = id;
            fromCollections.insert(id, fromCollections.value(id) - payment.amount);
        } else {
            row.outcome = ReceiptOutcome::Unallocated;
            row.reason = open.isZero() || open.isNegative()
                             ? QStringLiteral("nota %1 is al betaald").arg(id)
                             : QStringLiteral("meer dan openstaand (%1)").arg(open.toDisplayString());
        }
        return;
    }
    case IncomingKind::ReturnedDirectDebit:
        // Returns are kept as negative amounts in the row; they stay not booked unless the invoice
        // has at least that much paid.
        row.bedrag = -payment.amount;
        row.returnReason = payment.returnReason;
        row.returnReasonText = payment.returnReasonText;
        row.outcome = ReceiptOutcome::NotBooked;
        if (!invoice) {
            row.reason = QStringLiteral("storno %1 (%2) van een onbekende incasso")
                             .arg(payment.returnReason, payment.returnReasonText);
        } else if (paidNow < payment.amount) {
            row.reason = QStringLiteral("storno %1 (%2), maar nota %3 is niet betaald")
                             .arg(payment.returnReason, payment.returnReasonText, id);
        } else {
            row.outcome = ReceiptOutcome::ReopensInvoice;
            row.notaRecId = id;
            row.reason.clear();
            // Paid and collected amounts fall by the returned amount, the collected one never
            // below zero. The invoice leaves used, so a later credit in the same plan may pay it
            // again.
            paid.insert(id, paidNow - payment.amount);
            const Money left = fromCollections.value(id) - payment.amount;
            fromCollections.insert(id, left.isNegative() ? Money() : left);
            used.remove(id);
        }
        return;
    // Other debits are listed for the report but never booked.
    case IncomingKind::OtherDebit:
        row.bedrag = -payment.amount;
        row.outcome = ReceiptOutcome::NotBooked;
        row.reason = QStringLiteral("afschrijving");
        return;
    }
}

bool ReceiptBooking::bookRow(InvoicePosting &posting, QSqlQuery &deleteReferences, const ReceiptRow &row,
                             const ReceiptBookingOptions &options, QHash<QString, Invoice> &work, QString *error)
{
    // Rows without a valid date are booked on today's date.
    const QDate date = row.date.isValid() ? row.date : Today();
    // Confirmations and rows that are not booked write nothing.
    if (row.outcome == ReceiptOutcome::ConfirmsCollection || row.outcome == ReceiptOutcome::NotBooked)
        return true;
    if (row.outcome == ReceiptOutcome::PaysInvoice || row.outcome == ReceiptOutcome::ReopensInvoice) {
        // The invoice as the rows before left it: a return may follow the
        // receipt of the same collection.
        auto invoice = work.find(row.notaRecId);
        if (invoice == work.end())
            invoice = work.insert(row.notaRecId, invoices.value(row.notaRecId));
        if (row.outcome == ReceiptOutcome::ReopensInvoice)
            return takeBack(posting, *invoice, row, options, error);
        Receipt receipt;
        receipt.account = options.paymentAccount;
        receipt.documentNumber = options.documentNumber;
        receipt.date = date;
        receipt.amount = row.bedrag;
        receipt.tag = row.tag;
        if (!posting.BetaalNota(*invoice, receipt, row.naam)) {
            *error = posting.errorText();
            return false;
        }
        // Collection receipts keep their references, set so by planStatementRow.
        if (!row.removeReferences)
            return true;
        deleteReferences.bindValue(0, row.notaRecId);
        if (!ExecWithLockTimeout(deleteReferences)) {
            *error = DatabaseErrorText(deleteReferences.lastError());
            return false;
        }
        return true;
    }
    // An unallocated receipt becomes a credit on the debtors account against the payments account,
    // booked on both sides and described by the payer's account.
    JournalEntry entry;
    entry.account = bookkeeping.account(StandardAccount::Debiteuren);
    entry.counterAccount = options.paymentAccount;
    entry.documentNumber = options.documentNumber;
    entry.description = UnallocatedReceiptDescription(row.bgNummer);
    entry.invoiceDescription = unknownInvoice;
    entry.side = Side::Credit;
    entry.date = date;
    entry.amount = row.bedrag;
    entry.bothSides = true;
    if (!posting.journal().BoekMutatie(entry)) {
        *error = posting.journal().errorText();
        return false;
    }
    return true;
}

bool ReceiptBooking::takeBack(InvoicePosting &posting, Invoice &invoice, const ReceiptRow &row,
                              const ReceiptBookingOptions &options, QString *error)
{
    // The returned amount as a positive figure, since a return row holds a negative bedrag.
    const Money amount = -row.bedrag;
    if (invoice.betaald == amount) {
        // All that was paid came back: every receipt is reversed from the
        // account it arrived on.
        if (posting.StorneerBetaling(invoice, row.naam))
            return true;
        *error = posting.errorText();
        return false;
    }
    // Part of what was paid: the returned amount is taken back from the
    // account the collection arrived on (the payments account when its file
    // booked it, else where this statement's receipt went).
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Sums what the invoice received per trimmed account, to find an account that can take the
    // return back.
    query.prepare(QStringLiteral("SELECT TRIM(COALESCE(BET_REKNR, '')), SUM(BEDRAG) FROM NOTABET "
                                 "WHERE NOTA_RECID = ? GROUP BY 1"));
    query.addBindValue(invoice.notaRecId);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    QHash<QString, Money> perAccount;
    while (query.next())
        perAccount.insert(query.value(0).toString(), DbAmount(query.value(1)));
    QString account = options.paymentAccount.trimmed();
    // The payments account is chosen when its receipts cover the return, then the given account.
    // When neither covers it, the given account is used anyway. A return of 10.00 on an invoice
    // with 10.00 on the payments account goes there.
    for (const QString &candidate :
         {bookkeeping.account(StandardAccount::Betalingen).trimmed(), options.paymentAccount.trimmed()})
        if (perAccount.value(candidate) >= amount) {
            account = candidate;
            break;
        }
    Receipt receipt;
    receipt.account = account;
    receipt.documentNumber = options.documentNumber;
    receipt.date = row.date.isValid() ? row.date : Today();
    // The return is booked as a negative receipt tagged "/Str".
    receipt.amount = -amount;
    receipt.tag = QStringLiteral("/Str");
    if (posting.BetaalNota(invoice, receipt, row.naam))
        return true;
    *error = posting.errorText();
    return false;
}

bool ReceiptBooking::rememberFile(const BookedFileRecord &file, const ReceiptPlan &plan, QString *error)
{
    // When the record's count is negative, the plan's row count and total are stored instead. A
    // missing file date is passed as a typed null date.
    const ProcedureResult added =
        CallProcedure(connection, QStringLiteral("SP_BETAALBESTAND_ADD"),
                      {file.contentHash, file.format, file.fileNumber,
                       file.fileDate.isValid() ? QVariant(file.fileDate) : QVariant(QMetaType::fromType<QDate>()),
                       file.fileName.right(255), file.count >= 0 ? file.count : int(plan.rows.size()),
                       (file.count >= 0 ? file.total : plan.total).toString()});
    if (!added.ok) {
        *error = added.isDuplicateKey() ? QStringLiteral("Dit bestand is al eerder geboekt; het wordt niet nog eens "
                                                         "geboekt.")
                                        : added.errorText();
        return false;
    }
    // The disk number is recorded only when asked for, stamped with the current time in hours and
    // minutes.
    if (!file.addDiskNumber)
        return true;
    const ProcedureResult disk =
        CallProcedure(connection, QStringLiteral("SP_DISKNRS_ADD"),
                      {file.diskDate, QTime::currentTime().toString(QStringLiteral("hh:mm")), file.fileNumber});
    if (!disk.ok) {
        *error = disk.errorText();
        return false;
    }
    return true;
}

bool ReceiptBooking::Book(const ReceiptPlan &plan, const ReceiptBookingOptions &options,
                          const std::optional<BookedFileRecord> &file, Progress *progress, QString *error)
{
    // Wraps the optional record into a list of zero or one records.
    return Book(plan, options, file ? QList<BookedFileRecord>{*file} : QList<BookedFileRecord>(), progress, error);
}

bool ReceiptBooking::Book(const ReceiptPlan &plan, const ReceiptBookingOptions &options,
                          const QList<BookedFileRecord> &files, Progress *progress, QString *error)
{
    // With bookkeeping on, a payments account is required, and so is a debtors account whenever
    // rows are unallocated or reopen invoices. Both are checked before the transaction starts.
    if (bookkeeping.bookkeepingOn && options.paymentAccount.trimmed().isEmpty()) {
        *error = StoredMessageText(QStringLiteral("NoBetReknr"));
        return false;
    }
    if (bookkeeping.bookkeepingOn && plan.unallocated + plan.reopened > 0 &&
        bookkeeping.account(StandardAccount::Debiteuren).isEmpty()) {
        *error = QStringLiteral("De debiteurenrekening is niet ingesteld (Standaard rekeningnummers).");
        return false;
    }
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        *error = QStringLiteral("De database kon geen transactie beginnen.");
        return false;
    }
    // Every failure after this point rolls back the whole transaction and prefixes the reason with
    // "nothing was booked".
    const auto failed = [&](const QString &text) {
        transaction.rollback();
        *error = QStringLiteral("Er is niets geboekt: %1").arg(text);
        return false;
    };
    QString problem;
    // The file first: a second workstation booking the same file waits here
    // and then fails on the unique hash.
    for (const BookedFileRecord &file : files)
        if (!rememberFile(file, plan, &problem))
            return failed(problem);
    InvoicePosting posting(connection, bookkeeping);
    // Totals are held back while the rows are booked and are written once by flushTotals before
    // the commit.
    posting.journal().setDeferTotals(true);
    QSqlQuery deleteReferences = connection.query();
    // Prepared once and rebound for each row that removes references.
    if (!deleteReferences.prepare(QStringLiteral("EXECUTE PROCEDURE SP_KENMERK_DEL2(?)")))
        return failed(DatabaseErrorText(deleteReferences.lastError()));
    QHash<QString, Invoice> work; // the invoices the rows changed, as they now are
    if (progress)
        progress->Start(QStringLiteral("Verwerken betalingen"), true, int(plan.rows.size()), false);
    for (const ReceiptRow &row : plan.rows) {
        if (progress) {
            progress->Step();
            // Cancelling through the progress rolls everything back, including rows already
            // written.
            if (progress->Cancelled())
                return failed(QStringLiteral("de verwerking is afgebroken."));
        }
        if (!bookRow(posting, deleteReferences, row, options, work, &problem)) {
            const QString where = row.line > 0 ? QStringLiteral("regel %1, ").arg(row.line) : QString();
            // Names the failing row by invoice when it has no reference, otherwise by reference;
            // the line number is added when there is one.
            const QString what = row.kenmerk.trimmed().isEmpty() && !row.notaRecId.isEmpty()
                                     ? QStringLiteral("nota ") + row.notaRecId
                                     : QStringLiteral("kenmerk ") + row.kenmerk.trimmed();
            return failed(QStringLiteral("%1%2: %3").arg(where, what, problem));
        }
    }
    if (!posting.journal().flushTotals())
        return failed(posting.journal().errorText());
    if (progress)
        progress->Finish();
    if (!transaction.commit()) {
        *error = QStringLiteral("Er is niets geboekt: de boekingen konden niet worden vastgelegd.");
        return false;
    }
    // What was read is no longer true: the references of the paid invoices
    // are gone and their paid amounts grew.
    references.clear();
    invoices.clear();
    endToEnd.clear();
    collected.clear();
    firstReference = 0;
    return true;
}
