/*
 * Totals, checks and posts a manual entry: rows booked against one basis account.
 * ComputeEntryTotals takes the debit and credit from the top amounts when they are filled,
 * otherwise from the row columns. In VAT mode the last column is VAT. EntryIsComplete requires
 * those totals to balance. PostManualEntry books each row against the basis, then the VAT, then
 * the basis itself for the total. In purchase mode it also records a purchase invoice with one
 * detail line per booking and can add a depreciation. All of it runs in one transaction, committed
 * only at the end.
 */
#include "ManualEntry.h"

#include "Invoices.h"
#include "Journal.h"

#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

namespace {

// One booking made for the entry, kept so that purchase mode can write a detail line for each
// booking.
struct Booked
{
    QString account;
    Money amount;
    QString description;
};

// The amount a row books on its own account, and its side.
std::optional<std::pair<Money, Side>> rowBooking(const ManualEntry &entry, const EntryRow &row)
{
    // The debit column wins: a row with both a debit and a last amount books only the debit.
    if (!row.debit.isZero())
        return std::make_pair(row.debit, Side::Debit);
    // In the purchase mode with VAT the last column is VAT only: it is booked
    // on the VAT reclaim account, never on the row's account.
    if (!entry.vatColumn && !row.last.isZero())
        return std::make_pair(row.last, Side::Credit);
    return std::nullopt;
}

// Unlike LedgerMaintenance's runProcedure, a duplicate key gets no message of its own here.
bool call(Connection &connection, const QString &procedure, const QVariantList &values, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, procedure, values);
    if (!result.ok)
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
    return result.ok;
}

} // namespace

EntryTotals ComputeEntryTotals(const ManualEntry &entry)
{
    EntryTotals totals;
    Money debitColumn;
    Money lastColumn;
    for (const EntryRow &row : entry.rows) {
        debitColumn += row.debit;
        lastColumn += row.last;
    }
    // A filled top amount overrides the column sum. Rows with debit 100 and VAT 21 and a top
    // credit of 121 give debit 100, VAT 21, credit 121 and difference 0.
    totals.debit = entry.topDebit.isZero() ? debitColumn : entry.topDebit;
    if (entry.vatColumn) {
        totals.vat = lastColumn;
        totals.credit = entry.topCredit;
    } else {
        totals.credit = entry.topCredit.isZero() ? lastColumn : entry.topCredit;
    }
    totals.difference = totals.debit + totals.vat - totals.credit;
    return totals;
}

QString EntryTotalsText(const EntryTotals &totals, bool withVat)
{
    QString text = QStringLiteral("Debet: ") + totals.debit.toDisplayString();
    if (withVat)
        text += QStringLiteral("       BTW: ") + totals.vat.toDisplayString();
    text += QStringLiteral("       Credit: ") + totals.credit.toDisplayString();
    text += QStringLiteral("       Verschil: ") + totals.difference.toDisplayString();
    return text;
}

bool EntryIsComplete(const ManualEntry &entry)
{
    if (!entry.date.isValid() || entry.basisAccount.trimmed().isEmpty())
        return false;
    // A row with an amount but no account makes the entry incomplete; rows without amounts may
    // stay blank.
    for (const EntryRow &row : entry.rows)
        if (row.hasAmount() && row.account.trimmed().isEmpty())
            return false;
    // At least one of the top amounts must be filled, and the totals must balance.
    const Money top = entry.topDebit.isZero() ? entry.topCredit : entry.topDebit;
    if (top.isZero() || !ComputeEntryTotals(entry).difference.isZero())
        return false;
    // Purchase invoices also need a creditor name, which PostManualEntry uses for the invoice id.
    return entry.mode != EntryMode::Inkoopfacturen || !entry.creditorName.trimmed().isEmpty();
}

