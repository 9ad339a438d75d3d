/*
 * Holds a guarded pointer to a dataset and a field name. It forwards the dataset's current, reset
 * and row signals as dataChanged, and its state signal as editingChanged plus dataChanged. Every
 * query checks isActive first, so a dataset that is unset, closed or lacks the field yields a null
 * value, size 0 and no right to modify.
 */
#include "FieldDataLink.h"

#include "data/ClientDataset.h"

TFieldDataLink::TFieldDataLink(QObject *parent)
    : QObject(parent)
{}

void TFieldDataLink::setDataset(ClientDataset *dataset)
{
    // Setting the same dataset again rebuilds nothing and emits no signals.
    if (rows == dataset)
        return;
    rows = dataset;
    connectDataset();
    emit dataChanged();
    emit editingChanged(isEditing());
}

void TFieldDataLink::setFieldName(const QString &name)
{
    field = name;
    emit dataChanged();
}

void TFieldDataLink::setReadOnly(bool on)
{
    readOnly = on;
    emit editingChanged(isEditing());
}

void TFieldDataLink::connectDataset()
{
    // Old connections are dropped first, so signals from a previous dataset no longer reach this
    // link.
    for (const QMetaObject::Connection &connection : std::as_const(connections))
        disconnect(connection);
    connections.clear();
    if (!rows)
        return;
    const auto changed = [this] { emit dataChanged(); };
    connections << connect(rows, &ClientDataset::currentChanged, this, changed)
                << connect(rows, &ClientDataset::resetDone, this, changed)
                << connect(rows, &ClientDataset::rowChanged, this, changed)
                << connect(rows, &ClientDataset::stateChanged, this, [this] {
                       emit editingChanged(isEditing());
                       emit dataChanged();
                   });
}

bool TFieldDataLink::isActive() const
{
    return rows && rows->isOpen() && rows->hasField(field);
}

QVariant TFieldDataLink::value() const
{
    return isActive() ? rows->value(field) : QVariant();
}

QString TFieldDataLink::text() const
{
    return value().toString();
}

int TFieldDataLink::fieldSize() const
{
    return isActive() && rows->field(field).type == FieldType::Text ? rows->field(field).size : 0;
}

bool TFieldDataLink::canModify() const
{
    // The control's switch, the field's readOnly flag and a calculated field each block changes.
    return isActive() && !readOnly && !rows->field(field).readOnly && !rows->field(field).calculated;
}

bool TFieldDataLink::isEditing() const
{
    return rows && rows->isEditing();
}

bool TFieldDataLink::edit()
{
    if (!canModify())
        return false;
    if (isEditing())
        return true;
    // An empty dataset has no row to edit, so edit fails there.
    return !rows->isEmpty() && rows->edit();
}

bool TFieldDataLink::setValue(const QVariant &value)
{
    // Cleared on each call, so lastError describes only this attempt; either failure leaves a
    // message naming the field.
    error.clear();
    if (!edit()) {
        error = QStringLiteral("Het veld %1 kan niet worden gewijzigd.").arg(field);
        return false;
    }
    if (!rows->setValue(field, value)) {
        error = QStringLiteral("De waarde past niet in het veld %1.").arg(field);
        return false;
    }
    return true;
}
