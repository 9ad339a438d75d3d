#pragma once

#include <QStringList>

#include <initializer_list>

class ClientDataset;

// A field of the current row read as a database boolean: any non-zero is true.
bool FieldAsBool(const ClientDataset &dataset, const QString &fieldName);
// Writes -1 or 0 into the field of the row being edited.
bool SetFieldBool(ClientDataset &dataset, const QString &fieldName, bool flag);

// The field's display text of every row in dataset order, read afresh from
// the database. A closed dataset is opened for it and closed again.
QStringList FieldValuesToList(ClientDataset &dataset, const QString &fieldName);

// How a data module shows one field in grids: label, width and kind.
struct FieldLook
{
    const char *name;
    const char *label;
    int width;
    bool amount = false;
    bool boolean = false;
};
// Sets the display metadata of each named field of the dataset.
void DescribeFields(ClientDataset &dataset, std::initializer_list<FieldLook> looks);