bool PostManualEntry(Connection &connection, const BookkeepingSettings &settings, const ManualEntry &entry,
                     QString *error)
{
    if (!EntryIsComplete(entry)) {
        *error = QStringLiteral("De boeking is niet volledig of niet in evenwicht.");
        return false;
    }
    const bool purchase = entry.mode == EntryMode::Inkoopfacturen;
    const QString basis = entry.basisAccount.trimmed();
    const EntryTotals totals = ComputeEntryTotals(entry);
    Transaction transaction(connection);
    JournalWriter writer(connection);
    // Each booking names the basis as its counter account but writes only its own side (bothSides
    // stays false). The invoice number is passed only in purchase mode.
    const auto book = [&](const QString &account, Side side, Money amount, const QString &description,
                          const QString &counter) {
        JournalEntry line;
        line.account = account;
        line.counterAccount = counter;
        line.documentNumber = entry.documentNumber;
        line.description = description;
        line.invoiceDescription = purchase ? entry.invoiceNumber : QString();
        line.side = side;
        line.date = entry.date;
        line.amount = amount;
        if (writer.BoekMutatie(line))
            return true;
        *error = writer.errorText();
        return false;
    };

    QList<Booked> booked;
    // The VAT line takes the side and description of the last row booked. With no row booked these
    // stay Debit and empty.
    Side lastSide = Side::Debit;
    QString lastDescription;
    for (const EntryRow &row : entry.rows) {
        const auto booking = rowBooking(entry, row);
        if (!booking)
            continue;
        if (!book(row.account.trimmed(), booking->second, booking->first, row.description, basis))
            return false;
        booked.append({row.account.trimmed(), booking->first, row.description});
        lastSide = booking->second;
        lastDescription = row.description;
    }
    // The VAT total is non-zero only in VAT-column mode, so other modes never need the VAT
    // account.
    if (!totals.vat.isZero()) {
        const QString vatAccount = settings.account(StandardAccount::BTWKosten);
        if (vatAccount.isEmpty()) {
            *error = StoredMessageText(QStringLiteral("RekNrFout"), QStringLiteral("BTW"));
            return false;
        }
        if (!book(vatAccount, lastSide, totals.vat, lastDescription, basis))
            return false;
        booked.append({vatAccount, totals.vat, lastDescription});
    }
    const EntryRow first = entry.rows.value(0);
    // With an empty top debit the basis is booked on the credit side for the credit total,
    // otherwise on the debit side for the debit total.
    const bool onCredit = entry.topDebit.isZero();
    // The basis names a counter account only when exactly one booking was made: one row and no VAT
    // line.
    const QString counter = booked.size() == 1 ? first.account.trimmed() : QString();
    if (!book(basis, onCredit ? Side::Credit : Side::Debit, onCredit ? totals.credit : totals.debit, first.description,
              counter))
        return false;

    if (purchase) {
        // The upper-cased creditor name is both the record id that FreeInvoiceId builds the
        // invoice id from and the creditor stored with the invoice.
        const QString creditor = entry.creditorName.trimmed().toUpper();
        const QString invoiceId =
            FreeInvoiceId(connection, InvoiceTable::Purchase, creditor, QDateTime::currentDateTime());
        if (invoiceId.isEmpty()) {
            *error = QStringLiteral("Er kon geen nummer voor de inkoopfactuur worden bepaald.");
            return false;
        }
        if (!call(connection, QStringLiteral("SP_CREDNOTA_ADD1"),
                  {creditor, invoiceId, entry.invoiceNumber.left(13), totals.credit.toString(), entry.date,
                   first.description.left(30)},
                  error))
            return false;
        // One detail line per booking, the VAT line included, all under the new invoice id.
        for (const Booked &line : booked)
            if (!call(connection, QStringLiteral("SP_CREDDETL_ADD"),
                      {basis, line.account, line.amount.toString(), line.description.left(30), invoiceId}, error))
                return false;
        if (entry.addToDepreciation) {
            Money price;
            // The purchase price is the sum of the rows' debit column, not the top debit.
            for (const EntryRow &row : entry.rows)
                price += row.debit;
            // The year is taken from today's date, not from the entry's date.
            const int year = Today().year();
            if (!call(connection, QStringLiteral("SP_AFSCHRIJVINGEN_ADD"),
                      {first.description.left(40), price.toString(), entry.date, 1, year, QStringLiteral("0"),
                       QString(), first.account.trimmed(), year - 1, 0, 0, QStringLiteral("0")},
                      error))
                return false;
        }
    }
    // A message already in error is kept; otherwise the writer's text is used, which stays empty
    // when only the commit failed.
    if (!writer.flushTotals() || !transaction.commit()) {
        if (error->isEmpty())
            *error = writer.errorText();
        return false;
    }
    return true;
}
