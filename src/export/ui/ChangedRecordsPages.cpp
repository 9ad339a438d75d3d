/*
 * Dialog pages and commands that write and read a file of changed member records. The folder and
 * file pickers go through a replaceable pair of functions in ChangedRecordsDialogs, so a chosen
 * folder always passes the same check against the program's own directory. The write page creates
 * its selection picker only when first shown, and the write command saves the folder and
 * compression choice in the system variables only after the file was written. The read command
 * asks about a backup first, then lets the user print the file, process it, or both, and shows any
 * rejected rows in a table.
 */
#include "ChangedRecordsPages.h"

#include "core/QrxSysteemVar.h"
#include "export/ChangedRecords.h"
#include "members/DmLeden.h"
#include "selections/ui/GetSelDlg.h"
#include "shared/Messages.h"
#include "shared/Progress.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// System-variable category and key; the same key "Wyz" is used under both the path and the
// compression category.
const QString pathsCategory = QStringLiteral("Paden");
const QString compressionCategory = QStringLiteral("Compressie");
const QString changesKey = QStringLiteral("Wyz");

QString chooseFolderWithDialog(QWidget *parent, const QString &current)
{
    QFileDialog dialog(parent, QStringLiteral("Selecteer een pad"), current);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A cancel, or an accept with nothing selected, gives an empty string, which callers treat as
    // a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString chooseFileWithDialog(QWidget *parent, const QString &folder)
{
    // The filter lists both letter cases of the extension.
    QFileDialog dialog(parent, QStringLiteral("Inlezen bestand met gewijzigde records"), folder,
                       QStringLiteral("XML-bestanden (*.XML *.xml)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// The folder field with its "..." button; a chosen folder that is the
// program's own is refused.
QWidget *folderRow(QLineEdit *&edit, QWidget *parent, const std::function<void()> &choose)
{
    // The edit is returned through the reference parameter, so the caller's member pointer is set
    // by this call. The caller must use it only after folderRow returns.
    auto *row = new QWidget(parent);
    edit = new QLineEdit(row);
    edit->setObjectName(QStringLiteral("edtMap"));
    edit->setMinimumWidth(320);
    auto *button = new QPushButton(QStringLiteral("..."), row);
    button->setObjectName(QStringLiteral("btnZoekMap"));
    button->setToolTip(QStringLiteral("Zoek pad"));
    button->setStatusTip(QStringLiteral("Zoeken in de bestaande directory-structuur"));
    // parent is the connection's context, so the handler is dropped when the page is destroyed.
    QObject::connect(button, &QPushButton::clicked, parent, choose);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

void takeChosenFolder(QLineEdit *edit)
{
    // Goes through ChangedRecordsDialogs, so a replaced folder chooser is used too. The current
    // text is the starting folder.
    const QString chosen = ChangedRecordsDialogs().folder(edit->window(), edit->text());
    if (chosen.isEmpty())
        return;
    // Both sides pass through cleanPath, so "X/app/" and "X/app" count as the same folder. The
    // trimmed choice is compared.
    if (QDir::cleanPath(chosen.trimmed()) == QDir::cleanPath(QCoreApplication::applicationDirPath())) {
        ShowStoredMessage(QStringLiteral("NoExePath"));
        return;
    }
    // Stored trimmed and with the platform's separators.
    edit->setText(QDir::toNativeSeparators(chosen.trimmed()));
}

} // namespace

ChangedRecordsChoosers &ChangedRecordsDialogs()
{
    // A function-local static, initialised on first use; callers assign through the returned
    // reference to replace the choosers for every later call.
    static ChangedRecordsChoosers choosers{chooseFolderWithDialog, chooseFileWithDialog};
    return choosers;
}

QString ChangedRecordsFolder()
{
    // Used when nothing is stored, or when the stored path contains a backslash.
    const QString fallback = QDir::home().filePath(QStringLiteral("Quorix/TRANSIT"));
    QString folder = SysVars().GetString(pathsCategory, changesKey, QString()).trimmed();
    if (folder.isEmpty() || folder.contains(u'\\'))
        folder = fallback;
    // A relative stored value such as "wyz" resolves against the application directory. An
    // absolute one, including the fallback under the home directory, is kept as is; cleanPath then
    // removes "." and ".." parts.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(folder));
}

// The selection dataset is held by reference and must outlive the page; the picker that uses it is
// created later, in pageShown.
TWriteChangesPage::TWriteChangesPage(ClientDataset &selectie, QWidget *parent)
    : TUserDlgPage(Caption, 240, parent)
    , selectie(selectie)
{
    setObjectName(QStringLiteral("tsAanmakenWijzigingen"));
    auto *selectionBox = new QGroupBox(QStringLiteral("Ledenselectie"), this);
    auto *selectionButton = new QPushButton(QStringLiteral("..."), selectionBox);
    selectionButton->setObjectName(QStringLiteral("btnSelectie"));
    selectionButton->setToolTip(QStringLiteral("Een andere ledenselectie kiezen"));
    lblSelectie = new QLabel(selectionBox);
    lblSelectie->setObjectName(QStringLiteral("lblSelectie"));
    auto *selectionLayout = new QHBoxLayout(selectionBox);
    selectionLayout->addWidget(selectionButton);
    selectionLayout->addWidget(lblSelectie, 1);
    connect(selectionButton, &QPushButton::clicked, this, &TWriteChangesPage::chooseSelection);

    auto *recordsBox = new QGroupBox(QStringLiteral("Records"), this);
    recordsBox->setToolTip(QStringLiteral("Alle records, of alleen de gewijzigde records van de opgegeven selectie"));
    rbAlleRecords = new QRadioButton(QStringLiteral("Alle &records"), recordsBox);
    rbGewijzigd = new QRadioButton(QStringLiteral("&Gewijzigde records"), recordsBox);
    // "Changed records" is the default. The two radio buttons share one box and so exclude each
    // other, which is why allRecords needs to read only the other button.
    rbGewijzigd->setChecked(true);
    auto *recordsLayout = new QVBoxLayout(recordsBox);
    recordsLayout->addWidget(rbAlleRecords);
    recordsLayout->addWidget(rbGewijzigd);

    auto *fieldsBox = new QGroupBox(QStringLiteral("Velden"), this);
    fieldsBox->setToolTip(QStringLiteral(
        "In het menu Bestand/Veldbeheer voor uitwisseling kunt u aangeven welke velden de persoonsvelden zijn"));
    rbAlleVelden = new QRadioButton(QStringLiteral("Alle &velden"), fieldsBox);
    rbAlleVelden->setChecked(true);
    rbPersoonsvelden = new QRadioButton(QStringLiteral("&Persoonsvelden"), fieldsBox);
    auto *fieldsLayout = new QVBoxLayout(fieldsBox);
    fieldsLayout->addWidget(rbAlleVelden);
    fieldsLayout->addWidget(rbPersoonsvelden);

    auto *choices = new QHBoxLayout;
    choices->addWidget(recordsBox);
    choices->addWidget(fieldsBox);

    cbCompressie = new QCheckBox(QStringLiteral("De bestandenset zal worden gecomprimeerd"), this);
    // Hidden, but WriteChangedRecordsCommand still sets it from and saves it to the system
    // variables.
    cbCompressie->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(selectionBox);
    layout->addLayout(choices);
    layout->addWidget(new QLabel(QStringLiteral("De bestandenset wordt weggeschreven naar"), this));
    // edtMap is assigned inside folderRow.
    layout->addWidget(folderRow(edtMap, this, [this] { chooseFolder(); }));
    layout->addWidget(cbCompressie);
    layout->addStretch();
}

// Runs its body only once per page: later calls return because the picker exists. If the standard
// selection is not taken, chosen keeps its default value and the label shows that value's
// description.
void TWriteChangesPage::pageShown()
{
    if (picker)
        return;
    picker = new TGetSelDlg(selectie, this);
    if (picker->StandardSelection(1))
        chosen = picker->result(SelectionKind::Members);
    lblSelectie->setText(chosen.description);
}

void TWriteChangesPage::chooseSelection()
{
    // Covers a call made before the page was ever shown, so picker is never null below.
    if (!picker)
        pageShown();
    // A cancelled choice keeps the previous selection and label.
    if (picker->Choose(SelectionKind::Members)) {
        chosen = picker->result(SelectionKind::Members);
        lblSelectie->setText(chosen.description);
    }
}

void TWriteChangesPage::chooseFolder()
{
    takeChosenFolder(edtMap);
}

bool TWriteChangesPage::allRecords() const
{
    return rbAlleRecords->isChecked();
}

bool TWriteChangesPage::personalFields() const
{
    return rbPersoonsvelden->isChecked();
}

QString TWriteChangesPage::folder() const
{
    return edtMap->text().trimmed();
}

void TWriteChangesPage::setFolder(const QString &folder)
{
    edtMap->setText(folder);
}

// Processing is checked by default and printing is not; the folder is prefilled from
// ChangedRecordsFolder.
TReadChangesPage::TReadChangesPage(QWidget *parent)
    : TUserDlgPage(Caption, 229, parent)
{
    setObjectName(QStringLiteral("tsInlezenWijzigingen"));
    auto *actions = new QGroupBox(QStringLiteral("Te ondernemen acties"), this);
    cbAfdrukken = new QCheckBox(QStringLiteral("Inhoud van bestand afdrukken"), actions);
    cbVerwerken = new QCheckBox(
        QStringLiteral("Bestand verwerken (de verwerkte wijzigingen worden als afgehandeld beschouwd)"), actions);
    cbVerwerken->setChecked(true);
    auto *actionsLayout = new QVBoxLayout(actions);
    actionsLayout->addWidget(cbAfdrukken);
    actionsLayout->addWidget(cbVerwerken);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(actions);
    layout->addWidget(new QLabel(QStringLiteral("De bestandenset wordt ingelezen van"), this));
    layout->addWidget(folderRow(edtMap, this, [this] { chooseFolder(); }));
    layout->addStretch();
    edtMap->setText(QDir::toNativeSeparators(ChangedRecordsFolder()));
}

bool TReadChangesPage::printContents() const
{
    return cbAfdrukken->isChecked();
}

bool TReadChangesPage::process() const
{
    return cbVerwerken->isChecked();
}

QString TReadChangesPage::folder() const
{
    return edtMap->text().trimmed();
}

void TReadChangesPage::chooseFolder()
{
    takeChosenFolder(edtMap);
}

// Shows a modal, read-only table. A row shorter than the headers gets empty cells through
// value(c), and cells beyond the header count are not shown. The Close button rejects, which ends
// exec.
void ShowRowsWindow(QWidget *parent, const QString &title, const QStringList &headers, const QList<QStringList> &rows)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgRijen"));
    dialog.setWindowTitle(title);
    auto *table = new QTableWidget(int(rows.size()), int(headers.size()), &dialog);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < headers.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
    table->resizeColumnsToContents();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(800, 400);
    dialog.exec();
}

// Runs the write page, writes the file and reports the count plus any warnings.
void WriteChangedRecordsCommand(TdmLeden &data, ClientDataset &selectie, QWidget *parent, Progress *progress)
{
    TUserDlg dialog(parent);
    auto *page = dialog.addPage<TWriteChangesPage>(selectie);
    page->setFolder(QDir::toNativeSeparators(ChangedRecordsFolder()));
    page->compressionBox()->setChecked(SysVars().GetBool(compressionCategory, changesKey, false));
    // Stretches the height by 260/150: a hint height of 300 gives 300*260/150 = 520.
    dialog.resize(dialog.sizeHint().width(), dialog.sizeHint().height() * 260 / 150);
    if (!dialog.execPage(page))
        return;
    ChangedRecordsWriteOptions options;
    options.folder = page->folder();
    options.allRecords = page->allRecords();
    options.personalFieldsOnly = page->personalFields();
    options.selection = page->selection();
    const ChangedRecordsWriteResult result = WriteChangedRecordsFile(data, options, progress);
    // A missing folder is shown as plain information, without the creation-error prefix that other
    // failures get.
    if (result.error == FolderMissingText) {
        ShowInformation(QStringLiteral("Info"), FolderMissingText);
        return;
    }
    if (!result.ok()) {
        ShowInformation(QStringLiteral("Fout"),
                        StoredMessageText(QStringLiteral("CreateFout"), QStringLiteral("Wijzigingenbestand")) + u'\n' +
                            result.error);
        return;
    }
    QString text = QStringLiteral("Aantal verwerkte records: %1").arg(result.count);
    for (const QString &warning : result.warnings)
        text += u'\n' + warning;
    ShowInformation(QStringLiteral("Info"), text);
    // Saved only after a successful write, so a failed or cancelled run keeps the previous folder
    // and compression setting.
    SysVars().SetString(pathsCategory, changesKey, page->folder());
    SysVars().SetBool(compressionCategory, changesKey, page->compressionBox()->isChecked());
}

// Declining the backup question shows advice and stops before any dialog opens.
void ReadChangedRecordsCommand(TdmLeden &data, QWidget *parent, Progress *progress)
{
    if (!AskConfirmation(QStringLiteral("Het is aan te bevelen vooraf een backup te maken.\nIs dat geregeld"))) {
        ShowInformation(QStringLiteral("Advies"),
                        QStringLiteral("Sluit het ledenscherm en kies de optie\nBackup van het menu Bestand"));
        return;
    }
    TUserDlg dialog(parent);
    auto *page = dialog.addPage<TReadChangesPage>();
    if (!dialog.execPage(page))
        return;
    // The file dialog starts in the page's folder; an empty result is a cancel.
    const QString fileName = ChangedRecordsDialogs().file(parent, page->folder());
    if (fileName.isEmpty())
        return;
    if (!QFileInfo(fileName).isFile()) {
        ShowStoredMessage(QStringLiteral("LeesWyzFt"));
        return;
    }
    // Printing loads the file on its own; processing below reads it again, so both, either or
    // neither may happen.
    if (page->printContents()) {
        QString error;
        const std::optional<QList<ChangedRecordRow>> rows = LoadChangedRecordsFile(fileName, &error);
        if (!rows) {
            ShowInformation(QStringLiteral("Fout"), error);
        } else if (rows->isEmpty()) {
            ShowInformation(QStringLiteral("Info"), QStringLiteral("Geen (geldige) ledenrecords"));
        } else {
            const QStringList headers = ChangedRecordPrintElements();
            QList<QStringList> lines;
            for (const ChangedRecordRow &row : *rows) {
                QStringList line;
                for (const QString &element : headers)
                    line << row.value(element).toString();
                lines << line;
            }
            ShowRowsWindow(parent, QStringLiteral("Afdrukken wijzigingenbestand"), headers, lines);
        }
    }
    if (!page->process())
        return;
    const ChangedRecordsReadResult result = ApplyChangedRecordsFile(data, fileName, progress);
    if (!result.ok) {
        ShowInformation(QStringLiteral("Fout"), result.error);
        return;
    }
    // Rows with errors are listed in their own window before the final count.
    if (!result.errors.isEmpty()) {
        ShowInformation(QStringLiteral("Info"), QStringLiteral("Er zijn fouten gevonden in het bestand:\nLEDEN\n"
                                                               "Records met fouten zijn niet verwerkt.\n"
                                                               "De fouten zullen worden afgedrukt"));
        QList<QStringList> lines;
        for (const ChangedRecordError &row : result.errors)
            lines << QStringList{row.recnr, row.naam, row.veld, row.omschr};
        ShowRowsWindow(
            parent, QStringLiteral("FOUTEN IN IMPORTBESTAND - Tabel: LEDEN"),
            {QStringLiteral("Recnr"), QStringLiteral("Naam"), QStringLiteral("Veld"), QStringLiteral("Omschr")}, lines);
    }
    // Reached whether or not some rows had errors; the count is the processed rows the result
    // reports.
    ShowInformation(QStringLiteral("Info"), QStringLiteral("Aantal verwerkte records: %1").arg(result.processed));
}
