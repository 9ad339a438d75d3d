#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// Payment references of acceptgiro cards: the seven rightmost digits of the
// reference printed on the card, a running number.
inline constexpr qint64 MaxPaymentReference = 9999999;

// "Contributie"/"LastKenmerk": the next free number (1 when never set).
qint64 NextPaymentReference();

// The number right-aligned in 10 and the name: how a numbered card is listed.
// Number 0 gives 10 blanks.
QString ReferenceDisplay(qint64 number, const QString &name);
// The number of a listed card (its first 10 characters), 0 when blank.
qint64 ReferenceOfDisplay(const QString &display);

// Why count cards cannot be numbered from start (empty when they can):
// references are 1 to 9,999,999, which receipts can still read.
QString ReferenceRangeError(qint64 start, int count);

// Claims the references first .. first + count - 1 in the connection's
// open transaction and moves "LastKenmerk" past them: none may be held by a
// live invoice. A second workstation claiming at the same time waits for
// this transaction. False, with the reason, when a number is taken.
bool ClaimPaymentReferences(Connection &connection, qint64 first, int count, QString *error);

// The rearranging of numbers over the printed cards (TKenmerkDlg), without
// widgets. Slots are the cards in print order, each holding a number or
// none; numbers taken out wait in a sorted pool until they are placed again.
class ReferenceSlots
{
public:
    explicit ReferenceSlots(const QStringList &displays);

    // Back to the numbers as the cards were numbered.
    void reset();
    const QStringList &slotTexts() const { return cardTexts; }
    // The pool, as its list shows it (sorted).
    QStringList poolTexts() const;
    int poolSize() const { return int(pool.size()); }

    // "<": the numbers of the given slots go to the pool; blank slots are passed over.
    void takeOut(const QList<int> &slotRows);
    void takeOutAll();
    // ">": the given pool entries (positions in the sorted pool), in pool
    // order, go into the blank slots from fromSlot downwards; placing stops
    // when no blank slot is left.
    void place(const QList<int> &poolRows, int fromSlot);
    void placeAll(int fromSlot);

    // "&OK" may be used: every number is on a card.
    bool complete() const { return pool.isEmpty(); }
    // The number of each card, in order.
    QList<qint64> numbers() const;

private:
    QStringList original;
    QStringList cardTexts;
    QList<qint64> pool; // kept sorted
};
