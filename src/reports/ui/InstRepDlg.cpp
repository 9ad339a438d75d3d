/*
 * Manages the list or label definitions of one kind on a stack of pages: definition names, then
 * the lines of one open definition, and for labels a sheet page. The lines are rows of a dataset
 * owned by dmReport. The edit panel writes into the current row through setLineValue and
 * chooseField, which first put the row into edit mode; the dataset's signals redraw the panel.
 * updatingLine keeps these two directions apart: while the dialog writes to the dataset, the panel
 * is not redrawn, and panel changes are not written back. For labels, geometry holds the sheet of
 * the open definition: it is read on open, replaced by the sheet page, written into every saved
 * line and stored after each save. Leaving the lines page saves the pending line, applies the Kix
 * rules for labels and closes the dataset.
 */
#include "InstRepDlg.h"

#include "PagePreviews.h"
#include "ReportNameDlg.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "shared/Messages.h"
#include "shared/Money.h"
#include "shared/Procedures.h"
#include "shared/ui/WidgetKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The upper limit of the width spin. 0 is allowed as the lower end, and saveLine drops a line
// whose width is 0.
constexpr int largestLetters = 250;
// The upper limit of the regel, volgnr and kolom spins, which all start at 1.
constexpr int largestPosition = 999;

QSpinBox *wholeSpin(QWidget *parent, int minimum, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    return spin;
}

} // namespace

TInstRepDlg::TInstRepDlg(DefinitionKind kind, QWidget *parent)
    : QDialog(parent)
    , definitionKind(kind)
{
    setObjectName(QStringLiteral("InstRepDlg"));
    // The kind also decides below whether the Kix code is offered and whether the sheet page
    // exists.
    setWindowTitle(definitionKind == DefinitionKind::List ? QStringLiteral("Instellen ledenlijsten")
                                                          : QStringLiteral("Instellen etiketten"));
    // Built once. The field combo is filled in the same order, so a combo index is also a
    // catalogue index; showCurrentLine and chooseField rely on that.
    fieldCatalogue = BuildFieldCatalogue(CurrentMemberFields(), definitionKind == DefinitionKind::Label);

    pages = new QStackedWidget(this);
    // The stack holds the pages in this order: definitions, lines, then the sheet page, for labels
    // only. The page constants given to setCurrentIndex refer to these positions.
    pages->addWidget(createDefinitionsPage());
    pages->addWidget(createLinesPage());
    if (definitionKind == DefinitionKind::Label)
        pages->addWidget(createSheetPage());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    refreshDefinitions();
}

TInstRepDlg::~TInstRepDlg()
{
    // The dataset belongs to dmReport and outlives the dialog, so it is closed here whatever page
    // was open.
    lines().close();
}

int TInstRepDlg::currentPage() const
{
    return pages->currentIndex();
}

ClientDataset &TInstRepDlg::lines()
{
    // One dataset per definition kind. The dialog only borrows it; the grid model and the signal
    // connections point at the same object.
    return dmReport.DefinitionRows(definitionKind);
}

// --- Definitions ---------------------------------------------------------

QWidget *TInstRepDlg::createDefinitionsPage()
{
    auto *page = new QWidget(this);
    auto *group = new QGroupBox(
        definitionKind == DefinitionKind::List ? QStringLiteral("Lijsten") : QStringLiteral("Etiketten"), page);
    lstDefinities = new QListWidget(group);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(lstDefinities);

    btnToevoegen = new QPushButton(QStringLiteral("&Toevoegen"), page);
    btnWijzigen = new QPushButton(QStringLiteral("&Wijzigen"), page);
    btnVerwijderen = new QPushButton(QStringLiteral("&Verwijderen"), page);
    btnKopieren = new QPushButton(QStringLiteral("&Kopiëren"), page);
    btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), page);
    connect(btnToevoegen, &QPushButton::clicked, this, &TInstRepDlg::addDefinition);
    connect(btnWijzigen, &QPushButton::clicked, this, &TInstRepDlg::editDefinition);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TInstRepDlg::deleteDefinition);
    connect(btnKopieren, &QPushButton::clicked, this, &TInstRepDlg::copyDefinition);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstDefinities, &QListWidget::itemDoubleClicked, this, &TInstRepDlg::editDefinition);
    // Edit, delete and copy need a selected definition.
    connect(lstDefinities, &QListWidget::currentRowChanged, this, [this](int row) {
        for (QPushButton *button : {btnWijzigen, btnVerwijderen, btnKopieren})
            button->setEnabled(row >= 0);
    });

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btnToevoegen, btnWijzigen, btnVerwijderen, btnKopieren})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnSluiten);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    return page;
}

