/*
 * Numbers acceptgiro cards with running payment references and lets a user move those numbers
 * between the cards. A listed card is a ten-character right-aligned number, a space and a name.
 * ReferenceDisplay builds that text and ReferenceOfDisplay reads the number back, so
 * ReferenceSlots keeps its whole state as card texts plus a sorted pool of numbers taken off
 * cards. ClaimPaymentReferences checks the range first, then calls a stored procedure and fails
 * when the procedure reports a number already in use.
 */
#include "PaymentReferences.h"

#include "core/QrxSysteemVar.h"
#include "shared/Procedures.h"

#include <algorithm>

namespace {

// Width of the number column. ReferenceDisplay, ReferenceOfDisplay, blanked and place all cut the
// text at this position, so they must agree on it.
constexpr int NumberWidth = 10;

QString blanked(const QString &display)
{
    // Overwrites only the number columns and keeps the space and the name: "        42 Jansen"
    // becomes ten blanks followed by " Jansen", which ReferenceOfDisplay then reads as 0.
    return QString(NumberWidth, u' ') + display.mid(NumberWidth);
}

} // namespace

qint64 NextPaymentReference()
{
    const QString text = SysVars().GetString(QStringLiteral("Contributie"), QStringLiteral("LastKenmerk"), QString());
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    // A missing, non-numeric, zero or negative stored value gives 1, so numbering then starts at
    // the first reference.
    return ok && number > 0 ? number : 1;
}

QString ReferenceDisplay(qint64 number, const QString &name)
{
    // A number of 0 or less yields a blank number column, so the card still shows its name. For
    // example, 42 becomes eight blanks followed by "42".
    const QString left =
        number > 0 ? QString::number(number).rightJustified(NumberWidth, u' ') : QString(NumberWidth, u' ');
    return left + u' ' + name;
}

qint64 ReferenceOfDisplay(const QString &display)
{
    bool ok = false;
    // toLongLong fails on an all-blank column, so a blank card reads as 0 rather than as an error.
    const qint64 number = display.left(NumberWidth).trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

QString ReferenceRangeError(qint64 start, int count)
{
    if (start < 1)
        return QStringLiteral("Het volgnummer van de eerste kaart moet minstens 1 zijn.");
    // The last reference used is start + count - 1. With start 9999995 and count 10 that is
    // 10000004, which is above the maximum. A count of 0 or less skips this upper check.
    if (count > 0 && start + count - 1 > MaxPaymentReference)
        return QStringLiteral("Met %1 kaarten vanaf %2 komt het volgnummer boven %3; een betalingskenmerk heeft "
                              "zeven cijfers.")
            .arg(count)
            .arg(start)
            .arg(MaxPaymentReference);
    return QString();
}

bool ClaimPaymentReferences(Connection &connection, qint64 first, int count, QString *error)
{
    const QString range = ReferenceRangeError(first, count);
    if (!range.isEmpty()) {
        *error = range;
        return false;
    }
    const ProcedureResult result =
        CallProcedure(connection, QStringLiteral("SP_KENMERK_RESERVEER"), {first, qint64(count)});
    if (!result.ok) {
        *error = result.errorText();
        return false;
    }
    // VBEZET is the reference the procedure found in use, or 0 when the whole range was free.
    const qint64 taken = result.outputs.value(QStringLiteral("VBEZET")).toLongLong();
    if (taken != 0) {
        *error = QStringLiteral("Betalingskenmerk %1 is al in gebruik bij een openstaande nota. Geef een ander "
                                "volgnummer voor de eerste kaart.")
                     .arg(taken);
        return false;
    }
    return true;
}

ReferenceSlots::ReferenceSlots(const QStringList &displays)
    : original(displays)
    , cardTexts(displays)
{}

void ReferenceSlots::reset()
{
    // Undoes every takeOut and place in one step; the pool empties because every original number
    // is back on its card.
    cardTexts = original;
    pool.clear();
}

QStringList ReferenceSlots::poolTexts() const
{
    QStringList texts;
    for (qint64 number : pool)
        texts << QString::number(number).rightJustified(NumberWidth, u' ');
    return texts;
}

void ReferenceSlots::takeOut(const QList<int> &slotRows)
{
    for (int row : slotRows) {
        // Rows outside the list are ignored, and blank cards are skipped, so the pool only ever
        // receives real numbers.
        if (row < 0 || row >= cardTexts.size())
            continue;
        const qint64 number = ReferenceOfDisplay(cardTexts[row]);
        if (number == 0)
            continue;
        // Inserting at lower_bound keeps the pool sorted: inserting 5 into [3, 9] gives [3, 5, 9].
        pool.insert(std::lower_bound(pool.begin(), pool.end(), number), number);
        cardTexts[row] = blanked(cardTexts[row]);
    }
}

void ReferenceSlots::takeOutAll()
{
    QList<int> all;
    for (int row = 0; row < cardTexts.size(); ++row)
        all << row;
    takeOut(all);
}

void ReferenceSlots::place(const QList<int> &poolRows, int fromSlot)
{
    QList<int> rows = poolRows;
    // The pool positions are sorted, so numbers go out in pool order whatever the selection order.
    // They are collected before any removal because removeOne shifts the positions.
    std::sort(rows.begin(), rows.end());
    QList<qint64> chosen;
    for (int row : rows)
        if (row >= 0 && row < pool.size())
            chosen << pool[row];
    int slot = std::max(fromSlot, 0);
    for (qint64 number : chosen) {
        // Cards that already hold a number are passed over, so each chosen number lands on the
        // next blank card. With pool [5, 7], fromSlot 1, card 1 numbered and cards 2 and 3 blank,
        // 5 goes to card 2 and 7 to card 3.
        while (slot < cardTexts.size() && ReferenceOfDisplay(cardTexts[slot]) != 0)
            ++slot;
        if (slot >= cardTexts.size())
            break;
        // mid(NumberWidth + 1) drops the old number column and its separating space, so the name
        // is kept unchanged.
        cardTexts[slot] = ReferenceDisplay(number, cardTexts[slot].mid(NumberWidth + 1));
        // Numbers that find no blank card stay in the pool, which keeps complete() false.
        pool.removeOne(number);
        ++slot;
    }
}

void ReferenceSlots::placeAll(int fromSlot)
{
    QList<int> all;
    for (int row = 0; row < pool.size(); ++row)
        all << row;
    place(all, fromSlot);
}

QList<qint64> ReferenceSlots::numbers() const
{
    QList<qint64> result;
    for (const QString &slot : cardTexts)
        result << ReferenceOfDisplay(slot);
    return result;
}
