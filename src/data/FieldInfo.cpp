/*
 * Helpers around FieldInfo. fieldClass sorts field types into the text, number and date classes
 * used in comparisons, and FindField looks a field up by name without regard to case. ShownField
 * and HiddenField build the presentation entries a data module lists, and DefaultDisplayWidth
 * derives a width in characters from the type.
 */
#include "FieldInfo.h"

FieldClass FieldInfo::fieldClass() const
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Decimal:
    case FieldType::Float:
        return FieldClass::Number;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return FieldClass::Date;
    default:
        return FieldClass::Text;
    }
}

int FindField(const FieldList &fields, const QString &name)
{
    // The first match wins, so when names are duplicated the earlier field is found.
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

FieldInfo ShownField(const QString &name, const QString &label, int width)
{
    FieldInfo info;
    info.name = name;
    info.displayLabel = label;
    info.displayWidth = width;
    return info;
}

FieldInfo HiddenField(const QString &name)
{
    FieldInfo info;
    info.name = name;
    info.visible = false;
    return info;
}

int DefaultDisplayWidth(const FieldInfo &field)
{
    switch (field.type) {
    case FieldType::Text:
        return field.size;
    case FieldType::Decimal:
        return field.size + 2;
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 18;
    case FieldType::Time:
        return 8;
    case FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}