void TInstRepDlg::refreshDefinitions(const QString &select)
{
    lstDefinities->clear();
    lstDefinities->addItems(dmReport.DefinitionNames(definitionKind));
    const QList<QListWidgetItem *> found = lstDefinities->findItems(select, Qt::MatchExactly);
    // Selects the matching name, else the first definition, else nothing for an empty list.
    lstDefinities->setCurrentRow(found.isEmpty() ? (lstDefinities->count() > 0 ? 0 : -1)
                                                 : lstDefinities->row(found.first()));
    // Sets the buttons directly as well, so they match the selection even when the list is empty.
    for (QPushButton *button : {btnWijzigen, btnVerwijderen, btnKopieren})
        button->setEnabled(lstDefinities->currentRow() >= 0);
}

QString TInstRepDlg::selectedDefinition() const
{
    const QListWidgetItem *item = lstDefinities->currentItem();
    return item ? item->text() : QString();
}

QString TInstRepDlg::askDefinitionName()
{
    const QString prompt = definitionKind == DefinitionKind::List ? QStringLiteral("Naam van nieuwe lijst")
                                                                  : QStringLiteral("Naam van nieuw etiket");
    // An empty result means no usable name was given; every caller then does nothing.
    return NormaliseReportName(TReportNameDlg::ask(prompt, this));
}

void TInstRepDlg::addDefinition()
{
    const QString name = askDefinitionName();
    // A new name goes through the same path as an existing definition, straight to its lines page.
    if (!name.isEmpty())
        openDefinition(name);
}

void TInstRepDlg::editDefinition()
{
    const QString name = selectedDefinition();
    if (!name.isEmpty())
        openDefinition(name);
}

void TInstRepDlg::deleteDefinition()
{
    const QString name = selectedDefinition();
    if (name.isEmpty() || !AskConfirmation(QStringLiteral("Moet %1 worden verwijderd").arg(name)))
        return;
    QString error;
    // The list is refreshed even after a failed delete, so it shows what dmReport now holds.
    if (!dmReport.DeleteDefinition(definitionKind, name, &error))
        ShowError(error);
    refreshDefinitions();
}

void TInstRepDlg::copyDefinition()
{
    const QString from = selectedDefinition();
    if (from.isEmpty())
        return;
    const QString to = askDefinitionName();
    if (to.isEmpty())
        return;
    QString error;
    // The copy becomes the selected definition. On failure the selection stays as it was.
    if (dmReport.CopyDefinition(definitionKind, from, to, &error))
        refreshDefinitions(to);
    else
        ShowError(error);
}

void TInstRepDlg::openDefinition(const QString &name)
{
    // On failure the dataset's last error is shown and the dialog stays on the definitions page.
    if (!dmReport.OpenDefinition(definitionKind, name)) {
        Prompter::current().plain(lines().lastError());
        return;
    }
    currentName = name;
    if (definitionKind == DefinitionKind::Label) {
        QString problem;
        // Falls back to a new portrait sheet for the current printer page when no stored sheet is
        // returned.
        geometry =
            dmReport.LeesEtiketIndeling(name, &problem).value_or(NewLabelGeometry(CurrentPrinterPage(false), false));
        // Any problem reported while reading is passed on, whether or not a sheet was returned.
        ShowError(problem);
    }
    lblDefinitie->setText(
        (definitionKind == DefinitionKind::List ? QStringLiteral("Lijst: ") : QStringLiteral("Etiket: ")) + name);
    pages->setCurrentIndex(LinesPage);
    // Makes the first line current and fills the panel and the buttons for it.
    lines().first();
    showCurrentLine();
    updateLineControls();
}

// --- Lines -----------------------------------------------------------------

