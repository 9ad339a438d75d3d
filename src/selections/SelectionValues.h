#pragma once

#include "data/FieldInfo.h"

#include <QString>
#include <optional>

// The settings that shape values typed into a condition.
struct ValueRules
{
    bool alphanumericMemberNumbers = false; // "Basis"/"Lidnummers" 1
    bool postcodeCheck = true;              // "Basis"/"PostcodeControle"

    static ValueRules fromSettings();
};

// A typed value as it goes into a condition text in place of "<waarde>".
// The field's own rules come first: LIDNR is normalised as a member number,
// POSTCODE formatted as a postcode, BGNUMMER normalised as an account number.
// Then by class: a date must be a date and is written quoted, 'dd-mm-yyyy'; a
// number must be a number and is written plainly ("12.5"); text goes between
// the quotes of the operator's template, so its quotes are doubled ('t Hart).
// A date or number that is not one shows its message ("DatumFout",
// "DatumMoet", "GetalFout") and gives nothing.
std::optional<QString> ConditionValue(const QString &fieldName, FieldClass fieldClass, const QString &typed,
                                      const ValueRules &rules);

// How the picker asks for the value of a stored condition's field.
struct PromptField
{
    enum class Mask { None, Date, Month };

    QString name; // as stored in VELDn
    FieldClass fieldClass = FieldClass::Text;
    int maxLength = 0; // 0: no limit
    Mask mask = Mask::None;
    bool upperCase = false;
};

// GROEPSCODE is a group code of at most 10 characters; a field of the dataset
// takes its class and, for text and numbers, its display width as the
// length; any other name is text of at most 10 characters, unless it holds
// "MONTH": then it is a month number. PLAATS, POSTCODE and GROEPSCODE are
// typed in upper case.
PromptField PromptFieldFor(const QString &name, const FieldList &fields);

// The picker's value for the prompt: a blank number counts as 0, text is
// trimmed, a month must be 1 to 12 ("Geen geldige maand"); then as
// ConditionValue.
std::optional<QString> PromptValue(const PromptField &field, const QString &typed, const ValueRules &rules);

// Whether the text is a month number from 1 to 12.
bool IsMonthNumber(const QString &text);
