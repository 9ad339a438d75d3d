/*
 * Reads and stores the member sort orders in the system variables and builds the process's one
 * table of printing orders from them. The free order and its unique flag are stored together,
 * after which the table is rebuilt. The table is built lazily on the first Get, and its free order
 * entry is cut to the printing length.
 */
#include "IndexSpecs.h"

#include "core/QrxSysteemVar.h"
#include "shared/Prompter.h"

namespace {

const QString indexCategory = QStringLiteral("INDEX");
// The free order lives in category "Index", while its unique flag and the last applied order live
// in "INDEX".
const QString freeOrderCategory = QStringLiteral("Index");
const QString freeOrderName = QStringLiteral("IndexVelden");
const QString uniqueName = QStringLiteral("UNIEKEINDEX");
const QString lastOrderName = QStringLiteral("LAATSTELEDENSORTERING");

} // namespace

QString FreeMemberOrder()
{
    return SysVars().GetString(freeOrderCategory, freeOrderName, QString()).trimmed();
}

bool FreeMemberOrderUnique()
{
    return SysVars().GetBool(indexCategory, uniqueName, false);
}

bool SaveFreeMemberOrder(const QStringList &fieldNames, bool unique)
{
    // The unique flag is written only when the order was written. The table is rebuilt even when a
    // write failed.
    const bool saved = SysVars().SetString(freeOrderCategory, freeOrderName, fieldNames.join(u';')) &&
                       SysVars().SetBool(indexCategory, uniqueName, unique);
    IndexSpecs().Rebuild();
    return saved;
}

QString LastMemberOrder()
{
    return SysVars().GetString(indexCategory, lastOrderName, QString());
}

void StoreLastMemberOrder(const QString &indexFieldNames)
{
    SysVars().SetString(indexCategory, lastOrderName, indexFieldNames);
}

QString FreeOrderForPrinting(const QString &freeOrder, bool *cut)
{
    // For example, a 60-character order whose last ";" within the first 50 characters is at
    // position 45 prints as its first 45 characters. With no ";" in those 50 characters, all 50
    // are kept.
    const bool tooLong = freeOrder.size() > TIndexSpecs::MaxOrderLength;
    if (cut)
        *cut = tooLong;
    if (!tooLong)
        return freeOrder;
    const QString first = freeOrder.left(TIndexSpecs::MaxOrderLength);
    const qsizetype lastSeparator = first.lastIndexOf(u';');
    return lastSeparator < 0 ? first : first.left(lastSeparator);
}

void TIndexSpecs::Rebuild()
{
    built = true;
    entries[0] = {QStringLiteral("Naam"), false};
    entries[1] = {QStringLiteral("Lidnr"), false};
    entries[2] = {QStringLiteral("Postcode"), false};
    // Entry 3, the free order, is filled after the fixed entries because it is read from the
    // settings and may be cut.
    entries[4] = {QStringLiteral("RecordId"), false};

    QString freeOrder = FreeMemberOrder();
    if (freeOrder.isEmpty())
        freeOrder = QStringLiteral("Geboren");
    bool cut = false;
    const QString printed = FreeOrderForPrinting(freeOrder, &cut);
    entries[3] = {printed, FreeMemberOrderUnique()};
    if (cut)
        Prompter::current().warning(QStringLiteral("Vrije volgorde is te lang, ingekort tot: '") + printed +
                                    QStringLiteral("'"));
}

TVolgorde TIndexSpecs::Get(int n)
{
    // An out-of-range number is answered before the table is built, so it never triggers a build.
    if (n < 0 || n >= EntryCount)
        return {};
    if (!built)
        Rebuild();
    return entries[n];
}

TIndexSpecs &IndexSpecs()
{
    // A function-local static, built on the first call and shared by every caller after it.
    static TIndexSpecs orderList;
    return orderList;
}
