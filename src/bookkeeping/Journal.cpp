/*
 * Writes journal lines and account totals through two stored procedures. Each is prepared on first
 * use by a writer and reused for every later call. BoekMutatie cuts an entry's amount into chunks
 * of at most MaxLineAmount and writes each chunk on the account and, when both sides apply, on the
 * counter account. It then adds the whole amount to the totals, either at once or into
 * pendingTotals for flushTotals to write. Failures only set errorMessage and return false; undoing
 * what was already written is left to the caller's transaction.
 */
#include "Journal.h"

#include "shared/DateRules.h"

#include <QSqlError>

QString SideLetter(Side side)
{
    return side == Side::Debit ? QStringLiteral("D") : QStringLiteral("K");
}

Side OppositeSide(Side side)
{
    return side == Side::Debit ? Side::Credit : Side::Debit;
}

// Names longer than 25 characters are cut and shorter ones are padded with spaces, so the tag
// always starts at character 26: "Jansen" with "/Nta" gives "Jansen", 19 spaces, then "/Nta".
QString TaggedDescription(const QString &name, const QString &tag)
{
    return name.left(25).leftJustified(25, u' ') + tag;
}

JournalWriter::JournalWriter(Connection &connection)
    : connection(connection)
{}

bool JournalWriter::fail(const QString &text)
{
    errorMessage = text;
    return false;
}

bool JournalWriter::BoekMutatie(const JournalEntry &entry)
{
    // Cleared first so that errorText() describes only this entry.
    errorMessage.clear();
    // Switched-off bookkeeping and zero amounts both count as success without a write, so callers
    // need no special case for them.
    if (!bookkeepingOn || entry.amount.isZero())
        return true;
    const QString account = entry.account.trimmed();
    const QString counterAccount = entry.counterAccount.trimmed();
    if (account.isEmpty())
        return fail(QStringLiteral("Er is geen rekeningnummer opgegeven voor de boeking \"%1\".")
                        .arg(entry.description.trimmed()));
    // With bothSides but an empty counter account, only the account's own side is written.
    const bool counterSide = entry.bothSides && !counterAccount.isEmpty();
    // The limit takes the amount's sign so that one comparison serves both signs. For
    // -25,000,000.00 the chunks are -9,999,999.99, -9,999,999.99 and then -5,000,000.02.
    const Money limit = entry.amount.isNegative() ? -MaxLineAmount : MaxLineAmount;
    Money remainder = entry.amount;
    while (!remainder.isZero()) {
        const bool whole = entry.amount.isNegative() ? remainder >= limit : remainder <= limit;
        const Money chunk = whole ? remainder : limit;
        if (!addLine(account, counterAccount, entry, chunk, entry.side))
            return false;
        if (counterSide && !addLine(counterAccount, account, entry, chunk, OppositeSide(entry.side)))
            return false;
        remainder -= chunk;
    }
    // The totals get the entry's full amount once, not once per chunk.
    if (!addToTotals(account, entry.side, entry.amount))
        return false;
    return !counterSide || addToTotals(counterAccount, OppositeSide(entry.side), entry.amount);
}

bool JournalWriter::addLine(const QString &account, const QString &counterAccount, const JournalEntry &entry,
                            Money amount, Side side)
{
    // The statement is reset when prepare fails, so the next call tries to prepare it again
    // instead of using a broken statement.
    if (!lineStatement) {
        lineStatement.emplace(connection.query());
        if (!lineStatement->prepare(QStringLiteral("EXECUTE PROCEDURE SP_DEBITMUT_ADD(?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
            const QString error = DatabaseErrorText(lineStatement->lastError());
            lineStatement.reset();
            return fail(error);
        }
    }
    QSqlQuery &query = *lineStatement;
    query.bindValue(0, account);
    // The texts are cut to their column widths (10, 30 and 13 characters) here, so callers may
    // pass longer values.
    query.bindValue(1, entry.date.isValid() ? entry.date : Today());
    query.bindValue(2, entry.documentNumber.trimmed().left(10));
    query.bindValue(3, counterAccount);
    query.bindValue(4, entry.description.left(30));
    query.bindValue(5, amount.toString());
    query.bindValue(6, SideLetter(side));
    query.bindValue(7, entry.invoiceDescription.left(13));
    query.bindValue(8, entry.vatCode);
    if (!query.exec())
        return fail(QStringLiteral("De boeking op rekening %1 is mislukt:\n%2")
                        .arg(account, DatabaseErrorText(query.lastError())));
    // Counts every chunk on both sides, so one split entry with both sides adds 2 lines per chunk.
    ++lineCount;
    return true;
}

bool JournalWriter::addToTotals(const QString &account, Side side, Money amount)
{
    if (!deferTotals)
        return writeTotals(account, side, amount);
    // operator[] creates zero totals for an account not seen yet.
    Totals &totals = pendingTotals[account];
    (side == Side::Debit ? totals.debit : totals.credit) += amount;
    return true;
}

bool JournalWriter::writeTotals(const QString &account, Side side, Money amount)
{
    if (!totalsStatement) {
        totalsStatement.emplace(connection.query());
        if (!totalsStatement->prepare(QStringLiteral("EXECUTE PROCEDURE SP_DEBIBOEK_SALDI_UPD(?, ?, ?)"))) {
            const QString error = DatabaseErrorText(totalsStatement->lastError());
            totalsStatement.reset();
            return fail(error);
        }
    }
    QSqlQuery &query = *totalsStatement;
    query.bindValue(0, account);
    query.bindValue(1, SideLetter(side));
    query.bindValue(2, amount.toString());
    if (!query.exec())
        return fail(QStringLiteral("De saldi van rekening %1 konden niet worden bijgewerkt:\n%2")
                        .arg(account, DatabaseErrorText(query.lastError())));
    return true;
}

bool JournalWriter::flushTotals()
{
    for (auto it = pendingTotals.cbegin(); it != pendingTotals.cend(); ++it) {
        // Sides that sum to zero are skipped. On a failure the function returns before clear(), so
        // pendingTotals still holds every account.
        if (!it->debit.isZero() && !writeTotals(it.key(), Side::Debit, it->debit))
            return false;
        if (!it->credit.isZero() && !writeTotals(it.key(), Side::Credit, it->credit))
            return false;
    }
    pendingTotals.clear();
    return true;
}

bool BoekMutatie(Connection &connection, const JournalEntry &entry, bool bookkeepingOn, QString *error)
{
    Transaction transaction(connection);
    JournalWriter writer(connection);
    writer.setBookkeepingOn(bookkeepingOn);
    // The commit runs only after the entry was written without error.
    const bool ok = writer.BoekMutatie(entry) && transaction.commit();
    if (!ok && error)
        *error = writer.errorText().isEmpty() ? QStringLiteral("De boeking kon niet worden vastgelegd.")
                                              : writer.errorText();
    return ok;
}
