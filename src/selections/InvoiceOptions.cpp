/*
 * Counts and deletes the invoices of selected members. selectInvoices walks the member selection
 * into a set of record ids and opens V_NOTA with the invoice selection as its filter. It keeps
 * only the rows of selected members, sorted by member and then by invoice id, and can gather
 * member names as well. CountInvoices sums the amounts and the open balances. DeleteInvoices first
 * checks every invoice with the single-delete rule and lets the caller decide about refusals, then
 * deletes the rest in one transaction. A cancel or any failure sets the count to zero and returns
 * before commit.
 */
#include "InvoiceOptions.h"

#include "SelectionWalk.h"

#include "bookkeeping/Invoices.h"
#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "shared/Connection.h"
#include "shared/Messages.h"
#include "shared/Progress.h"

#include <QHash>
#include <QSet>
#include <QSqlError>

namespace {

// One invoice of the run, in the order of its member's RECORD_ID.
struct SelectedInvoice
{
    QString notaRecId;
    qint64 memberId = 0;
    Money amount;
    Money open;
};

// A Money variant is used as it is. Anything else is parsed from its text, and unparseable text
// gives a default Money.
Money moneyOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Money>())
        return value.value<Money>();
    return Money::parse(value.toString()).value_or(Money());
}

// The selected members' invoices that pass the invoice selection; nothing,
// with the reason, when a selection cannot be used. Names gives each
// member's name.
std::optional<QList<SelectedInvoice>> selectInvoices(TdmLeden &data, const SelectionResult &members,
                                                     const SelectionResult &invoices, QHash<qint64, QString> *names,
                                                     QString *error)
{
    SelectionWalk walk(data);
    if (!walk.open(members, error))
        return std::nullopt;
    // A set, so each invoice row's member is looked up without scanning the walk's list.
    QSet<qint64> selected(walk.ids().cbegin(), walk.ids().cend());
    ClientDataset nota(QStringLiteral("NotaOpties"));
    nota.setQuery(QStringLiteral("select * from V_NOTA"));
    nota.setKeyField(QStringLiteral("NOTA_RECID"));
    if (!invoices.condition.trimmed().isEmpty()) {
        // The reason setFilter writes into error is replaced by a message that names the invoice
        // selection.
        if (!nota.setFilter(invoices.condition, error)) {
            *error = QStringLiteral("De notaselectie %1 kan niet worden gebruikt.").arg(invoices.description);
            return std::nullopt;
        }
        nota.setFiltered(true);
    }
    if (!nota.open()) {
        *error = QStringLiteral("De notaselectie %1 kan niet worden gebruikt.\n").arg(invoices.description) +
                 nota.lastError();
        return std::nullopt;
    }
    QList<SelectedInvoice> rows;
    const int id = nota.fieldIndex(QStringLiteral("NOTA_RECID"));
    const int member = nota.fieldIndex(QStringLiteral("LID_RECID"));
    const int amount = nota.fieldIndex(QStringLiteral("NOTABEDR"));
    const int open = nota.fieldIndex(QStringLiteral("OPENSTAAND"));
    for (int position = 0; position < nota.recordCount(); ++position) {
        // The member id is read through its text, trimmed; text that is not a number gives 0,
        // which matches no selected member.
        const qint64 memberId = nota.valueAt(position, member).toString().trimmed().toLongLong();
        if (!selected.contains(memberId))
            continue;
        rows.append({nota.valueAt(position, id).toString().trimmed(), memberId, moneyOf(nota.valueAt(position, amount)),
                     moneyOf(nota.valueAt(position, open))});
        // Each member's name is fetched once, by moving the walk to that member. A member the walk
        // cannot reach gets no name and shows empty.
        if (names && !names->contains(memberId) && walk.go(memberId))
            names->insert(memberId, WalkMemberName(walk.members()));
    }
    // Invoice ids compare as text within a member, so "10" sorts before "9".
    std::stable_sort(rows.begin(), rows.end(), [](const SelectedInvoice &a, const SelectedInvoice &b) {
        return a.memberId != b.memberId ? a.memberId < b.memberId : a.notaRecId < b.notaRecId;
    });
    return rows;
}

} // namespace

InvoiceOptionsResult CountInvoices(TdmLeden &data, const SelectionResult &members, const SelectionResult &invoices,
                                   Progress *progress)
{
    InvoiceOptionsResult result;
    const std::optional<QList<SelectedInvoice>> rows = selectInvoices(data, members, invoices, nullptr, &result.error);
    if (!rows)
        return result;
    // progress may be null; every use of it is guarded.
    if (progress)
        progress->Start(QStringLiteral("Tellen en totaliseren bij (") + members.description + u')', true,
                        int(rows->size()), false);
    for (const SelectedInvoice &row : *rows) {
        ++result.count;
        result.total += row.amount;
        result.open += row.open;
        if (progress)
            progress->Step();
    }
    if (progress)
        progress->Finish();
    result.ok = true;
    return result;
}

