#pragma once

#include <QString>
#include <QStringList>

// The sort orders of the member set that the find bars, the member list and
// the printing share.

// The free order: member field names joined by ";" (Index/IndexVelden);
// empty when the user defined none.
QString FreeMemberOrder();
// Whether printing in the free order shows one member per distinct value
// (INDEX/UNIEKEINDEX).
bool FreeMemberOrderUnique();
// Stores the free order and its unique flag and rebuilds IndexSpecs(). False
// when a write failed (the error has been shown).
bool SaveFreeMemberOrder(const QStringList &fieldNames, bool unique);

// The index field names the member find bars applied last
// (INDEX/LAATSTELEDENSORTERING).
QString LastMemberOrder();
void StoreLastMemberOrder(const QString &indexFieldNames);

// One entry of the order table: an order text of at most 50 characters and
// its unique flag.
struct TVolgorde
{
    QString volgorde;
    bool uniek = false;
};

// The order table of the printing: "Naam", "Lidnr", "Postcode", the free
// order (or "Geboren" without one) and "RecordId".
class TIndexSpecs
{
public:
    static constexpr int EntryCount = 5;
    static constexpr int MaxOrderLength = 50;

    // Reads the free order again. One longer than 50 characters is cut for
    // printing, with a warning; the stored order stays as it is.
    void Rebuild();
    // Entry n; empty and "no" for a number outside the table. Built on first use.
    TVolgorde Get(int n);

private:
    TVolgorde entries[EntryCount];
    bool built = false;
};

// The free order as printing takes it: at most 50 characters, cut just before
// the last ";" within them when longer. cut tells whether it was cut.
QString FreeOrderForPrinting(const QString &freeOrder, bool *cut = nullptr);

// The one order table of the process.
TIndexSpecs &IndexSpecs();