QWidget *TInstRepDlg::createLinesPage()
{
    const bool labels = definitionKind == DefinitionKind::Label;
    auto *page = new QWidget(this);
    lblDefinitie = new QLabel(page);

    grdRegels = new QTableView(page);
    // The grid reads the same dataset. Being read-only, it lets edits go only through the panel.
    lineModel = new DatasetTableModel(&lines(), this);
    lineModel->setReadOnly(true);
    new DatasetGridLink(grdRegels, lineModel);
    grdRegels->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRegels->horizontalHeader()->setStretchLastSection(true);

    linePanel = new QWidget(page);
    auto *form = new QFormLayout(linePanel);
    cbVeld = new QComboBox(linePanel);
    for (const VeldInfo &info : fieldCatalogue)
        cbVeld->addItem(info.displayName);
    form->addRow(QStringLiteral("Veld"), cbVeld);
    lblVasteTekst = new QLabel(QStringLiteral("Vaste tekst"), linePanel);
    edVasteTekst = new QLineEdit(linePanel);
    // Limited to 60 characters, the same as the stored expression.
    edVasteTekst->setMaxLength(FixedTextLength);
    // The text is stored between double quotes; one inside would end it.
    edVasteTekst->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"]*")), this));
    form->addRow(lblVasteTekst, edVasteTekst);
    spLetters = wholeSpin(linePanel, 0, largestLetters);
    form->addRow(QStringLiteral("Letters"), spLetters);
    if (labels) {
        // Only labels have regel and volgnr; lists use the kolom spin and store it in VOLGNR.
        spRegel = wholeSpin(linePanel, 1, largestPosition);
        spVolgnr = wholeSpin(linePanel, 1, largestPosition);
        form->addRow(QStringLiteral("Regel"), spRegel);
        form->addRow(QStringLiteral("Volgnr"), spVolgnr);
    } else {
        edKop = new QLineEdit(linePanel);
        // Column headings are limited to 40 characters.
        edKop->setMaxLength(40);
        spKolom = wholeSpin(linePanel, 1, largestPosition);
        cbTotaal = new QCheckBox(QStringLiteral("Totaliseren"), linePanel);
        form->addRow(QStringLiteral("Koptekst"), edKop);
        form->addRow(QStringLiteral("Kolom"), spKolom);
        form->addRow(QString(), cbTotaal);
    }

    // activated fires only on a user choice, so showCurrentLine setting the index does not
    // overwrite the line.
    connect(cbVeld, &QComboBox::activated, this, &TInstRepDlg::chooseField);
    // Every keystroke rewrites the expression as a quoted fixed text.
    connect(edVasteTekst, &QLineEdit::textEdited, this,
            [this](const QString &text) { setLineValue(QStringLiteral("EXPRESSIE"), FixedTextExpression(text)); });
    connect(spLetters, &QSpinBox::valueChanged, this,
            [this](int value) { setLineValue(QStringLiteral("LETTERS"), value); });
    if (labels) {
        connect(spRegel, &QSpinBox::valueChanged, this,
                [this](int value) { setLineValue(QStringLiteral("REGEL"), value); });
        connect(spVolgnr, &QSpinBox::valueChanged, this,
                [this](int value) { setLineValue(QStringLiteral("VOLGNR"), value); });
    } else {
        connect(edKop, &QLineEdit::textEdited, this,
                [this](const QString &text) { setLineValue(QStringLiteral("KOP"), text); });
        // A list column's position is kept in VOLGNR, the field that holds the sequence number of
        // a label line.
        connect(spKolom, &QSpinBox::valueChanged, this,
                [this](int value) { setLineValue(QStringLiteral("VOLGNR"), value); });
        // TOTAL is stored in the form BoolToDb gives; showCurrentLine counts any non-zero value as
        // checked.
        connect(cbTotaal, &QCheckBox::toggled, this,
                [this](bool on) { setLineValue(QStringLiteral("TOTAL"), BoolToDb(on)); });
    }

    btnVeldToevoegen = new QPushButton(QStringLiteral("&Toevoegen"), page);
    btnVeldVerwijderen = new QPushButton(QStringLiteral("&Verwijderen"), page);
    btnVeldOK = new QPushButton(QStringLiteral("&OK"), page);
    btnVeldAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), page);
    btnTerug = new QPushButton(QStringLiteral("&Sluiten"), page);
    connect(btnVeldToevoegen, &QPushButton::clicked, this, &TInstRepDlg::addLine);
    connect(btnVeldVerwijderen, &QPushButton::clicked, this, &TInstRepDlg::deleteLine);
    connect(btnVeldOK, &QPushButton::clicked, this, &TInstRepDlg::saveLine);
    connect(btnVeldAnnuleren, &QPushButton::clicked, this, &TInstRepDlg::cancelLine);
    connect(btnTerug, &QPushButton::clicked, this, &TInstRepDlg::leaveLines);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btnVeldToevoegen, btnVeldVerwijderen, btnVeldOK, btnVeldAnnuleren})
        buttons->addWidget(button);
    buttons->addStretch();
    if (labels) {
        btnPagina = new QPushButton(QStringLiteral("&Pagina"), page);
        connect(btnPagina, &QPushButton::clicked, this, &TInstRepDlg::openSheet);
        buttons->addWidget(btnPagina);
    }
    buttons->addWidget(btnTerug);

    ClientDataset &rows = lines();
    // Moving to another line, a reset and a state change all redraw the panel. A state change also
    // updates the buttons.
    connect(&rows, &ClientDataset::currentChanged, this, &TInstRepDlg::showCurrentLine);
    connect(&rows, &ClientDataset::resetDone, this, &TInstRepDlg::showCurrentLine);
    connect(&rows, &ClientDataset::stateChanged, this, [this] {
        showCurrentLine();
        updateLineControls();
    });

    auto *middle = new QHBoxLayout;
    middle->addWidget(grdRegels, 3);
    middle->addWidget(linePanel, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lblDefinitie);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    return page;
}

