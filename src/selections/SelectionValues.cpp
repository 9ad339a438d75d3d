/*
 * Turns typed values into text that goes into a condition in place of the value placeholder, and
 * decides how the picker asks for a prompted field. PromptFieldFor fixes a field's class, length,
 * mask and case. PromptValue cleans the picker's text and passes it to ConditionValue.
 * ConditionValue first applies the rules of that particular field through applyFieldRules, then
 * checks and quotes the value by its class. ValueRules carries the two settings that this
 * normalisation needs; fromSettings reads them.
 */
#include "SelectionValues.h"

#include "core/QrxSysteemVar.h"
#include "members/CodeTables.h"
#include "members/MemberRecordRules.h"
#include "shared/AccountRules.h"
#include "shared/DateRules.h"
#include "shared/MemberRules.h"
#include "shared/Messages.h"
#include "shared/NumberRules.h"

namespace {

bool named(const QString &fieldName, const char *name)
{
    // Field names match without regard to case, so lidnr and LIDNR get the same rules.
    return fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString applyFieldRules(const QString &fieldName, const QString &typed, const ValueRules &rules)
{
    if (named(fieldName, "LIDNR"))
        return NormaliseMemberNumber(typed, rules.alphanumericMemberNumbers);
    if (named(fieldName, "POSTCODE"))
        return FormatPostcode(typed, rules.postcodeCheck).trimmed();
    if (named(fieldName, "BGNUMMER"))
        return NormaliseAccountNumber(typed);
    return typed;
}

} // namespace

ValueRules ValueRules::fromSettings()
{
    ValueRules rules;
    // Alphanumeric member numbers are on only when the stored integer is exactly 1. A missing
    // setting reads as 0, which means numeric.
    rules.alphanumericMemberNumbers =
        SysVars().GetInteger(QStringLiteral("Basis"), QStringLiteral("Lidnummers"), 0) == 1;
    rules.postcodeCheck = SysVars().PostcodeCheckOn();
    return rules;
}

std::optional<QString> ConditionValue(const QString &fieldName, FieldClass fieldClass, const QString &typed,
                                      const ValueRules &rules)
{
    // Field rules run before the class check, so a POSTCODE is formatted before it is quoted as
    // text.
    QString value = applyFieldRules(fieldName, typed, rules);
    switch (fieldClass) {
    case FieldClass::Date:
        if (!CheckDate(value, true, false))
            return std::nullopt;
        return u'\'' + value + u'\'';
    case FieldClass::Number:
        // The message shows the text as the user typed it, not the normalised value.
        if (!IsPlainNumberText(value) || !NormaliseNumberText(value, false, false)) {
            ShowStoredMessage(QStringLiteral("GetalFout"), typed);
            return std::nullopt;
        }
        return value;
    case FieldClass::Text:
        break;
    }
    // Text falls through to QuoteSql. A date, by contrast, is checked and quoted above without it.
    return QuoteSql(value);
}

PromptField PromptFieldFor(const QString &name, const FieldList &fields)
{
    PromptField prompt;
    prompt.name = name.trimmed();
    const QString upper = prompt.name.toUpper();
    prompt.upperCase =
        upper == QLatin1String("PLAATS") || upper == QLatin1String("POSTCODE") || upper == QLatin1String("GROEPSCODE");
    // GROEPSCODE is settled before the dataset lookup, so a dataset field of that name does not
    // change its limit of 10.
    if (upper == QLatin1String("GROEPSCODE")) {
        prompt.maxLength = 10;
        return prompt;
    }
    const int index = FindField(fields, prompt.name);
    if (index >= 0) {
        const FieldInfo &field = fields.at(index);
        prompt.fieldClass = field.fieldClass();
        if (prompt.fieldClass == FieldClass::Date)
            prompt.mask = PromptField::Mask::Date;
        else
            prompt.maxLength = field.displayWidth;
        return prompt;
    }
    // The check runs on the upper-cased name, so a name that is not a dataset field, such as
    // startMonth, becomes a two-character month prompt.
    if (upper.contains(QLatin1String("MONTH"))) {
        prompt.fieldClass = FieldClass::Number;
        prompt.mask = PromptField::Mask::Month;
        prompt.maxLength = 2;
        return prompt;
    }
    prompt.maxLength = 10;
    return prompt;
}

bool IsMonthNumber(const QString &text)
{
    bool isNumber = false;
    const int month = text.trimmed().toInt(&isNumber);
    // toInt fails on blank or non-digit text, so a blank gives false rather than month 0.
    return isNumber && month >= 1 && month <= 12;
}

std::optional<QString> PromptValue(const PromptField &field, const QString &typed, const ValueRules &rules)
{
    QString value = typed.trimmed();
    if (field.mask == PromptField::Mask::Date)
        value.remove(u' ');
    // A blank number becomes 0 before the check, so an empty answer selects on zero instead of
    // failing.
    if (field.fieldClass == FieldClass::Number && value.isEmpty())
        value = QStringLiteral("0");
    if (field.mask == PromptField::Mask::Month && !IsMonthNumber(value)) {
        Prompter::current().warning(QStringLiteral("Geen geldige maand"));
        return std::nullopt;
    }
    return ConditionValue(field.name, field.fieldClass, value, rules);
}
