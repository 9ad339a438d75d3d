#include "DatasetHelpers.h"

#include "ClientDataset.h"
#include "DatasetTableModel.h"

#include "shared/Procedures.h"

bool FieldAsBool(const ClientDataset &dataset, const QString &fieldName)
{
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
    const bool wasOpen = dataset.isOpen();
    if (!(wasOpen ? dataset.refresh() : dataset.open()))
        return {};
    QStringList values;
    const int field = dataset.fieldIndex(fieldName);
    if (field >= 0) {
        const FieldInfo info = dataset.fields()[field];
        for (int position = 0; position < dataset.recordCount(); ++position)
            values << DisplayText(info, dataset.valueAt(position, field));
    }
    if (!wasOpen)
        dataset.close();
    return values;
}