const VeldInfo *TInstRepDlg::entryOfCurrentLine() const
{
    // lines() is not const; the dataset is only read here.
    const ClientDataset &rows = const_cast<TInstRepDlg *>(this)->lines();
    // A fixed text is matched by its quoted expression, any other field by its display name.
    return FindCatalogueEntry(fieldCatalogue, rows.value(QStringLiteral("VELDNAAM")).toString(),
                              rows.value(QStringLiteral("EXPRESSIE")).toString());
}

void TInstRepDlg::showCurrentLine()
{
    // No redraw while the dialog itself is writing to the line. Also none before the panel exists,
    // because the dataset can signal while the pages are still being built.
    if (updatingLine || !linePanel)
        return;
    ClientDataset &rows = lines();
    // A line exists while a row is being edited or inserted, or when the open dataset has a record
    // to browse.
    const bool hasLine = rows.isOpen() && (rows.state() != DatasetState::Browse || !rows.isEmpty());
    linePanel->setEnabled(hasLine);
    // Without blockers, the spin's valueChanged would write the shown value straight back into the
    // line.
    const QSignalBlocker blockers[] = {QSignalBlocker(cbVeld), QSignalBlocker(edVasteTekst), QSignalBlocker(spLetters)};
    const VeldInfo *entry = hasLine ? entryOfCurrentLine() : nullptr;
    // The entry's offset in the catalogue is its combo index. Without an entry the combo is
    // cleared to −1.
    cbVeld->setCurrentIndex(entry ? int(entry - fieldCatalogue.constData()) : -1);
    const bool fixedText = entry && entry->isFixedText();
    lblVasteTekst->setVisible(fixedText);
    edVasteTekst->setVisible(fixedText);
    edVasteTekst->setText(fixedText ? FixedTextOf(rows.value(QStringLiteral("EXPRESSIE")).toString()) : QString());
    spLetters->setValue(hasLine ? rows.value(QStringLiteral("LETTERS")).toInt() : 0);
    // Without a line the controls show 1 for volgnr or kolom and for regel, and 0 for the width.
    const int volgnr = hasLine ? rows.value(QStringLiteral("VOLGNR")).toInt() : 1;
    if (definitionKind == DefinitionKind::Label) {
        const QSignalBlocker blockRegel(spRegel);
        const QSignalBlocker blockVolgnr(spVolgnr);
        spRegel->setValue(hasLine ? rows.value(QStringLiteral("REGEL")).toInt() : 1);
        spVolgnr->setValue(volgnr);
    } else {
        const QSignalBlocker blockKop(edKop);
        const QSignalBlocker blockKolom(spKolom);
        const QSignalBlocker blockTotaal(cbTotaal);
        edKop->setText(hasLine ? rows.value(QStringLiteral("KOP")).toString() : QString());
        spKolom->setValue(volgnr);
        // Only fields that hold an amount can be totalled.
        cbTotaal->setEnabled(entry && entry->amount);
        cbTotaal->setChecked(hasLine && rows.value(QStringLiteral("TOTAL")).toInt() != 0);
    }
}

