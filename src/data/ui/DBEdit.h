#pragma once

#include "FieldDataLink.h"

#include <QLineEdit>

// What a bound edit holds, and so how it shows and reads its field.
enum class EditKind {
    Text,    // as stored, without trailing blanks; empty is NULL
    Date,    // "dd-mm-yyyy"
    Integer, // whole number
    Decimal, // with a decimal comma and a fixed number of decimals ("12,50")
    Amount,  // money, shown "1.234,50"
};

// A line edit bound to one field of a dataset through a TFieldDataLink. The
// window decides when the edit shows its field (showField) and when the
// typed text goes into the row (writeField); the edit knows how.
class TDBEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDBEdit(EditKind kind, QWidget *parent = nullptr);

    EditKind kind() const { return editKind; }
    void setDataset(ClientDataset *dataset) { link.setDataset(dataset); }
    void setDataField(const QString &name) { link.setFieldName(name); }
    QString dataField() const { return link.fieldName(); }
    // The decimals a Decimal edit shows and stores.
    void setDecimals(int decimals) { decimalCount = decimals; }

    // Shows the field's value of the current row.
    void showField();
    // Puts the typed text into the row being edited, unless it holds the
    // same value already. False, with the reason in error (when given), when
    // the text is no value of the edit's kind; the row is then unchanged.
    bool writeField(QString *error = nullptr);

private:
    QVariant wantedValue(const QVariant &current, bool *same, QString *error);

    EditKind editKind;
    TFieldDataLink link;
    int decimalCount = 0;
};