QString InvoiceCountText(const InvoiceOptionsResult &result)
{
    // The three lines are separated by '\r'.
    return QStringLiteral("Aantal nota's: ") + QString::number(result.count) + u'\r' +
           QStringLiteral("Totaal notabedrag: ") + result.total.toDisplayString() + u'\r' +
           QStringLiteral("Totaal openstaand: ") + result.open.toDisplayString();
}

InvoiceOptionsResult DeleteInvoices(TdmLeden &data, const SelectionResult &members, const SelectionResult &invoices,
                                    const std::function<bool(const QList<RefusedInvoice> &)> &goOnWithout,
                                    Progress *progress)
{
    InvoiceOptionsResult result;
    QHash<qint64, QString> names;
    const std::optional<QList<SelectedInvoice>> rows = selectInvoices(data, members, invoices, &names, &result.error);
    if (!rows)
        return result;
    Connection &connection = *Connection::defaultConnection();
    const BookkeepingSettings settings = ReadBookkeepingSettings();
    // The check of the single delete, before anything is written.
    QList<Invoice> deletable;
    QList<QString> deletableNames;
    for (const SelectedInvoice &row : *rows) {
        QString error;
        const std::optional<Invoice> invoice = ReadInvoice(connection, row.notaRecId, &error);
        if (!invoice) {
            // An invoice that cannot be read is refused with the read error, while one the rule
            // forbids gets the stored NoNotaDel text.
            result.refused.append({row.notaRecId, names.value(row.memberId), error});
        } else if (!MagNotaVerwijderen(*invoice, settings.bookkeepingOn)) {
            result.refused.append(
                {row.notaRecId, names.value(row.memberId), StoredMessageText(QStringLiteral("NoNotaDel"))});
        } else {
            deletable.append(*invoice);
            deletableNames.append(names.value(row.memberId));
        }
    }
    // With refusals, going on needs a goOnWithout that returns true; a missing callback counts as
    // no, and nothing has been written yet.
    if (!result.refused.isEmpty() && (!goOnWithout || !goOnWithout(result.refused))) {
        result.error = QStringLiteral("%1 nota's mogen niet worden verwijderd; er is niets verwijderd.")
                           .arg(result.refused.size());
        return result;
    }
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        result.error = QStringLiteral("De database kon geen transactie beginnen.");
        return result;
    }
    InvoicePosting posting(connection, settings);
    if (progress)
        progress->Start(QStringLiteral("Verwijderen bij (") + members.description + u')', true, int(deletable.size()),
                        false);
    for (int i = 0; i < deletable.size(); ++i) {
        // Cancelling is checked before each delete. The count goes back to 0 because the
        // transaction is never committed on this path.
        if (progress && progress->Cancelled()) {
            result.cancelled = true;
            result.error = QStringLiteral("Afgebroken: er is niets verwijderd.");
            result.count = 0;
            progress->Finish();
            return result;
        }
        if (!posting.VerwijderNota(deletable[i], deletableNames[i])) {
            result.error = QStringLiteral("Nota %1 (%2): %3\nEr is niets verwijderd.")
                               .arg(deletable[i].notaRecId, deletableNames[i], posting.errorText());
            result.count = 0;
            if (progress)
                progress->Finish();
            return result;
        }
        ++result.count;
        if (progress)
            progress->Step();
    }
    if (progress)
        progress->Finish();
    // Journal totals are flushed before the commit. The error prefers the journal's own text and
    // otherwise takes the database's last error.
    if (!posting.journal().flushTotals() || !transaction.commit()) {
        result.error = QStringLiteral("De nota's zijn niet verwijderd.\n") +
                       (posting.journal().errorText().isEmpty() ? DatabaseErrorText(connection.database().lastError())
                                                                : posting.journal().errorText());
        result.count = 0;
        return result;
    }
    result.ok = true;
    // Member datasets are refreshed only after a successful commit.
    data.RefreshMemberDatasets();
    return result;
}

QString InvoiceDeleteText(const InvoiceOptionsResult &result)
{
    QString text = QStringLiteral("Aantal nota's verwijderd: ") + QString::number(result.count);
    // Every refused invoice is listed on its own line after the count, even when the deletion
    // succeeded.
    for (const RefusedInvoice &invoice : result.refused)
        text +=
            QStringLiteral("\rNiet verwijderd: %1 (%2): %3").arg(invoice.notaRecId, invoice.memberName, invoice.reason);
    return text;
}
