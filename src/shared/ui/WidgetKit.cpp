/*
 * Builds the shared controls, each with its object name set. Edits are made upper case through a
 * validator that rewrites the input.
 */
#include "shared/ui/WidgetKit.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>

namespace {

class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Rewrites every input, typed or pasted, to upper case in place and never rejects it; only the
    // edit's maximum length limits it.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

QPushButton *MakeButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

QPushButton *MakeRecordButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    QPushButton *button = MakeButton(objectName, caption, parent);
    // Without auto-default, focus does not make the button the default, so Enter in the window
    // does not press it.
    button->setAutoDefault(false);
    return button;
}

QToolButton *MakeToolButton(const QString &objectName, QStyle::StandardPixmap icon, const QString &hint,
                            QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    // The icon comes from the parent's style, so parent must not be null.
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    return button;
}

void ForceUpperCase(QLineEdit *edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    // The edit becomes the validator's parent and deletes it.
    edit->setValidator(new UpperCaseValidator(edit));
}

QLineEdit *MakeUpperCaseEdit(const QString &objectName, int maxLength, EchoText echo, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    ForceUpperCase(edit, maxLength);
    if (echo == EchoText::Masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QDialogButtonBox *MakeOkCancelRow(QPushButton *ok, QPushButton *cancel, QWidget *parent)
{
    auto *row = new QDialogButtonBox(parent);
    row->addButton(ok, QDialogButtonBox::AcceptRole);
    row->addButton(cancel, QDialogButtonBox::RejectRole);
    return row;
}
