/*
 * Builds a modal name prompt: a line edit whose trimmed text switches OK on, with OK and Cancel
 * wired to accept and reject. ask runs the dialog and returns the typed text, or an empty string
 * when cancelled.
 */
#include "ReportNameDlg.h"
#include "shared/ui/WidgetKit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TReportNameDlg::TReportNameDlg(const QString &prompt, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportNameDlg"));
    setWindowTitle(prompt);
    edit = new QLineEdit(this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    // OK starts off because the edit starts empty; the textChanged handler below switches it on
    // once the text is not blank.
    btnOK->setEnabled(false);
    auto *btnCancel = new QPushButton(QStringLiteral("&Annuleren"), this);
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString &text) { btnOK->setEnabled(!text.trimmed().isEmpty()); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    QDialogButtonBox *buttons = MakeOkCancelRow(btnOK, btnCancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(edit);
    layout->addWidget(buttons);
}

QString TReportNameDlg::name() const
{
    // The text comes back untrimmed: a typed "  Leden " keeps its spaces.
    return edit->text();
}

QString TReportNameDlg::ask(const QString &prompt, QWidget *parent)
{
    TReportNameDlg dialog(prompt, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.name() : QString();
}
