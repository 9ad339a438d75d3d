/*
 * Builds the modal options form shown before a list is printed: output destination, whether cells
 * are drawn (on by default) and landscape, preset by the caller. Callers read the three public
 * widgets after exec() returns Accepted.
 */
#include "ListPrintDlg.h"

#include "printing/ui/PrintOutput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

TListPrintDlg::TListPrintDlg(const QString &caption, bool landscape, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ListPrintDlg"));
    setWindowTitle(caption);
    cmbUitvoer = new QComboBox(this);
    cmbUitvoer->setObjectName(QStringLiteral("cmbUitvoer"));
    // The item order gives the index that is later cast to PrintDestination.
    cmbUitvoer->addItems(PrintDestinationTexts());
    chkVakjes = new QCheckBox(QStringLiteral("Met vakjes"), this);
    chkVakjes->setChecked(true);
    chkLandscape = new QCheckBox(QStringLiteral("Landscape"), this);
    chkLandscape->setChecked(landscape);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Uitvoer"), cmbUitvoer);
    form->addRow(chkVakjes);
    form->addRow(chkLandscape);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(box);
}
