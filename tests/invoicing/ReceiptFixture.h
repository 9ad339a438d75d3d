/*
 * Sets up a small posted bookkeeping for payment tests and builds VERWINFO payment content to run
 * against it. Club adds three members, posts one invoice for each in its own transaction and
 * attaches the payment references. Tests pass file bytes to run, which wraps
 * PaymentFileImport::RunOnContent with fixed booking options, then read back each invoice's paid
 * amount or a row count. verwInfo makes those bytes: a header and batch record, an amount and
 * reference record per payment, and a trailer holding the payment count and total.
 */
#pragma once

#include "InvoicingFixture.h"
#include "PaymentFixtures.h"

#include "invoicing/PaymentFileImport.h"

#include <functional>

namespace ReceiptFixture {

// Written into both the batch record of verwInfo and the import options of run, so file and club
// match unless a test passes another account.
inline const QString clubAccount = QStringLiteral("0123456789");

// A club with three posted invoices: 1000001 pays A (50,00), 1000002 pays
// B (25,00), 1000003 and 1000004 both pay C (30,00).
class Club
{
public:
    Club()
    {
        for (int id : {1, 2, 3})
            addMember(db.connection(), TestMember(id, QStringLiteral("Lid%1").arg(id), QStringLiteral("J")));
        a = invoice(1, "50.00");
        b = invoice(2, "25.00");
        c = invoice(3, "30.00");
        reference(a, "1000001");
        reference(b, "1000002");
        reference(c, "1000003");
        reference(c, "1000004");
    }

    // RunOnContent gets the bytes directly; the fixed file name, document number BANK1 and payment
    // account only fill the options it reads.
    PaymentFileImportResult run(const QByteArray &content, PaymentFileAction action = PaymentFileAction::Process,
                                std::function<bool(const QString &)> confirm = {},
                                const QString &paymentAccount = QStringLiteral("110"),
                                const QString &club = clubAccount)
    {
        PaymentFileImportOptions options;
        options.action = action;
        options.fileName = QStringLiteral("/tmp/VERWINFO");
        options.clubAccount = club;
        options.booking.paymentAccount = paymentAccount;
        options.booking.documentNumber = QStringLiteral("BANK1");
        options.confirmUnexpectedFile = std::move(confirm);
        PaymentFileImport import(db.connection());
        return import.RunOnContent(content, options);
    }

    // Reads BETAALD straight from NOTA, so a test sees what was stored rather than what the import
    // reported.
    Money paid(const Invoice &invoice)
    {
        return DbAmount(QueryValue(db.connection(), QStringLiteral("SELECT BETAALD FROM NOTA WHERE NOTA_RECID = ?"),
                                   {invoice.notaRecId}));
    }
    // Takes a query that returns one value, such as a COUNT(*), and converts it to int.
    int count(const QString &sql) { return QueryValue(db.connection(), sql).toInt(); }
    int references() { return count(QStringLiteral("SELECT COUNT(*) FROM KENMERK")); }
    int journalLines() { return count(QStringLiteral("SELECT COUNT(*) FROM DEBIMUT")); }

    BookkeepingDatabase db;
    Invoice a, b, c;

private:
    // Creation, booking and the flush of journal totals share one transaction that is committed
    // only if every step succeeds. Otherwise the posting error is logged and a default Invoice
    // comes back. The member number is also the seconds of the creation time, so the three
    // invoices are stamped 10:00:01, 10:00:02 and 10:00:03.
    Invoice invoice(int member, const char *amount)
    {
        Transaction transaction(db.connection());
        InvoicePosting posting(db.connection(), ReadBookkeepingSettings());
        NewInvoice request;
        request.shortDescription = QStringLiteral("Contributie");
        request.date = QDate(2027, 1, 2);
        request.baseAccount = QStringLiteral("800");
        request.baseAmount = Amount(amount);
        request.memberRecordId = QString::number(member);
        std::optional<Invoice> made = posting.MaakNota(request, QDateTime(QDate(2027, 1, 2), QTime(10, 0, member)));
        if (!made || !posting.BoekNota(*made, QStringLiteral("Lid"), true) || !posting.journal().flushTotals() ||
            !transaction.commit()) {
            qWarning("%s", qPrintable(posting.errorText()));
            return Invoice();
        }
        return *made;
    }
    // Adds one reference through SP_KENMERK_ADD; the constructor calls it twice for C, so two
    // references lead to the same invoice.
    void reference(const Invoice &invoice, const char *number)
    {
        RunStatement(db.connection(), QStringLiteral("EXECUTE PROCEDURE SP_KENMERK_ADD(?, ?)"),
                     {invoice.notaRecId, QString::fromLatin1(number)});
    }
};

inline QByteArray verwInfo(int fileNumber, const QList<QPair<qint64, qint64>> &payments, qint64 totalAdjust = 0,
                           const QByteArray &account = "0123456789", bool test = false)
{
    using namespace VerwInfo;
    QList<QByteArray> records{Header(fileNumber), Batch(account, test)};
    qint64 total = 0;
    // Reference 9999999 is written with an empty payer account; every other payment gets the same
    // fixed one.
    for (const auto &[reference, cents] : payments) {
        records << Amount(cents, reference == 9999999 ? QByteArray() : QByteArray("0987654321"))
                << Reference(reference);
        total += cents;
    }
    // totalAdjust changes only the trailer total, not the amount records. For example, payments of
    // 5000 and 2500 cents with an adjust of 1 give a trailer total of 7501, which no longer
    // matches their sum.
    records << Trailer(int(payments.size()), total + totalAdjust);
    return JoinRecords(records);
}

} // namespace ReceiptFixture

using ReceiptFixture::Club;
using ReceiptFixture::clubAccount;
using ReceiptFixture::verwInfo;
