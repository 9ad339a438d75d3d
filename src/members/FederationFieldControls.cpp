/*
 * Turns the schema facts of one federation element into the kind of control the member card shows.
 * An element without schema data or with an empty enumeration stays plain text. A repeatable
 * element becomes a multiple choice over its values. A single element whose two values are 1/0 or
 * J/N becomes yes/no: a combo when required, a check box when optional. Any other single element
 * becomes a choice.
 */
#include "FederationFieldControls.h"

namespace {

bool isSingleValued(const FederationElement &element)
{
    // An unbounded maxOccurs of -1 is not single-valued, so it becomes a multiple choice.
    return element.maxOccurs == 1;
}

int indexWithoutCase(const QStringList &values, const QString &wanted)
{
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The yes and no values of a two-value enumeration of 1/0 or J/N.
std::optional<std::pair<QString, QString>> yesNoValues(const QStringList &values)
{
    if (values.size() != 2)
        return std::nullopt;
    // The pairs keep the enumeration's own spelling: "n;J" gives yes "J" and no "n".
    for (const auto &[yes, no] :
         {std::pair(QStringLiteral("1"), QStringLiteral("0")), std::pair(QStringLiteral("J"), QStringLiteral("N"))}) {
        const int yesIndex = indexWithoutCase(values, yes);
        const int noIndex = indexWithoutCase(values, no);
        if (yesIndex >= 0 && noIndex >= 0)
            return std::pair(values.at(yesIndex), values.at(noIndex));
    }
    return std::nullopt;
}

} // namespace

FederationFieldControl FederationControlFor(const std::optional<FederationElement> &element)
{
    FederationFieldControl control;
    if (!element || element->enumeration.trimmed().isEmpty())
        return control;
    // Empty entries survive the split: "a;;b" gives "a", "" and "b".
    QStringList values = element->enumeration.split(u';');
    for (QString &value : values)
        value = value.trimmed();
    if (!isSingleValued(*element)) {
        control.kind = FederationFieldControl::Kind::MultiChoice;
        control.values = values;
        // qMax turns an unbounded -1 into 0, which means any number.
        control.maxCount = qMax(0, element->maxOccurs);
        return control;
    }
    if (const auto yesNo = yesNoValues(values)) {
        control.kind = element->minOccurs >= 1 ? FederationFieldControl::Kind::YesNoCombo
                                               : FederationFieldControl::Kind::YesNoCheck;
        control.yes = yesNo->first;
        control.no = yesNo->second;
        return control;
    }
    control.kind = FederationFieldControl::Kind::Choice;
    control.values = values;
    return control;
}
