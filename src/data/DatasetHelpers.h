#pragma once

#include <QStringList>

class ClientDataset;

// A field of the current row read as a database boolean: any non-zero is true.
bool FieldAsBool(const ClientDataset &dataset, const QString &fieldName);
// Writes -1 or 0 into the field of the row being edited.
bool SetFieldBool(ClientDataset &dataset, const QString &fieldName, bool flag);

// The field's display text of every row in dataset order, read afresh from
// the database. A closed dataset is opened for it and closed again.
QStringList FieldValuesToList(ClientDataset &dataset, const QString &fieldName);
