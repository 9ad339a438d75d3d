/*
 * Checks the text of a line edit with one of the shared number or date rules, chosen by EditCheck.
 * It writes back the normalised form, or returns the focus to the edit when the text is invalid.
 */
#include "CheckEdit.h"

#include "shared/DateRules.h"
#include "shared/NumberRules.h"

#include <QLineEdit>

namespace {

// The rule gets a copy of the text and may rewrite it into its normal form.
bool checkText(EditCheck kind, QString &text)
{
    switch (kind) {
    case EditCheck::Integer:
        return CheckInteger(text, true);
    case EditCheck::Date:
        return CheckDate(text, true, false);
    case EditCheck::Decimal2:
        return CheckDecimal(text, 2, true);
    case EditCheck::LocalNumber:
        return NormaliseNumberText(text, true, true);
    }
    return false;
}

} // namespace

bool CheckEdit(EditCheck kind, QLineEdit *edit, const QString &focusTargetName, const QStringList &namesToSkip)
{
    if (!focusTargetName.isEmpty() && namesToSkip.contains(focusTargetName, Qt::CaseInsensitive))
        return true;
    QString text = edit->text();
    if (!checkText(kind, text)) {
        edit->setFocus();
        return false;
    }
    // Written back only when it changed, so an unchanged edit keeps its cursor and undo history.
    if (text != edit->text())
        edit->setText(text);
    return true;
}