void TInstRepDlg::updateLineControls()
{
    const ClientDataset &rows = lines();
    const bool editing = rows.isEditing();
    btnVeldOK->setEnabled(editing);
    btnVeldAnnuleren->setEnabled(editing);
    // Delete is offered while editing, where it cancels an insert, or when there is a saved line.
    btnVeldVerwijderen->setEnabled(editing || !rows.isEmpty());
}

bool TInstRepDlg::ensureEditing()
{
    ClientDataset &rows = lines();
    // Insert or Edit already counts as editing.
    if (rows.state() != DatasetState::Browse)
        return true;
    // With no lines there is nothing to edit, so panel changes are dropped until a line is added.
    if (rows.isEmpty())
        return false;
    // Without the flag, the state change from edit() would redraw the panel from the stored values
    // and undo the control the user just changed.
    updatingLine = true;
    const bool editing = rows.edit();
    updatingLine = false;
    updateLineControls();
    return editing;
}

void TInstRepDlg::setLineValue(const QString &field, const QVariant &value)
{
    // Ignores writes that the dialog triggers itself, and any write for which no row can be put
    // into edit mode.
    if (updatingLine || !ensureEditing())
        return;
    // Keeps the dataset's change signals from redrawing the panel while the value is being
    // written.
    updatingLine = true;
    lines().setValue(field, value);
    updatingLine = false;
}

void TInstRepDlg::chooseField(int index)
{
    // An index outside the catalogue, or a line that cannot be edited, leaves the line as it is.
    if (index < 0 || index >= fieldCatalogue.size() || !ensureEditing())
        return;
    const VeldInfo &info = fieldCatalogue[index];
    ClientDataset &rows = lines();
    updatingLine = true;
    // Choosing a field replaces the name, width, expression, type and amount flag, so a width
    // typed earlier is overwritten by the field's usual width.
    rows.setValue(QStringLiteral("VELDNAAM"), info.displayName);
    rows.setValue(QStringLiteral("LETTERS"), info.width);
    rows.setValue(QStringLiteral("EXPRESSIE"), info.expression);
    rows.setValue(QStringLiteral("VELDTYPE"), QString(info.type));
    rows.setValue(QStringLiteral("ISBEDRAG"), BoolToDb(info.amount));
    // The Kix line is marked with attribute "K"; any other field clears the attribute.
    rows.setValue(QStringLiteral("ATTRIB"),
                  info.expression == KixExpression ? QVariant(QStringLiteral("K")) : QVariant());
    // For lists the heading starts as the display name, and a field that holds no amount cannot be
    // totalled.
    if (definitionKind == DefinitionKind::List) {
        rows.setValue(QStringLiteral("KOP"), info.displayName);
        if (!info.amount)
            rows.setValue(QStringLiteral("TOTAL"), 0);
    }
    updatingLine = false;
    // Redraws once after all writes, which also shows or hides the fixed-text box.
    showCurrentLine();
}

int TInstRepDlg::largestValue(const QString &field) const
{
    const ClientDataset &rows = const_cast<TInstRepDlg *>(this)->lines();
    const int column = rows.fieldIndex(field);
    int largest = 0;
    // Scans every record. An empty definition gives 0, so its first line gets 1.
    for (int position = 0; position < rows.recordCount(); ++position)
        largest = std::max(largest, rows.valueAt(position, column).toInt());
    return largest;
}

void TInstRepDlg::writeGeometryInto(ClientDataset &rows) const
{
    // Each line carries the whole sheet. Lengths are stored as two-decimal text such as "21.00".
    rows.setValue(QStringLiteral("BANEN"), int(geometry.lanes));
    rows.setValue(QStringLiteral("RIJEN"), int(geometry.rows));
    rows.setValue(QStringLiteral("BAANBREED"), StoredLengthText(geometry.labelWidth));
    rows.setValue(QStringLiteral("TUSSENVERT"), StoredLengthText(geometry.verticalGap));
    rows.setValue(QStringLiteral("TUSSENHORI"), StoredLengthText(geometry.horizontalGap));
    rows.setValue(QStringLiteral("RIJHOOGTE"), StoredLengthText(geometry.labelHeight));
    rows.setValue(QStringLiteral("LEFTMARGE"), StoredLengthText(geometry.leftMargin));
    rows.setValue(QStringLiteral("TOPMARGE"), StoredLengthText(geometry.topMargin));
    rows.setValue(QStringLiteral("LANDSCAPE"), BoolToDb(geometry.landscape));
}

