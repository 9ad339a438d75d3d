/*
 * Helpers for the invoice list: which columns stay hidden under the current bookkeeping and VAT
 * settings, the filter that shows one invoice's lines, and the collective deletion of a member's
 * invoices. Deletion first collects the member's invoice ids, then reads, checks and deletes each
 * invoice through one InvoicePosting inside one transaction, and flushes the journal totals before
 * the commit.
 */
#include "InvoiceList.h"

#include "bookkeeping/Invoices.h"
#include "members/MemberRecordRules.h"
#include "shared/Connection.h"

#include <QSqlError>
#include <QSqlQuery>

// Example: bookkeeping on and VAT off hides REKNR3, REKNR4, BTW_CODE1, BTW_CODE2, SUB3 and SUB4;
// both off hides all ten columns named here.
QStringList HiddenInvoiceColumns(bool bookkeepingOn, bool vatOn)
{
    QStringList hidden;
    if (!bookkeepingOn)
        hidden << QStringLiteral("REKNR1") << QStringLiteral("REKNR2") << QStringLiteral("BET_REKNR")
               << QStringLiteral("GEBOEKT");
    if (!bookkeepingOn || !vatOn)
        hidden << QStringLiteral("REKNR3") << QStringLiteral("REKNR4");
    if (!vatOn)
        hidden << QStringLiteral("BTW_CODE1") << QStringLiteral("BTW_CODE2") << QStringLiteral("SUB3")
               << QStringLiteral("SUB4");
    return hidden;
}

QString InvoiceLinesFilter(const QString &notaRecId)
{
    // The id is trimmed and passed through QuoteSql before it goes into the filter text.
    const QString id = notaRecId.trimmed().isEmpty() ? QStringLiteral("xxxxxxxxxxxxxx") : notaRecId.trimmed();
    return QStringLiteral("NOTA_RECID = '%1'").arg(QuoteSql(id));
}

CollectiveDeleteResult DeleteInvoicesOfMember(Connection &connection, const BookkeepingSettings &settings,
                                              const QString &memberRecordId, CollectiveDeleteChoice choice,
                                              const QString &memberName)
{
    CollectiveDeleteResult result;
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        result.error = QStringLiteral("De database kon geen transactie beginnen.");
        return result;
    }
    // All ids are collected and the query is closed before anything is deleted, so no deletion
    // runs while this result set is still being read. The order is by invoice date, then by id.
    QStringList ids;
    {
        QSqlQuery query = connection.query();
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT NOTA_RECID FROM NOTA WHERE LID_RECID = ? ORDER BY NOTADATUM, NOTA_RECID"));
        query.addBindValue(memberRecordId.trimmed());
        if (!query.exec()) {
            result.error = DatabaseErrorText(query.lastError());
            return result;
        }
        while (query.next())
            ids << query.value(0).toString();
    }
    InvoicePosting posting(connection, settings);
    for (const QString &id : std::as_const(ids)) {
        QString error;
        std::optional<Invoice> invoice = ReadInvoice(connection, id, &error);
        if (!invoice) {
            result.error = error;
            transaction.rollback();
            return result;
        }
        // With PaidInvoices, an invoice with any open amount is skipped silently and is not listed
        // as refused.
        if (choice == CollectiveDeleteChoice::PaidInvoices && !invoice->openstaand().isZero())
            continue;
        // A refused invoice is kept and named by its description with its open amount in
        // parentheses, and the loop goes on.
        if (!MagNotaVerwijderen(*invoice, settings.bookkeepingOn)) {
            result.refused << invoice->notaOmschr.trimmed() + QStringLiteral(" (") +
                                  invoice->openstaand().toDisplayString() + u')';
            continue;
        }
        // A failed delete rolls back every deletion made so far in this call.
        if (!posting.VerwijderNota(*invoice, memberName)) {
            result.error = posting.errorText().isEmpty() ? QStringLiteral("De nota kon niet worden verwijderd.")
                                                         : posting.errorText();
            transaction.rollback();
            return result;
        }
        ++result.deleted;
    }
    // Journal totals are written once, after the loop and before the commit; if either step fails,
    // deleted is reset to 0.
    if (!posting.journal().flushTotals() || !transaction.commit()) {
        result.error = posting.journal().errorText().isEmpty()
                           ? QStringLiteral("De wijzigingen konden niet worden vastgelegd.")
                           : posting.journal().errorText();
        result.deleted = 0;
        return result;
    }
    result.ok = true;
    return result;
}
