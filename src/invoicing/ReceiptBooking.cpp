#include "ReceiptBooking.h"

#include "bookkeeping/Journal.h"
#include "members/MemberRecordRules.h"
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

} // namespace

QString UnallocatedReceiptDescription(const QString &payerAccount)
{
    const QString account = payerAccount.trimmed();
    const QString text = (QStringLiteral("!") + (account.isEmpty() ? QStringLiteral(" Onbekend") : account)).left(40);
    return TaggedDescription(text, QStringLiteral("|/Ola"));
}

qint64 ReferenceNumberOf(const QString &storedReference)
{
    QString digits;
    for (const QChar c : storedReference)
        if (c.isDigit())
            digits += c;
    return digits.isEmpty() ? 0 : digits.right(7).toLongLong();
}

ReceiptBooking::ReceiptBooking(Connection &connection)
    : connection(connection)
{}

bool ReceiptBooking::Load(QString *error)
{
    bookkeeping = ReadBookkeepingSettings();
    references.clear();
    invoices.clear();
    names.clear();
    firstReference = 0;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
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
    for (const Invoice &invoice : *all)
        invoices.insert(invoice.notaRecId, invoice);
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
    QSet<QString> used; // booking a receipt removes every reference of its invoice
    for (const IncomingPayment &payment : payments) {
        if (payment.amount <= Money())
            continue;
        ReceiptRow row;
        row.kenmerk =
            payment.referenceNumber > 0 ? QString::number(payment.referenceNumber).rightJustified(7) : QString();
        row.bedrag = payment.amount;
        row.bgNummer = payment.payerAccount.left(10);
        row.runNr = payment.runNumber.left(4);
        row.navraagNr = payment.enquiryNumber.left(15);
        row.volKenmerk = payment.fullReference.left(16);
        row.date = payment.date;
        row.line = payment.line;
        row.naam = unknownName;
        row.notaOmschr = unknownInvoice;
        const std::optional<Lookup> found = payment.referenceNumber > 0 ? Find(payment.referenceNumber) : std::nullopt;
        if (!found) {
            row.reason =
                payment.referenceNumber > 0 ? QStringLiteral("kenmerk onbekend") : QStringLiteral("geen kenmerk");
        } else if (used.contains(found->invoice.notaRecId)) {
            row.reason = QStringLiteral("kenmerk al eerder gebruikt");
        } else if (!found->invoice.notaBedr.isZero() &&
                   (payment.amount > found->invoice.openstaand() || found->invoice.notaBedr.isNegative())) {
            row.naam = found->memberName;
            row.reason = QStringLiteral("meer dan openstaand (%1)").arg(found->invoice.openstaand().toDisplayString());
        } else {
            row.outcome = ReceiptOutcome::PaysInvoice;
            row.naam = found->memberName;
            row.notaOmschr = found->invoice.notaOmschr.left(13);
            row.notaRecId = found->invoice.notaRecId;
            row.reason.clear();
            used.insert(row.notaRecId);
        }
        plan.total += row.bedrag;
        if (row.outcome == ReceiptOutcome::PaysInvoice) {
            ++plan.allocated;
        } else {
            ++plan.unallocated;
            plan.unallocatedTotal += row.bedrag;
        }
        plan.rows.append(row);
    }
    return plan;
}

bool ReceiptBooking::bookRow(InvoicePosting &posting, QSqlQuery &deleteReferences, const ReceiptRow &row,
                             const ReceiptBookingOptions &options, QString *error)
{
    const QDate date = row.date.isValid() ? row.date : Today();
    if (row.outcome == ReceiptOutcome::PaysInvoice) {
        Invoice invoice = invoices.value(row.notaRecId);
        Receipt receipt;
        receipt.account = options.paymentAccount;
        receipt.documentNumber = options.documentNumber;
        receipt.date = date;
        receipt.amount = row.bedrag;
        receipt.tag = QStringLiteral("/Ola");
        if (!posting.BetaalNota(invoice, receipt, row.naam)) {
            *error = posting.errorText();
            return false;
        }
        deleteReferences.bindValue(0, row.notaRecId);
        if (!ExecWithLockTimeout(deleteReferences)) {
            *error = DatabaseErrorText(deleteReferences.lastError());
            return false;
        }
        return true;
    }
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

bool ReceiptBooking::rememberFile(const BookedFileRecord &file, const ReceiptPlan &plan, QString *error)
{
    const ProcedureResult added =
        CallProcedure(connection, QStringLiteral("SP_BETAALBESTAND_ADD"),
                      {file.contentHash, file.format, file.fileNumber,
                       file.fileDate.isValid() ? QVariant(file.fileDate) : QVariant(QMetaType::fromType<QDate>()),
                       file.fileName.right(255), int(plan.rows.size()), plan.total.toString()});
    if (!added.ok) {
        *error = added.isDuplicateKey() ? QStringLiteral("Dit bestand is al eerder geboekt; het wordt niet nog eens "
                                                         "geboekt.")
                                        : added.errorText();
        return false;
    }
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
    if (bookkeeping.bookkeepingOn && options.paymentAccount.trimmed().isEmpty()) {
        *error = StoredMessageText(QStringLiteral("NoBetReknr"));
        return false;
    }
    if (bookkeeping.bookkeepingOn && plan.unallocated > 0 &&
        bookkeeping.account(StandardAccount::Debiteuren).isEmpty()) {
        *error = QStringLiteral("De debiteurenrekening is niet ingesteld (Standaard rekeningnummers).");
        return false;
    }
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        *error = QStringLiteral("De database kon geen transactie beginnen.");
        return false;
    }
    const auto failed = [&](const QString &text) {
        transaction.rollback();
        *error = QStringLiteral("Er is niets geboekt: %1").arg(text);
        return false;
    };
    QString problem;
    // The file first: a second workstation booking the same file waits here
    // and then fails on the unique hash.
    if (file && !rememberFile(*file, plan, &problem))
        return failed(problem);
    InvoicePosting posting(connection, bookkeeping);
    posting.journal().setDeferTotals(true);
    QSqlQuery deleteReferences = connection.query();
    if (!deleteReferences.prepare(QStringLiteral("EXECUTE PROCEDURE SP_KENMERK_DEL2(?)")))
        return failed(DatabaseErrorText(deleteReferences.lastError()));
    if (progress)
        progress->Start(QStringLiteral("Verwerken betalingen"), true, int(plan.rows.size()), false);
    for (const ReceiptRow &row : plan.rows) {
        if (progress) {
            progress->Step();
            if (progress->Cancelled())
                return failed(QStringLiteral("de verwerking is afgebroken."));
        }
        if (!bookRow(posting, deleteReferences, row, options, &problem)) {
            const QString where = row.line > 0 ? QStringLiteral("regel %1, ").arg(row.line) : QString();
            return failed(QStringLiteral("%1kenmerk %2: %3").arg(where, row.kenmerk.trimmed(), problem));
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
    firstReference = 0;
    return true;
}
