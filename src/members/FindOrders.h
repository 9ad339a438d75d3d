#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ClientDataset;

// The member datasets (named "Leden" or "MutatieLeden") share one order: the
// member card and the member list follow each other, and only they remember
// the order last applied.
bool IsMemberDataset(const ClientDataset &dataset);

// The index field names of a member order: "NAAM" sorts on the initials too
// and "POSTCODE" on the house number and its addition; any other order as it is.
QString MemberIndexFieldNames(const QString &orderText);

// The field of an order that a search looks in: the text up to the first ";".
QString FirstOrderField(const QString &orderText);

// The item a find bar starts on. For a member dataset the order applied last
// is looked up among the orders; when it is not among them a stored
// name, number or postcode order starts on 0, 1 or 2 and any other on 3 (the
// free order). Other datasets start on 0, as does an item that does not exist.
int StartingOrderItem(const QStringList &orderTexts, bool memberDataset, const QString &lastMemberOrder);

// How the search edit takes what is typed for the first field of an order.
struct SearchEditStyle
{
    QString inputMask;
    bool upperCase = false;
};

// What one keystroke in the search edit did.
struct SearchStep
{
    // Not empty: the text as the search edit should now show it (a postcode
    // made whole); the search runs again on it.
    QString rewrittenText;
    bool moved = false;
};

// The orders a find bar offers for one dataset, and the search as you type on
// the first field of the chosen order. Works on the dataset only: the find
// bar widget shows the items and the search edit.
class FindOrders
{
public:
    // Keeps the non-empty orders ("NAAM", "LIDNR", "GEBOREN;NAAM")
    // with their unique flags (all "no" when none are given). A null dataset
    // is refused: false, with "DataSet mag niet nil zijn!" in error.
    bool setup(ClientDataset *dataset, const QStringList &orderTexts, const QList<bool> &uniqueFlags = {},
               QString *error = nullptr);

    ClientDataset *dataset() const { return rows; }
    int count() const { return int(orderList.size()); }
    QString orderText(int item) const { return orderList.value(item); }
    bool unique(int item) const { return flags.value(item); }
    // The display label of the item's first field.
    QString caption(int item) const;
    int startingItem() const;

    // Sorts the dataset on the item's order. A member dataset first loses any
    // one-member-per-value restriction of its query (the printing sets it) and
    // sorts names and postcodes on their further fields. False when the item
    // does not exist or names a field the dataset lacks.
    bool apply(int item);
    // The display labels of the item's fields, in lower case, joined by ", ".
    QString description(int item) const;
    // The mask and case of the search edit for the order now applied.
    SearchEditStyle searchStyle() const;
    // Stores the order now applied as the one applied last; only for a member
    // dataset, whose order the member windows share.
    void rememberAppliedOrder() const;

    // Moves to the first row whose first index field is at or after the text:
    // normalised as a member number for the number order, trimmed for an
    // account order; a whole postcode typed as "1234ab" or "1234AB" is first
    // given back as "1234 AB" (rewrittenText) for the search edit to show and
    // search again. A search that fails, or one while the row is being
    // edited, leaves the row where it was.
    SearchStep search(const QString &text);

private:
    QVariant searchValue(const QString &field, const QString &text) const;
    void readNumberSettings();

    ClientDataset *rows = nullptr;
    QStringList orderList;
    QList<bool> flags;
    bool alphanumericNumbers = false;
    bool postcodeCheck = true;
};
