/*
 * Builds the export page: a radio group with four file formats and a read-only file name with a
 * browse button. Picking a format rewrites the extension of the current name. Browsing calls a
 * replaceable chooser, by default a Qt save dialog, with a filter taken from the chosen format.
 * The page counts as complete only while the trimmed file name is not blank, and pageShown checks
 * this again each time the page appears.
 */
#include "ExportPage.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int exportHelpContext = 865;

// Returns the one selected path, or an empty string when the dialog is cancelled or selects
// nothing; chooseFile takes the empty result to mean that the old name stays.
QString showSaveDialog(QWidget *parent, const QString &filter, const QString &defaultSuffix, const QString &current)
{
    QFileDialog dialog(parent, QStringLiteral("Opslaan als"), current, FileDialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Fills the name box with the current path; when there is none the dialog opens with a blank
    // name.
    if (!current.isEmpty())
        dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Turns pipe-separated name/pattern pairs into Qt filters joined by ";;", with semicolons between
// patterns replaced by spaces. Example: "Tekst|*.txt;*.csv|Alle bestanden|*.*" becomes "Tekst
// (*.txt *.csv);;Alle bestanden (*.*)". A trailing name without a pattern is dropped, and an empty
// input gives an empty string.
QString FileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // The test i + 1 < size makes the loop take only complete name/pattern pairs.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return filters.join(QStringLiteral(";;"));
}

TExportPage::TExportPage(QWidget *parent)
    : TUserDlgPage(Caption, exportHelpContext, parent)
    , fileChooser(showSaveDialog)
{
    setObjectName(QStringLiteral("tsExporteren"));
    auto *formatBox = new QGroupBox(QStringLiteral("Bestandsformaat"), this);
    formatBox->setObjectName(QStringLiteral("rgBestandsformaat"));
    // Each button's id is its index in items, and format() passes checkedId to
    // ExportFormatOfChoice, so the order of items is the mapping to formats.
    grpFormaat = new QButtonGroup(this);
    auto *formatLayout = new QVBoxLayout(formatBox);
    const QStringList items{QStringLiteral("XML"), QStringLiteral("CSV"), QStringLiteral("ASCII"),
                            QStringLiteral("DBF")};
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], formatBox);
        button->setProperty("helpContext", exportHelpContext);
        grpFormaat->addButton(button, i);
        formatLayout->addWidget(button);
    }
    // The first button is checked at the start so checkedId never returns -1.
    grpFormaat->button(0)->setChecked(true);

    auto *nameBox = new QGroupBox(QStringLiteral("Bestandsnaam"), this);
    edtBestandsnaam = new QLineEdit(nameBox);
    edtBestandsnaam->setObjectName(QStringLiteral("edtBestandsnaam"));
    // The name is read-only, so it changes only through setFileName, and that call keeps the
    // completeness in step with the text.
    edtBestandsnaam->setReadOnly(true);
    edtBestandsnaam->setMinimumWidth(320);
    btnZoek = new QPushButton(QStringLiteral(" ..."), nameBox);
    btnZoek->setObjectName(QStringLiteral("btnZoekBestand"));
    btnZoek->setProperty("helpContext", exportHelpContext);
    auto *nameLayout = new QHBoxLayout(nameBox);
    nameLayout->addWidget(edtBestandsnaam, 1);
    nameLayout->addWidget(btnZoek);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(formatBox);
    layout->addWidget(nameBox);
    layout->addStretch();

    setComplete(false);
    // idClicked fires only on user clicks, not on setChecked, so setFormatItem calls formatChosen
    // itself.
    connect(grpFormaat, &QButtonGroup::idClicked, this, &TExportPage::formatChosen);
    connect(btnZoek, &QPushButton::clicked, this, &TExportPage::chooseFile);
}

ExportFormat TExportPage::format() const
{
    return ExportFormatOfChoice(grpFormaat->checkedId());
}

void TExportPage::setFormatItem(int itemIndex)
{
    // For an index with no button, button() returns null and nothing changes.
    if (QAbstractButton *button = grpFormaat->button(itemIndex)) {
        button->setChecked(true);
        formatChosen();
    }
}

QString TExportPage::fileName() const
{
    return edtBestandsnaam->text().trimmed();
}

void TExportPage::setFileName(const QString &name)
{
    edtBestandsnaam->setText(name);
    setComplete(!name.trimmed().isEmpty());
}

void TExportPage::pageShown()
{
    setComplete(!fileName().isEmpty());
}

void TExportPage::chooseFile()
{
    const QString entry = ExportFilterEntry(format());
    // The last three characters of the filter entry become the default suffix: an entry ending in
    // "*.csv" gives "csv". When the entry ends in a wildcard, no suffix is forced.
    QString suffix = entry.right(3);
    if (suffix.endsWith(u'*'))
        suffix.clear();
    const QString chosen = fileChooser(this, entry + QStringLiteral("|Alle bestanden|*.*"), suffix, fileName());
    if (!chosen.isEmpty())
        setFileName(chosen);
}

// Swaps the extension of the current name for the chosen format's. Example: "C:/data/leden.csv"
// has the suffix "csv", and chop removes four characters to give "C:/data/leden", before
// ExportExtension is appended. A name without a dot only gets the extension added, and an empty
// name is left alone so the page stays incomplete.
void TExportPage::formatChosen()
{
    const QString current = fileName();
    if (current.isEmpty())
        return;
    const QFileInfo info(current);
    QString base = current;
    if (!info.suffix().isEmpty())
        base.chop(info.suffix().size() + 1);
    setFileName(base + ExportExtension(format()));
}
