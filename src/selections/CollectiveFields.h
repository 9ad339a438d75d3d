#pragma once

#include "data/FieldInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TdmLeden;

// How the value of a collectively changed field is chosen.
enum class CollectiveControl {
    Text,        // typed; dates with the mask "00-00-0000"
    List,        // one of the items (a code, "Ja"/"Nee", a federation choice)
    Radio,       // one of the items, written as the value at its position
    MultiChoice, // several items, written "~A~B~"
};

// One entry of the field list of the collective change.
struct CollectiveField
{
    QString label; // as the list shows it
    QString name;  // the member field it changes
    CollectiveControl control = CollectiveControl::Text;
    QStringList items;  // what the user chooses from
    QStringList values; // what is written for each item (empty: the item itself)
    bool firstChosen = true;
    FieldInfo info; // the member field's type
};

// The fields a collective change offers, in their order: category, member
// since, amount code, payment method and period, title, contribution,
// cancellation date, federation membership and registration date; then the
// visible extra fields and the visible federation fields.
QList<CollectiveField> CollectiveChangeFields(TdmLeden &data);

// The entry for a field named by its name or its label (without regard to
// case). A field the member save manages or that identifies the member
// (member number, record id, household flags, history, change code, totals)
// is refused, as is any field the list does not offer; nothing then, with
// the reason.
std::optional<CollectiveField> FindCollectiveField(const QList<CollectiveField> &fields, const QString &nameOrLabel,
                                                   QString *error);

// A value for the field, checked and as it is written: text typed for the
// field (a number, an amount with two decimals, a date dd-mm-yyyy, empty
// allowed), or an item of the field's list, or (for a list of values) the
// value itself. displayText is what the confirmation shows.
struct CollectiveValue
{
    QString text; // as written to the field, "" for empty
    QString displayText;
};
std::optional<CollectiveValue> CheckCollectiveValue(const CollectiveField &field, const QString &typed, QString *error);