void TInstRepDlg::addLine()
{
    ClientDataset &rows = lines();
    // A pending line is saved first. If it is refused, no new line is started.
    if (rows.state() != DatasetState::Browse && !saveLine())
        return;
    const int volgnr = largestValue(QStringLiteral("VOLGNR")) + 1;
    // A new label line goes on a regel below all existing ones, so it starts out alone on its
    // line.
    const int regel = definitionKind == DefinitionKind::Label ? largestValue(QStringLiteral("REGEL")) + 1 : 0;
    // Keeps the insert and the first writes from redrawing the panel halfway through.
    updatingLine = true;
    const bool inserted = rows.insert();
    if (inserted) {
        rows.setValue(QStringLiteral("REPORT"), currentName);
        rows.setValue(QStringLiteral("VOLGNR"), volgnr);
        if (definitionKind == DefinitionKind::Label)
            rows.setValue(QStringLiteral("REGEL"), regel);
        else
            rows.setValue(QStringLiteral("TOTAL"), 0);
    }
    updatingLine = false;
    if (!inserted)
        return;
    updateLineControls();
    // Fills the new line from the first catalogue entry; the row is in Insert, so ensureEditing
    // allows it.
    chooseField(0);
    // When the model reports a row for the new record, the grid moves to it.
    if (const int row = lineModel->insertRow(); row >= 0)
        grdRegels->setCurrentIndex(lineModel->index(row, 0));
    cbVeld->setFocus();
}

bool TInstRepDlg::saveLine()
{
    ClientDataset &rows = lines();
    if (rows.state() == DatasetState::Browse)
        return true;
    // A line without width prints nothing: it is dropped rather than saved.
    if (rows.value(QStringLiteral("LETTERS")).toInt() <= 0) {
        // Cancelling an insert discards the line entirely.
        rows.cancel();
        return true;
    }
    // Looked up before the writes below, from the name and expression as they stand.
    const VeldInfo *entry = entryOfCurrentLine();
    updatingLine = true;
    rows.setValue(QStringLiteral("REPORT"), currentName);
    if (entry) {
        // Brings the expression, type and amount flag back in line with the catalogue entry. A
        // fixed text is taken from the edit box.
        rows.setValue(QStringLiteral("EXPRESSIE"),
                      entry->isFixedText() ? FixedTextExpression(edVasteTekst->text()) : entry->expression);
        rows.setValue(QStringLiteral("VELDTYPE"), QString(entry->type));
        rows.setValue(QStringLiteral("ISBEDRAG"), BoolToDb(entry->amount));
        if (definitionKind == DefinitionKind::List && !entry->amount)
            rows.setValue(QStringLiteral("TOTAL"), 0);
    }
    // Label lines are given the current sheet on every save.
    if (definitionKind == DefinitionKind::Label)
        writeGeometryInto(rows);
    updatingLine = false;
    // A refused line stays in edit, with the reason shown by the data module.
    if (!rows.post())
        return false;
    // The sheet is stored only after the line was accepted. A failure there is shown, but the line
    // still counts as saved.
    if (QString error;
        definitionKind == DefinitionKind::Label && !dmReport.BewaarEtiketIndeling(currentName, geometry, &error))
        ShowError(error);
    return true;
}

void TInstRepDlg::cancelLine()
{
    // The dataset's state change redraws the panel with the stored values.
    lines().cancel();
}

void TInstRepDlg::deleteLine()
{
    ClientDataset &rows = lines();
    // A line that was never saved is dropped without asking.
    if (rows.state() == DatasetState::Insert) {
        rows.cancel();
        return;
    }
    if (rows.isEmpty())
        return;
    // The question names the field as stored, not one just chosen in the panel, whenever the
    // dataset holds an old value.
    const QString veldnaam = rows.oldValue(QStringLiteral("VELDNAAM")).isValid()
                                 ? rows.oldValue(QStringLiteral("VELDNAAM")).toString()
                                 : rows.value(QStringLiteral("VELDNAAM")).toString();
    if (AskConfirmation(QStringLiteral("Moet het veld \"%1\" worden verwijderd").arg(veldnaam)))
        rows.remove();
}

