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
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}
