#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;

// What CheckEdit checks the text of a plain edit as.
enum class EditCheck {
    Integer = 0,     // CheckInteger
    Date = 1,        // CheckDate, empty not allowed
    Decimal2 = 2,    // CheckDecimal with 2 decimals
    LocalNumber = 3, // NormaliseNumberText with the decimal comma
};

// Checks an edit the user is leaving, with the check's own message. Nothing
// is checked when the widget taking the focus is one of namesToSkip (the
// cancel button, typically; names compare without regard to case). A valid
// text is replaced by its normalised form; an invalid one stays and the focus
// returns to the edit. Returns false only for an invalid text.
bool CheckEdit(EditCheck kind, QLineEdit *edit, const QString &focusTargetName, const QStringList &namesToSkip);
