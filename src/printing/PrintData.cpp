/*
 * Implements the two PrintData sources. DatasetPrintData forwards row count, field lookup, values
 * and the boolean test to a ClientDataset that it holds by reference. TablePrintData answers from
 * field names and rows that a caller built. The base-class lookup by name resolves the field once
 * and then reads through the by-index value of the subclass.
 */
#include "PrintData.h"

#include "data/ClientDataset.h"

QVariant PrintData::value(int row, const QString &name) const
{
    const int field = fieldIndex(name);
    // An unknown name has fieldIndex -1 and gives an invalid QVariant, so value is never called
    // with -1.
    return field < 0 ? QVariant() : value(row, field);
}

DatasetPrintData::DatasetPrintData(const ClientDataset &dataset)
    : dataset(dataset)
{}

int DatasetPrintData::rowCount() const
{
    return dataset.recordCount();
}

int DatasetPrintData::fieldIndex(const QString &name) const
{
    return dataset.fieldIndex(name);
}

QVariant DatasetPrintData::value(int row, int field) const
{
    return dataset.valueAt(row, field);
}

bool DatasetPrintData::isBooleanField(int field) const
{
    const FieldInfo &info = dataset.fields().at(field);
    // Either flag makes a boolean field: marked boolean in its info, or typed Boolean.
    return info.boolean || info.type == FieldType::Boolean;
}

TablePrintData::TablePrintData(const QStringList &fields)
    : fields(fields)
{}

void TablePrintData::setBooleanFields(const QStringList &names)
{
    // Cleared first, so a second call replaces the earlier set instead of adding to it.
    booleans.clear();
    // Names that are not among the fields are skipped without notice.
    for (const QString &name : names)
        if (const int field = fieldIndex(name); field >= 0)
            booleans << field;
}

int TablePrintData::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TablePrintData::value(int row, int field) const
{
    // QList::value gives a default for an index out of range, so a missing row or a short row
    // returns an invalid QVariant.
    return rows.value(row).value(field);
}
