/*
 * Small helpers on ClientDataset: read and write a field as a database boolean, list one field's
 * display text for every row, and set grid display metadata from a compact table.
 */
#include "DatasetHelpers.h"

#include "ClientDataset.h"
#include "DatasetTableModel.h"

#include "shared/Procedures.h"

bool FieldAsBool(const ClientDataset &dataset, const QString &fieldName)
{
    // A Bool value is used as it is; any other value is read as an integer and passed to DbToBool.
    const QVariant value = dataset.value(fieldName);
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    return DbToBool(value.toLongLong());
}

bool SetFieldBool(ClientDataset &dataset, const QString &fieldName, bool flag)
{
    return dataset.setValue(fieldName, BoolToDb(flag));
}

QStringList FieldValuesToList(ClientDataset &dataset, const QString &fieldName)
{
    // If refresh or open fails, the empty list is returned at once and nothing is closed.
    const bool wasOpen = dataset.isOpen();
    if (!(wasOpen ? dataset.refresh() : dataset.open()))
        return {};
    QStringList values;
    const int field = dataset.fieldIndex(fieldName);
    // An unknown field gives an empty list, yet a dataset opened here is still closed.
    if (field >= 0) {
        const FieldInfo info = dataset.fields()[field];
        for (int position = 0; position < dataset.recordCount(); ++position)
            values << DisplayText(info, dataset.valueAt(position, field));
    }
    if (!wasOpen)
        dataset.close();
    return values;
}

void DescribeFields(ClientDataset &dataset, std::initializer_list<FieldLook> looks)
{
    for (const FieldLook &look : looks) {
        FieldInfo info;
        // The name is read as Latin-1 and the label as UTF-8, so labels may carry accented
        // letters.
        info.name = QString::fromLatin1(look.name);
        info.displayLabel = QString::fromUtf8(look.label);
        info.displayWidth = look.width;
        info.amount = look.amount;
        info.boolean = look.boolean;
        dataset.setFieldInfo(info);
    }
}
