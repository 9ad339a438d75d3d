#pragma once

#include "data/ClientDataset.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

// Binds a control to one field of a dataset: tells it when the field's value
// may have changed and when editing starts or stops, and puts the dataset
// into edit for it.
class TFieldDataLink : public QObject
{
    Q_OBJECT

public:
    explicit TFieldDataLink(QObject *parent = nullptr);

    void setDataset(ClientDataset *dataset);
    ClientDataset *dataset() const { return rows; }
    void setFieldName(const QString &name);
    QString fieldName() const { return field; }
    // The control's own read-only switch, beside the field's.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly; }

    // Linked to an existing field of an open dataset.
    bool isActive() const;
    QVariant value() const;
    QString text() const;
    // The field's size in characters (0: unknown).
    int fieldSize() const;
    // The field may be changed: linked, and neither it nor the control is read-only.
    bool canModify() const;
    // The dataset is editing or inserting a row.
    bool isEditing() const;
    // Puts a browsing dataset into edit; true when it is editing afterwards.
    bool edit();
    // Stores the value in the row being edited (editing first); false, with
    // the reason in lastError(), when it is refused.
    bool setValue(const QVariant &value);
    QString lastError() const { return error; }

signals:
    // The field's value may differ from what the control shows.
    void dataChanged();
    void editingChanged(bool editing);

private:
    void connectDataset();

    QPointer<ClientDataset> rows;
    QString field;
    bool readOnly = false;
    QString error;
    QList<QMetaObject::Connection> connections;
};
