/*
 * Test fixture that runs the system, member and bookkeeping data modules against a club database
 * with bookkeeping enabled. Its helpers wrap invoice work in a transaction, which commits only
 * when every step succeeds. MakePostedInvoice, PayInvoice and InvoiceCount build on InTransaction
 * to create, pay and count NOTA rows.
 */
#pragma once

#include "InvoicingFixture.h"

#include "bookkeeping/DmBoekhouding.h"
#include "core/DmSysteem.h"
#include "members/DmLeden.h"

#include <functional>

// The system, member and bookkeeping data modules on a club database with
// its chart of accounts (bookkeeping on).
struct ProcessingFixture
{
    // The test database is closed first, and its parameters are then used to open systeem.dbleden.
    // A failure aborts through qFatal. The bookkeeping module is created only after that
    // connection is open.
    ProcessingFixture()
    {
        db.close();
        QString error;
        if (!systeem.dbleden.open(db.params(), &error))
            qFatal("%s", qPrintable(error));
        boekhouding = std::make_unique<TdmBoekhouding>();
    }
    Connection &connection() { return systeem.dbleden; }
    bool run(const QString &sql, const QVariantList &values = {}) { return RunStatement(connection(), sql, values); }

    BookkeepingDatabase db;
    TdmSysteem systeem;
    ScriptedPrompter prompter;
    TdmLeden leden;
    std::unique_ptr<TdmBoekhouding> boekhouding;
};

// Runs work in one transaction as the data module does; false when it failed.
inline bool InTransaction(Connection &connection, const std::function<bool(InvoicePosting &)> &work)
{
    Transaction transaction(connection);
    InvoicePosting posting(connection, ReadBookkeepingSettings());
    // Short-circuit evaluation keeps the steps in order. Totals are flushed only when the work
    // succeeded, and commit runs only after a successful flush. Any false result leads to the
    // warning and the rollback.
    const bool ok = work(posting) && posting.journal().flushTotals() && transaction.commit();
    if (!ok) {
        qWarning("%s", qPrintable(posting.errorText()));
        transaction.rollback();
    }
    return ok;
}

// A posted invoice of amount for the member; its NOTA_RECID.
inline QString MakePostedInvoice(Connection &connection, int member, const char *amount, const QString &description,
                                 int second = 0)
{
    // Stays empty when MaakNota returns no invoice.
    QString id;
    InTransaction(connection, [&](InvoicePosting &posting) {
        NewInvoice request;
        request.shortDescription = description;
        request.longDescription = description + QStringLiteral(" 2027");
        request.date = QDate(2027, 1, 15);
        request.baseAccount = QStringLiteral("830");
        request.baseAmount = Amount(amount);
        request.memberRecordId = QString::number(member);
        // The creation time is fixed at 10:00 on 15 January 2027, and only the seconds vary
        // through second. This lets several invoices in one test get distinct timestamps.
        std::optional<Invoice> made = posting.MaakNota(request, QDateTime(QDate(2027, 1, 15), QTime(10, 0, second)));
        if (!made)
            return false;
        id = made->notaRecId;
        // The invoice is posted with "Lid" and true.
        return posting.BoekNota(*made, QStringLiteral("Lid"), true);
    });
    return id;
}

inline bool PayInvoice(Connection &connection, const QString &id, const char *amount)
{
    return InTransaction(connection, [&](InvoicePosting &posting) {
        QString error;
        // A missing invoice makes the lambda return false, so the transaction is rolled back.
        std::optional<Invoice> invoice = ReadInvoice(connection, id, &error);
        return invoice && posting.BetaalNota(*invoice,
                                             {QStringLiteral("110"), QStringLiteral("BK1"), QDate(2027, 2, 1),
                                              Amount(amount), QStringLiteral("/Bet")},
                                             QStringLiteral("Lid"));
    });
}

// The where text is added after a WHERE keyword. An empty string counts every NOTA row.
inline int InvoiceCount(Connection &connection, const QString &where = QString())
{
    return QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM NOTA") +
                                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toInt();
}