bool TInstRepDlg::leaveLines()
{
    // A refused line keeps the user on the lines page.
    if (!saveLine())
        return false;
    // The Kix rules are checked against the current label width; a failure keeps the definition
    // open on the lines page.
    if (QString error;
        definitionKind == DefinitionKind::Label && !dmReport.ApplyKixRules(currentName, geometry.labelWidth, &error)) {
        ShowError(error);
        return false;
    }
    // The dataset is closed before the definitions are listed again with this definition selected.
    lines().close();
    pages->setCurrentIndex(DefinitionsPage);
    refreshDefinitions(currentName);
    return true;
}

void TInstRepDlg::openSheet()
{
    // The pending line is saved first; the sheet page then shows the geometry member.
    if (!saveLine())
        return;
    showSheet();
    pages->setCurrentIndex(SheetPage);
}

// --- Sheet -----------------------------------------------------------------

QDoubleSpinBox *TInstRepDlg::centimetreSpin(double minimum)
{
    // Lengths in cm to two decimals, from the given minimum up to 99 cm.
    auto *spin = new QDoubleSpinBox(this);
    spin->setDecimals(2);
    spin->setSingleStep(0.01);
    spin->setRange(minimum, 99);
    connect(spin, &QDoubleSpinBox::valueChanged, this, &TInstRepDlg::sheetChanged);
    return spin;
}

QWidget *TInstRepDlg::createSheetPage()
{
    auto *page = new QWidget(this);
    auto *labelGroup = new QGroupBox(QStringLiteral("Etiket"), page);
    // Both start at 1, so a sheet taken from the controls always has lanes and rows, and
    // DeriveMargins always fills its margins.
    spBanen = wholeSpin(labelGroup, 1, 99);
    spRijen = wholeSpin(labelGroup, 1, 99);
    connect(spBanen, &QSpinBox::valueChanged, this, &TInstRepDlg::sheetChanged);
    connect(spRijen, &QSpinBox::valueChanged, this, &TInstRepDlg::sheetChanged);
    spBreedte = centimetreSpin(1);
    // The label is at least 1 cm wide and 0.5 cm high.
    spHoogte = centimetreSpin(0.5);
    spTussenBanen = centimetreSpin(0);
    spTussenRijen = centimetreSpin(0);
    auto *labelForm = new QFormLayout(labelGroup);
    labelForm->addRow(QStringLiteral("Aantal banen"), spBanen);
    labelForm->addRow(QStringLiteral("Aantal rijen"), spRijen);
    labelForm->addRow(QStringLiteral("Breedte"), spBreedte);
    labelForm->addRow(QStringLiteral("Hoogte"), spHoogte);
    labelForm->addRow(QStringLiteral("Ruimte tussen de banen"), spTussenBanen);
    labelForm->addRow(QStringLiteral("Ruimte tussen de rijen"), spTussenRijen);

    auto *pageGroup = new QGroupBox(QStringLiteral("Paginainstelling"), page);
    spBovenMarge = centimetreSpin(0);
    spLinkerMarge = centimetreSpin(0);
    cbLandscape = new QCheckBox(QStringLiteral("Landscape"), pageGroup);
    // Turning the page resets the top and left margins to the printer's for the new orientation.
    connect(cbLandscape, &QCheckBox::toggled, this, &TInstRepDlg::orientationChanged);
    auto *pageForm = new QFormLayout(pageGroup);
    pageForm->addRow(QStringLiteral("Boven marge"), spBovenMarge);
    pageForm->addRow(QStringLiteral("Linker marge"), spLinkerMarge);
    pageForm->addRow(QString(), cbLandscape);

    auto *previewGroup = new QGroupBox(QStringLiteral("Voorbeeld"), page);
    preview = new LabelSheetPreview(previewGroup);
    auto *previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(preview);

    btnPaginaOK = new QPushButton(QStringLiteral("&OK"), page);
    btnPaginaAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), page);
    connect(btnPaginaOK, &QPushButton::clicked, this, &TInstRepDlg::acceptSheet);
    // Leaves geometry as it was, dropping any change made on the sheet page.
    connect(btnPaginaAnnuleren, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(LinesPage); });

    auto *settings = new QVBoxLayout;
    settings->addWidget(labelGroup);
    settings->addWidget(pageGroup);
    settings->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(settings);
    top->addWidget(previewGroup, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(MakeOkCancelRow(btnPaginaOK, btnPaginaAnnuleren, page));
    return page;
}

