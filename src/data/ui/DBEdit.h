#pragma once

#include "FieldDataLink.h"

#include <QLineEdit>
#include <functional>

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
    // A Text edit that stores the text trimmed, an empty one as '' rather
    // than NULL, for tables whose columns hold no NULL.
    void setStoresEmptyText(bool stores) { emptyTextStored = stores; }
    // A Text edit that shows its value in another form than the one stored
    // (an IBAN grouped by four): shown gives the text for a stored value,
    // stored the value for typed text.
    void setTextForms(std::function<QString(const QString &)> shown, std::function<QString(const QString &)> stored);
    // An Integer edit that requires a whole number from lowest to highest;
    // it refuses with ReadWholeNumberText's messages ("GetalFout").
    void setRange(qint64 lowest, qint64 highest);
    // An Amount edit whose amount must lie within CheckRange's bounds for the
    // digits; an empty text is 0, and it refuses with ReadAmountText's messages.
    void setAmountRange(int digits, bool negativeAllowed);

    // Shows the field's value of the current row.
    void showField();
    // Puts the typed text into the row being edited, unless it holds the
    // same value already. False, with the reason in error (when given), when
    // the text is no value of the edit's kind; the row is then unchanged.
    bool writeField(QString *error = nullptr);
    // Whether the typed text is a value of the edit's kind, without writing
    // it; false with the reason in error (when given).
    bool checkText(QString *error = nullptr);

private:
    QVariant wantedValue(const QVariant &current, bool *same, QString *error);

    EditKind editKind;
    TFieldDataLink link;
    int decimalCount = 0;
    bool emptyTextStored = false;
    std::function<QString(const QString &)> shownForm;
    std::function<QString(const QString &)> storedForm;
    bool ranged = false;
    qint64 lowest = 0;
    qint64 highest = 0;
    int amountDigits = 0; // 0: any amount Money reads
    bool negativeAmounts = true;
};
