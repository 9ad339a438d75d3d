/*
 * Holds the orders a find bar offers for one dataset, applies one as the dataset's index and
 * searches as the user types on the first field of that index. setup stores the dataset and its
 * non-blank orders, and startingItem picks the first item to show. apply sorts and reads the
 * member-number and postcode settings that search later uses. rememberAppliedOrder stores a member
 * dataset's order so the other member windows start on it, while caption, description and
 * searchStyle read labels and masks from the dataset's fields.
 */
#include "FindOrders.h"

#include "DmLeden.h"
#include "IndexSpecs.h"

#include "core/QrxSysteemVar.h"
#include "data/ClientDataset.h"
#include "shared/MemberRules.h"

#include <stdexcept>

namespace {

const QString nameOrder = QStringLiteral("NAAM;VOORLETTERS");
const QString numberOrder = QStringLiteral("LIDNR");
const QString postcodeOrder = QStringLiteral("POSTCODE;HUISNUMMER;TOEVOEGING");
// Index of the free order among the member orders, which StartingOrderItem falls back to for a
// stored order it does not recognise.
constexpr int freeOrderItem = 3;

// Compares order texts trimmed and without regard to case, so "naam " matches "NAAM".
bool sameText(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Splits "GEBOREN; NAAM" into "GEBOREN" and "NAAM", dropping empty parts such as one left by a
// trailing ";".
QStringList orderFields(const QString &orderText)
{
    QStringList fields = orderText.split(u';', Qt::SkipEmptyParts);
    for (QString &field : fields)
        field = field.trimmed();
    return fields;
}

} // namespace

bool IsMemberDataset(const ClientDataset &dataset)
{
    const QString name = dataset.name().toUpper();
    return name == QLatin1String("LEDEN") || name == QLatin1String("MUTATIELEDEN");
}

QString MemberIndexFieldNames(const QString &orderText)
{
    if (sameText(orderText, QStringLiteral("NAAM")))
        return nameOrder;
    if (sameText(orderText, QStringLiteral("POSTCODE")))
        return postcodeOrder;
    return orderText;
}

QString FirstOrderField(const QString &orderText)
{
    return orderText.section(u';', 0, 0).trimmed();
}

int StartingOrderItem(const QStringList &orderTexts, bool memberDataset, const QString &lastMemberOrder)
{
    int item = 0;
    if (memberDataset) {
        item = -1;
        // The loop stops at the first order matching the stored one, because the condition also
        // requires item < 0.
        for (int i = 0; i < orderTexts.size() && item < 0; ++i)
            if (sameText(orderTexts[i], lastMemberOrder))
                item = i;
        // The stored order is a full index such as "NAAM;VOORLETTERS", which is usually not among
        // the order texts ("NAAM"). It is then mapped by its expanded form, so it gives item 0.
        if (item < 0) {
            if (sameText(lastMemberOrder, nameOrder))
                item = 0;
            else if (sameText(lastMemberOrder, numberOrder))
                item = 1;
            else if (sameText(lastMemberOrder, postcodeOrder))
                item = 2;
            else
                item = freeOrderItem;
        }
    }
    // A fallback past the end becomes 0. For example, the free order item 3 with only three orders
    // offered starts on 0.
    return item < orderTexts.size() ? item : 0;
}

void FindOrders::setup(ClientDataset *dataset, const QStringList &orderTexts, const QList<bool> &uniqueFlags)
{
    if (!dataset)
        throw std::invalid_argument("DataSet mag niet nil zijn!");
    rows = dataset;
    orderList.clear();
    flags.clear();
    // The flag is taken by the order's original position i, so it stays paired with its own order
    // even when blank orders before it are skipped.
    for (int i = 0; i < orderTexts.size(); ++i) {
        if (orderTexts[i].trimmed().isEmpty())
            continue;
        orderList << orderTexts[i].trimmed();
        flags << uniqueFlags.value(i, false);
    }
}

QString FindOrders::caption(int item) const
{
    const QString field = FirstOrderField(orderText(item));
    if (!rows || !rows->hasField(field))
        return field;
    const QString label = rows->field(field).displayLabel;
    return label.isEmpty() ? field : label;
}

int FindOrders::startingItem() const
{
    // Only member datasets read the stored order; other datasets pass an empty one, which
    // StartingOrderItem ignores.
    const bool members = rows && IsMemberDataset(*rows);
    return StartingOrderItem(orderList, members, members ? LastMemberOrder() : QString());
}

bool FindOrders::apply(int item)
{
    // Sorting posts a row being edited; the window that edits saves it first.
    if (!rows || item < 0 || item >= count() || rows->state() == DatasetState::Edit ||
        rows->state() == DatasetState::Insert)
        return false;
    QString names = orderText(item);
    if (IsMemberDataset(*rows)) {
        // The restriction is cleared before the index changes, so the sort sees every member
        // again.
        if (TdmLeden *data = dmLeden())
            data->SetUniqueRestriction(*rows, false, QString());
        names = MemberIndexFieldNames(names);
    }
    // The settings are read on each apply, so search uses the member-number and postcode rules in
    // force when this order was chosen.
    readNumberSettings();
    return rows->setIndexFieldNames(names);
}

void FindOrders::readNumberSettings()
{
    alphanumericNumbers = SysVars().GetInteger(QStringLiteral("Basis"), QStringLiteral("Lidnummers"), 0) == 1;
    postcodeCheck = SysVars().PostcodeCheckOn();
}

QString FindOrders::description(int item) const
{
    QStringList labels;
    for (const QString &field : orderFields(orderText(item))) {
        const QString label = rows && rows->hasField(field) ? rows->field(field).displayLabel : QString();
        labels << (label.isEmpty() ? field : label).toLower();
    }
    return labels.join(QStringLiteral(", "));
}

SearchEditStyle FindOrders::searchStyle() const
{
    SearchEditStyle style;
    if (!rows)
        return style;
    // The style follows the dataset's current index rather than an item. For example,
    // "POSTCODE;HUISNUMMER;TOEVOEGING" gives POSTCODE, which turns on upper case.
    const QString field = FirstOrderField(rows->indexFieldNames()).toUpper();
    if (rows->hasField(field))
        style.inputMask = rows->field(field).editMask;
    if (field == QLatin1String("POSTCODE") || field == QLatin1String("PLAATS"))
        style.upperCase = true;
    else if (field == QLatin1String("DATUM"))
        style.inputMask = QStringLiteral("00/00/0000");
    return style;
}

void FindOrders::rememberAppliedOrder() const
{
    if (rows && IsMemberDataset(*rows))
        StoreLastMemberOrder(rows->indexFieldNames());
}

QVariant FindOrders::searchValue(const QString &field, const QString &text) const
{
    const FieldInfo info = rows->field(field);
    // Integer and boolean fields need a whole number. Text such as "12a" gives an invalid value,
    // which search treats as no match and so does not move.
    if (info.type == FieldType::Integer || info.type == FieldType::Boolean) {
        bool isNumber = false;
        const qint64 number = text.trimmed().toLongLong(&isNumber);
        return isNumber ? QVariant(number) : QVariant();
    }
    return text;
}

SearchStep FindOrders::search(const QString &text)
{
    if (!rows || text.isEmpty() || rows->state() != DatasetState::Browse)
        return {};
    const QString index = rows->indexFieldNames().trimmed();
    const QString field = FirstOrderField(index);
    if (field.isEmpty() || !rows->hasField(field))
        return {};
    QString value = text;
    if (rows->field(field).type == FieldType::Text) {
        // The number order is recognised by the whole index text, so only the plain "LIDNR" index
        // normalises what is typed.
        if (sameText(index, numberOrder)) {
            value = NormaliseMemberNumber(text, alphanumericNumbers);
        } else if (sameText(field, QStringLiteral("POSTCODE"))) {
            // Postcodes are stored as "1234 AB": "1234ab" and "1234AB" are
            // written that way first, or they would sort after it.
            const QString formatted = FormatPostcode(text, postcodeCheck);
            // The rewritten postcode is returned without moving. On the repeat search the text
            // already equals its formatted form, so it falls through to the ordinary search below.
            if (!formatted.trimmed().isEmpty() && IsValidPostcode(formatted) && formatted != text)
                return {formatted, false};
        } else if (sameText(index, QStringLiteral("REKNR"))) {
            value = text.trimmed();
        }
    }
    const QVariant key = searchValue(field, value);
    if (!key.isValid())
        return {};
    // The search runs on the first index field only, with one key; moved carries findNearest's
    // result.
    return {QString(), rows->findNearest({key})};
}