void TInstRepDlg::showSheet()
{
    {
        // Also blocks the landscape box, so showing a stored sheet does not reset its margins to
        // the printer's. The preview is redrawn once, afterwards.
        const QSignalBlocker blockers[] = {
            QSignalBlocker(spBanen),      QSignalBlocker(spRijen),       QSignalBlocker(spBreedte),
            QSignalBlocker(spHoogte),     QSignalBlocker(spTussenBanen), QSignalBlocker(spTussenRijen),
            QSignalBlocker(spBovenMarge), QSignalBlocker(spLinkerMarge), QSignalBlocker(cbLandscape)};
        spBanen->setValue(geometry.lanes);
        spRijen->setValue(geometry.rows);
        spBreedte->setValue(geometry.labelWidth / 100.0);
        spHoogte->setValue(geometry.labelHeight / 100.0);
        spTussenBanen->setValue(geometry.horizontalGap / 100.0);
        spTussenRijen->setValue(geometry.verticalGap / 100.0);
        spBovenMarge->setValue(geometry.topMargin / 100.0);
        spLinkerMarge->setValue(geometry.leftMargin / 100.0);
        cbLandscape->setChecked(geometry.landscape);
    }
    sheetChanged();
}

EtiketIndeling TInstRepDlg::sheetFromControls() const
{
    EtiketIndeling sheet;
    // The spin range of 1 to 99 fits in quint16.
    sheet.lanes = quint16(spBanen->value());
    sheet.rows = quint16(spRijen->value());
    sheet.labelWidth = HundredthsFromCentimetres(spBreedte->value());
    sheet.labelHeight = HundredthsFromCentimetres(spHoogte->value());
    sheet.horizontalGap = HundredthsFromCentimetres(spTussenBanen->value());
    sheet.verticalGap = HundredthsFromCentimetres(spTussenRijen->value());
    sheet.topMargin = HundredthsFromCentimetres(spBovenMarge->value());
    sheet.leftMargin = HundredthsFromCentimetres(spLinkerMarge->value());
    sheet.landscape = cbLandscape->isChecked();
    // The bottom and right margins come from the printer page in the chosen orientation.
    DeriveMargins(sheet, CurrentPrinterPage(sheet.landscape));
    return sheet;
}

void TInstRepDlg::sheetChanged()
{
    // No preview exists until the sheet page is built, and never for list definitions.
    if (!preview)
        return;
    const EtiketIndeling sheet = sheetFromControls();
    preview->setSheet(sheet, CurrentPrinterPage(sheet.landscape));
}

void TInstRepDlg::orientationChanged(bool landscape)
{
    const PrinterPage page = CurrentPrinterPage(landscape);
    {
        const QSignalBlocker blockTop(spBovenMarge);
        const QSignalBlocker blockLeft(spLinkerMarge);
        // Only the top and left margins change; the sizes, gaps and counts stay as the user set
        // them.
        spBovenMarge->setValue(page.unprintableTop / 100.0);
        spLinkerMarge->setValue(page.unprintableLeft / 100.0);
    }
    sheetChanged();
}

void TInstRepDlg::acceptSheet()
{
    const EtiketIndeling sheet = sheetFromControls();
    // The data module checks and stores the sheet. If it refuses, the sheet page stays open and
    // geometry is left unchanged.
    if (QString error; !dmReport.AcceptLabelGeometry(currentName, sheet, CurrentPrinterPage(sheet.landscape), &error)) {
        ShowError(error);
        return;
    }
    // The new sheet reaches the lines at their next save.
    geometry = sheet;
    pages->setCurrentIndex(LinesPage);
}

void TInstRepDlg::reject()
{
    // Close and Escape go back one page at a time. From the sheet page the sheet edits are
    // dropped; from the lines page the definition is left as on Sluiten, and the dialog closes
    // only from the definitions page.
    switch (currentPage()) {
    case SheetPage:
        pages->setCurrentIndex(LinesPage);
        return;
    case LinesPage:
        // If the line or the Kix rules are refused, the dialog stays open on the lines page.
        if (!leaveLines())
            return;
        break;
    default:
        break;
    }
    QDialog::reject();
}
