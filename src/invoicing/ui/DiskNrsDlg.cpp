/*
 * Builds a read-only browser over the V_DISKNRS view. The constructor opens the dataset, then
 * gives its DATUM, TIJD and NR fields labels and locks them. A find bar, a table and a navigator
 * all work on that same dataset. The table's model is also set read-only, so editing is blocked at
 * both field and model level.
 */
#include "DiskNrsDlg.h"

#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/DatasetNavigator.h"
#include "members/ui/FraFind.h"
#include "shared/ui/WidgetKit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TDiskNrsDlg::TDiskNrsDlg(QWidget *parent)
    : QDialog(parent)
    , DiskNrs(QStringLiteral("DiskNrs"))
{
    setObjectName(QStringLiteral("DiskNrsDlg"));
    setWindowTitle(QStringLiteral("Ingelezen bestandsnrs"));
    DiskNrs.setQuery(QStringLiteral("select * from  V_DISKNRS"));
    // Opened here, before the loop below reads each field's info through hasField and field.
    DiskNrs.open();
    const QList<QPair<QString, QString>> labels{{QStringLiteral("DATUM"), QStringLiteral("Datum")},
                                                {QStringLiteral("TIJD"), QStringLiteral("Tijd")},
                                                {QStringLiteral("NR"), QStringLiteral("Nr")}};
    for (const auto &[name, label] : labels) {
        // A missing column is skipped, so the dialog still opens when the view lacks one of the
        // three names.
        if (!DiskNrs.hasField(name))
            continue;
        FieldInfo info = DiskNrs.field(name);
        info.displayLabel = label;
        info.readOnly = true;
        DiskNrs.setFieldInfo(info);
    }

    fraFind = new TfraFind(this);
    fraFind->Setup(&DiskNrs, {QStringLiteral("DATUM"), QStringLiteral("NR")});

    grdDiskNrs = new QTableView(this);
    grdDiskNrs->setObjectName(QStringLiteral("grdDiskNrs"));
    auto *model = new DatasetTableModel(&DiskNrs, grdDiskNrs);
    model->setReadOnly(true);
    grdDiskNrs->setModel(model);
    new DatasetGridLink(grdDiskNrs, model);
    grdDiskNrs->verticalHeader()->hide();
    grdDiskNrs->horizontalHeader()->setStretchLastSection(true);
    grdDiskNrs->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *buttons = new QHBoxLayout;
    // The navigator gets a function that returns the dataset, rather than the dataset itself.
    AddDatasetNavigator(buttons, this, [this] { return &DiskNrs; });
    buttons->addStretch();
    QPushButton *close = MakeButton(QStringLiteral("btnSluiten"), QStringLiteral("&Sluiten"), this);
    // section(u'|', 1) keeps the text after the bar, so the tooltip is "Scherm sluiten" while the
    // status tip holds the part before it.
    close->setToolTip(QStringLiteral("Stoppen|Scherm sluiten").section(u'|', 1));
    close->setStatusTip(QStringLiteral("Stoppen"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraFind);
    // Stretch factor 1 gives the table all extra height when the dialog is resized.
    layout->addWidget(grdDiskNrs, 1);
    layout->addLayout(buttons);
    resize(420, 380);
    setMinimumSize(320, 240);
}
