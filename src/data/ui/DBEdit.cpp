/*
 * Drives a line edit bound to a dataset field through its link, in one of five kinds: text, date,
 * integer, decimal or amount. showField turns the field's value into display text, and wantedValue
 * turns typed text back into a field value. wantedValue also reports whether that value equals the
 * row's and why the text is refused. writeField runs it and stores the result, while checkText
 * runs it only to validate, though for decimals even that may rewrite the edit's text.
 */
#include "DBEdit.h"

#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/NumberRules.h"

namespace {

// A decimal field's value as the edit shows it: a comma and the edit's
// number of decimals; empty when NULL.
QString decimalText(const QVariant &value, int decimals)
{
    // A NULL or invalid value gives empty text. Money goes through its own toString, and
    // CheckDecimal then adjusts the text in place.
    if (!value.isValid() || value.isNull())
        return QString();
    QString text =
        value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>().toString() : value.toString();
    CheckDecimal(text, decimals, false);
    return text;
}

// This always returns false so callers can write return refuse(...), and a null error pointer
// simply drops the message.
bool refuse(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

TDBEdit::TDBEdit(EditKind kind, QWidget *parent)
    : QLineEdit(parent)
    , editKind(kind)
{}

// Once set, Integer input is read through ReadWholeNumberText with these bounds. Nothing here
// turns the range off again.
void TDBEdit::setRange(qint64 lowestNumber, qint64 highestNumber)
{
    ranged = true;
    lowest = lowestNumber;
    highest = highestNumber;
}

void TDBEdit::setTextForms(std::function<QString(const QString &)> shown,
                           std::function<QString(const QString &)> stored)
{
    shownForm = std::move(shown);
    storedForm = std::move(stored);
}

// A positive digit count sends Amount input through ReadAmountText, while zero or less uses
// Money::parse.
void TDBEdit::setAmountRange(int digits, bool negativeAllowed)
{
    amountDigits = digits;
    negativeAmounts = negativeAllowed;
}

void TDBEdit::showField()
{
    const QVariant value = link.value();
    switch (editKind) {
    case EditKind::Text: {
        // The stored text is trimmed, then passed through the shown-form callback when one is set.
        const QString stored = value.toString().trimmed();
        setText(shownForm ? shownForm(stored) : stored);
        break;
    }
    case EditKind::Date:
        setText(DateToText(value.toDate()));
        break;
    case EditKind::Integer:
        setText(value.isValid() ? value.toString() : QString());
        break;
    case EditKind::Decimal:
        setText(decimalText(value, decimalCount));
        break;
    case EditKind::Amount:
        setText(value.isValid() ? FormatAmount(value) : QString());
        break;
    }
}

bool TDBEdit::writeField(QString *error)
{
    bool same = false;
    QString reason;
    const QVariant wanted = wantedValue(link.value(), &same, &reason);
    // A refusal is checked before sameness, so invalid text is never accepted as unchanged.
    if (!reason.isEmpty())
        return refuse(error, reason);
    if (same)
        return true;
    // A row being edited takes the value as it is; a browsing one is put in
    // edit first, when the field may be changed.
    ClientDataset *rows = link.dataset();
    if (rows && rows->isEditing() && link.isActive()) {
        // The dataset's setValue returns only a bool, so the message names the field itself.
        if (!rows->setValue(link.fieldName(), wanted))
            return refuse(error, QStringLiteral("De waarde past niet in het veld %1.").arg(link.fieldName()));
        return true;
    }
    if (!link.setValue(wanted))
        return refuse(error, link.lastError());
    return true;
}

bool TDBEdit::checkText(QString *error)
{
    // This parses the same way as writeField without storing anything.
    bool same = false;
    QString reason;
    wantedValue(link.value(), &same, &reason);
    return reason.isEmpty() || refuse(error, reason);
}

// The value the typed text stands for; same when the row holds it already,
// error when the text is none.
QVariant TDBEdit::wantedValue(const QVariant &current, bool *same, QString *error)
{
    switch (editKind) {
    case EditKind::Text: {
        const QString typed = storedForm ? storedForm(text()) : text();
        // With emptyTextStored, the trimmed text, even when empty, is stored instead of NULL. A
        // NULL row then never counts as the same, so an empty entry still gets written.
        if (emptyTextStored) {
            const bool isNull = !current.isValid() || current.isNull();
            *same = !isNull && typed.trimmed() == current.toString().trimmed();
            return typed.trimmed();
        }
        *same = typed.trimmed() == current.toString().trimmed();
        // Otherwise empty text means NULL and any other text is stored untrimmed.
        return typed.isEmpty() ? QVariant() : QVariant(typed);
    }
    case EditKind::Date: {
        const QString typed = text().trimmed();
        // Empty text gives an invalid date, which is stored as NULL and equals a NULL row's date.
        const QDate date = DateFromText(typed);
        if (!typed.isEmpty() && !date.isValid())
            *error = typed + QStringLiteral(" is geen geldige datum");
        *same = date == current.toDate();
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case EditKind::Integer: {
        if (ranged) {
            // When no number comes back, the value is NULL and never counts as the same.
            const std::optional<qint64> number = ReadWholeNumberText(text(), lowest, highest, error);
            *same = number && current.isValid() && !current.isNull() && current.toLongLong() == *number;
            return number ? QVariant(*number) : QVariant();
        }
        const QString typed = text().trimmed();
        bool ok = false;
        const qint64 number = typed.toLongLong(&ok);
        // For example, "12a" sets the error. Empty text is NULL and counts as the same only when
        // the row is NULL.
        if (!typed.isEmpty() && !ok)
            *error = QStringLiteral("'%1' is geen geldig getal").arg(typed);
        *same = (typed.isEmpty() && !current.isValid()) || (ok && current.isValid() && current.toLongLong() == number);
        return typed.isEmpty() ? QVariant() : QVariant(number);
    }
    case EditKind::Decimal: {
        QString typed = text().trimmed();
        // CheckDecimal validates and reformats the text in place against the decimal count. The
        // result is compared with the row's value in the same form, and when they differ the edit
        // shows the reformatted text.
        if (!typed.isEmpty() && !CheckDecimal(typed, decimalCount, false)) {
            *error = StoredMessageText(QStringLiteral("FloatFout"), typed);
            return QVariant();
        }
        *same = typed == decimalText(current, decimalCount);
        if (!*same)
            setText(typed);
        // The value is stored as text with a point as the decimal mark, so "12,50" becomes
        // "12.50".
        return typed.isEmpty() ? QVariant() : QVariant(QString(typed).replace(u',', u'.'));
    }
    case EditKind::Amount: {
        if (amountDigits > 0) {
            const std::optional<Money> amount = ReadAmountText(text(), amountDigits, negativeAmounts, error);
            *same = amount && current.isValid() && !current.isNull() && DbAmount(current) == *amount;
            return amount ? QVariant::fromValue(*amount) : QVariant();
        }
        const QString typed = text().trimmed();
        // Empty text parses as a default Money, but it is stored as NULL and counts as the same
        // only when the row is NULL.
        const std::optional<Money> amount = typed.isEmpty() ? std::optional<Money>(Money()) : Money::parse(typed);
        if (!amount) {
            *error = QStringLiteral("'%1' is geen geldig bedrag").arg(typed);
            return QVariant();
        }
        *same = (typed.isEmpty() && !current.isValid()) || (current.isValid() && current.value<Money>() == *amount);
        return typed.isEmpty() ? QVariant() : QVariant::fromValue(*amount);
    }
    }
    return QVariant();
}
