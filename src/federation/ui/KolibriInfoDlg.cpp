/*
 * Lays out a read-only dialog with one tab. The tab lists the federation name, one row for each
 * overview line and any error text, and a close button rejects the dialog.
 */
#include "KolibriInfoDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TKolibriInfoDlg::TKolibriInfoDlg(const SchemaOverview &overview, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kolibri Info"));
    setObjectName(QStringLiteral("KolibriInfo"));

    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    // An empty federation name is shown as "(niet ingesteld)" rather than as a blank label.
    form->addRow(QStringLiteral("Bond:"),
                 new QLabel(overview.bondsNaam.isEmpty() ? QStringLiteral("(niet ingesteld)") : overview.bondsNaam));
    for (const SchemaOverviewLine &line : overview.lines) {
        auto *version = new QLabel(line.text);
        // Each version label is named after its function and shows the schema file name as its
        // tooltip.
        version->setObjectName(line.functieNaam);
        version->setToolTip(line.schemaNaam);
        form->addRow(line.functieNaam + u':', version);
    }
    if (!overview.error.isEmpty()) {
        auto *error = new QLabel(overview.error);
        error->setWordWrap(true);
        form->addRow(error);
    }

    auto *tabs = new QTabWidget;
    tabs->addTab(page, QStringLiteral("&Schema's"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Sluiten"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    setMinimumSize(360, 240);
}
