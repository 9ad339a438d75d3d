#pragma once

#include "shared/Connection.h"
#include "shared/Money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>

// The side of a journal line: "D" debit, "K" credit.
enum class Side { Debit, Credit };
QString SideLetter(Side side);
Side OppositeSide(Side side);

// The largest amount of one journal line; a larger amount is written as
// several lines.
inline constexpr Money MaxLineAmount = Money::fromCents(999999999);

// One call of BoekMutatie: an amount on an account and, with bothSides, the
// same amount on the opposite side of the counter account.
struct JournalEntry
{
    QString account;
    QString counterAccount;     // may be empty
    QString documentNumber;     // BKSTKNR, 10 characters
    QString description;        // MUTOMSCHR, 30 characters
    QString invoiceDescription; // NOTAOMSCHR, 13 characters
    Side side = Side::Debit;
    QDate date; // null: today
    Money amount;
    int vatCode = 0;
    bool bothSides = false;
};

// A line description written by the program: the name cut or padded to 25
// characters, then the tag ("|/Nta").
QString TaggedDescription(const QString &name, const QString &tag);

// The one writer of journal lines. It works inside the connection's open
// transaction: the lines of an entry and the totals of their accounts are
// written together, and when anything fails the caller rolls the whole unit
// back, so that the totals of every account stay equal to its lines.
class JournalWriter
{
public:
    explicit JournalWriter(Connection &connection);

    // With the bookkeeping switched off nothing is written and every entry
    // succeeds.
    void setBookkeepingOn(bool on) { bookkeepingOn = on; }
    bool isBookkeepingOn() const { return bookkeepingOn; }
    // A bulk run adds the totals once per account at flushTotals(), which
    // must run before the commit, instead of once per entry.
    void setDeferTotals(bool defer) { deferTotals = defer; }

    // Writes the lines of the entry (in chunks of at most MaxLineAmount, the
    // account's side before the counter side) and adds the whole amount to
    // the totals. An amount that rounds to 0 writes nothing. False, with the
    // reason in errorText(), when an account is missing or unknown or a
    // statement fails.
    bool BoekMutatie(const JournalEntry &entry);
    bool flushTotals();

    QString errorText() const { return errorMessage; }
    int linesWritten() const { return lineCount; }

private:
    bool addLine(const QString &account, const QString &counterAccount, const JournalEntry &entry, Money amount,
                 Side side);
    bool addToTotals(const QString &account, Side side, Money amount);
    bool writeTotals(const QString &account, Side side, Money amount);
    bool fail(const QString &text);

    Connection &connection;
    bool bookkeepingOn = true;
    bool deferTotals = false;
    std::optional<QSqlQuery> lineStatement;
    std::optional<QSqlQuery> totalsStatement;
    struct Totals
    {
        Money debit;
        Money credit;
    };
    QHash<QString, Totals> pendingTotals;
    QString errorMessage;
    int lineCount = 0;
};

// One entry in a transaction of its own; the error, when asked for.
bool BoekMutatie(Connection &connection, const JournalEntry &entry, bool bookkeepingOn, QString *error = nullptr);
