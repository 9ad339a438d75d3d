/*
 * Builds and runs the "Selectie opties" dialog. The constructor puts a member-selection row at the
 * top, one mode-specific page inside a stacked widget, and an OK/Annuleren row at the bottom.
 * Widget pointers for pages that were not built stay null, and updateOk, showDescriptions and
 * runExport check those nulls to tell the modes apart. The TGetSelDlg picker holds the member and
 * invoice selections that the labels and every run method read. OK calls run, which picks one runX
 * method by mode; that method gathers the input, asks for confirmation where needed, calls the
 * bulk operation and reports the result.
 */
#include "SelOptDlg.h"

#include "GetSelDlg.h"

#include "core/ui/ProgressDlg.h"
#include "data/ClientDataset.h"
#include "export/SelectionExport.h"
#include "members/DmLeden.h"
#include "selections/SelectionOptions.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indexed by int(SelOptMode), so the order must follow the enum values: Mark 0, Count 1,
// ExportMembers 2, Cancel 3, Change 4, Groups 5, ExportInvoices 6. For example, Cancel (3) gets
// "Op&zeggen/Overzetten".
const QStringList pageCaptions = {QStringLiteral("&Merken"),
                                  QStringLiteral("&Tellen"),
                                  QStringLiteral("&Exporteren"),
                                  QStringLiteral("Op&zeggen/Overzetten"),
                                  QStringLiteral("&Collectief wijzigen"),
                                  QStringLiteral("&Groepssamenstelling"),
                                  QStringLiteral("&Exporteren")};

// Removes every '&' mnemonic marker so a caption can serve as a window title or group-box title,
// e.g. "Op&zeggen/Overzetten" becomes "Opzeggen/Overzetten".
QString withoutAmpersand(QString text)
{
    return text.remove(u'&');
}

// Builds a vertical radio group where each button's id is its index in captions and its object
// name is prefix plus that index (e.g. "rbMerken2"). Callers cast checkedId() straight to an enum,
// so the captions must be listed in that enum's order. captions must not be empty, because the
// first button is checked.
QButtonGroup *radioGroup(QGroupBox *box, const QStringList &captions, const QString &prefix)
{
    auto *group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions[i], box);
        button->setObjectName(prefix + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    // Checking the first button means checkedId() is never -1 before the user acts, so the enum
    // casts in the run methods always get a valid id.
    group->button(0)->setChecked(true);
    return group;
}

// Converts a "label|pattern|label|pattern" filter string into Qt's ";;"-separated form. For
// example, "XML|*.xml|Alle bestanden|*.*" becomes "XML (*.xml);;Alle bestanden (*.*)". A trailing
// unpaired part is dropped because the loop needs i + 1 to be in range.
QString saveFileName(QWidget *parent, const QString &filter, const QString &suffix)
{
    const QStringList parts = filter.split(u'|');
    QString filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters += (filters.isEmpty() ? QString() : QStringLiteral(";;")) + parts[i] + QStringLiteral(" (") +
                   parts[i + 1] + u')';
    QFileDialog dialog(parent, QStringLiteral("Opslaan als"), QString(), filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // QFileDialog appends this suffix when the typed name has no extension.
    dialog.setDefaultSuffix(suffix);
    // An empty string means the user cancelled. chooseFile then keeps the previous file name.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

// Reads the group codes for the Groepssamenstelling combo box in code order, trimmed of padding.
// If the query fails, the list is empty, so the combo box offers nothing.
QStringList groupCodes()
{
    QStringList codes;
    QSqlQuery query = Connection::defaultConnection()->query();
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT GROEPSCODE FROM V_GROEPEN ORDER BY GROEPSCODE")))
        while (query.next())
            codes << query.value(0).toString().trimmed();
    return codes;
}

} // namespace

// fileChooser starts as the QFileDialog-based saveFileName and can be swapped later through
// setFileChooser.
TSelOptDlg::TSelOptDlg(SelOptMode mode, TdmLeden &data, ClientDataset &selectie, QWidget *parent)
    : QDialog(parent)
    , currentMode(mode)
    , data(data)
    , selectie(selectie)
    , fileChooser(saveFileName)
{
    setObjectName(QStringLiteral("TSelOptDlg"));
    // The export modes and Change get a wider minimum width further down, because their pages
    // place two columns side by side.
    const bool exporting = mode == SelOptMode::ExportMembers || mode == SelOptMode::ExportInvoices;
    setWindowTitle(mode == SelOptMode::ExportMembers    ? QStringLiteral("Exporteren Leden")
                   : mode == SelOptMode::ExportInvoices ? QStringLiteral("Exporteren Nota's")
                                                        : withoutAmpersand(pageCaptions[int(mode)]));
    // The selection dataset is opened before the picker is built on top of it.
    selectie.open();
    selectionPicker = new TGetSelDlg(selectie, this);
    selectionPicker->StandardSelection(1);
    selectionPicker->StandardSelection(13);

    auto *layout = new QVBoxLayout(this);
    auto *membersBox = new QGroupBox(QStringLiteral("Ledenselectie"), this);
    auto *membersRow = new QHBoxLayout(membersBox);
    lblLeden = new QLabel(membersBox);
    lblLeden->setObjectName(QStringLiteral("lblLedenSelectie"));
    QPushButton *membersButton = MakeButton(QStringLiteral("btnLedenSelectie"), QStringLiteral(" ..."), membersBox);
    membersButton->setToolTip(QStringLiteral("Een andere ledenselectie kiezen"));
    membersRow->addWidget(lblLeden, 1);
    membersRow->addWidget(membersButton);
    connect(membersButton, &QPushButton::clicked, this, [this] { chooseSelection(SelectionKind::Members); });
    layout->addWidget(membersBox);

    // Only one page is ever added to the stacked widget. It is chosen by mode, and Count needs no
    // input, so it gets an empty widget.
    auto *pageBox = new QGroupBox(withoutAmpersand(pageCaptions[int(mode)]), this);
    pageBox->setObjectName(QStringLiteral("pgPagina"));
    auto *pageLayout = new QVBoxLayout(pageBox);
    pages = new QStackedWidget(pageBox);
    pageLayout->addWidget(pages);
    QWidget *page = nullptr;
    switch (mode) {
    case SelOptMode::Mark:
        page = buildMarkPage();
        break;
    case SelOptMode::Count:
        page = new QWidget(pages);
        break;
    case SelOptMode::Cancel:
        page = buildCancelPage();
        break;
    case SelOptMode::ExportMembers:
    case SelOptMode::ExportInvoices:
        page = buildExportPage();
        break;
    case SelOptMode::Change:
        page = buildChangePage();
        break;
    case SelOptMode::Groups:
        page = buildGroupPage();
        break;
    }
    pages->addWidget(page);
    layout->addWidget(pageBox, 1);

    btnOK = MakeButton(QStringLiteral("btnOK"), QStringLiteral("&OK"), this);
    QPushButton *cancel = MakeButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), this);
    btnOK->setDefault(true);
    // OK does not close the dialog directly. run decides whether to accept based on what the
    // operation returned.
    connect(btnOK, &QPushButton::clicked, this, &TSelOptDlg::run);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(MakeOkCancelRow(btnOK, cancel, this));
    setMinimumWidth(exporting || mode == SelOptMode::Change ? 560 : 420);
    // Both calls run after every widget exists, because updateOk dereferences btnOK and
    // showDescriptions dereferences lblLeden.
    showDescriptions();
    updateOk();
}

TSelOptDlg::~TSelOptDlg() = default;

// Returns a reference owned by the picker, so it stays valid only while the dialog exists. It is
// read fresh on each call, so a new choice in the picker is seen at once.
const SelectionResult &TSelOptDlg::memberSelection() const
{
    return selectionPicker->result(SelectionKind::Members);
}

const SelectionResult &TSelOptDlg::invoiceSelection() const
{
    return selectionPicker->result(SelectionKind::Invoices);
}

// Refreshes the labels each time the dialog is shown, so selections changed through picker()
// before exec() are reflected.
void TSelOptDlg::showEvent(QShowEvent *event)
{
    showDescriptions();
    QDialog::showEvent(event);
}

void TSelOptDlg::showDescriptions()
{
    lblLeden->setText(memberSelection().description);
    // lblNotas exists only in ExportInvoices mode. It is created by buildExportPage.
    if (lblNotas)
        lblNotas->setText(invoiceSelection().description);
}

void TSelOptDlg::chooseSelection(SelectionKind kind)
{
    // The labels are only rewritten when the picker reports that a selection was actually chosen.
    if (selectionPicker->Choose(kind))
        showDescriptions();
}

QWidget *TSelOptDlg::buildMarkPage()
{
    auto *box = new QGroupBox(QStringLiteral("Merktekens"), pages);
    // Button ids 0, 1 and 2 are cast to MarkAction in runMark, so this caption order is part of
    // that contract.
    grpMerken =
        radioGroup(box, {QStringLiteral("&Vervangen"), QStringLiteral("&Toevoegen"), QStringLiteral("Ver&wijderen")},
                   QStringLiteral("rbMerken"));
    return box;
}

QWidget *TSelOptDlg::buildCancelPage()
{
    auto *page = new QWidget(pages);
    auto *layout = new QVBoxLayout(page);
    auto *options = new QGroupBox(QStringLiteral("Opties"), page);
    auto *group = radioGroup(options, {QStringLiteral("Opzeggen"), QStringLiteral("Opzeggen en Naar historie")},
                             QStringLiteral("rbOpzeggen"));
    group->button(0)->setToolTip(QStringLiteral("Het veld 'opzegdatum' zal worden gevuld met een op te geven datum"));
    group->button(1)->setToolTip(
        QStringLiteral("Er zal een kopie van de records worden overgezet naar een ander bestand"));
    // runCancel reads only this second button. The first option is the default, meaning "not to
    // history".
    rbHistorie = qobject_cast<QRadioButton *>(group->button(1));
    auto *dateBox = new QGroupBox(QStringLiteral("Te gebruiken opzegdatum"), page);
    auto *dateRow = new QHBoxLayout(dateBox);
    edtDatum = new QLineEdit(dateBox);
    edtDatum->setObjectName(QStringLiteral("edtOpzegdatum"));
    // In a Qt input mask '9' requires a digit, so a partly filled date cannot pass as complete.
    // '_' is shown for unfilled positions.
    edtDatum->setInputMask(QStringLiteral("99-99-9999;_"));
    edtDatum->setText(DateToText(Today()));
    edtDatum->setMaximumWidth(120);
    dateRow->addWidget(edtDatum);
    dateRow->addStretch();
    // Picking either option moves focus to the date field, because both options use the date.
    connect(group, &QButtonGroup::idClicked, this, [this] { edtDatum->setFocus(); });
    auto *warning = new QLabel(
        QStringLiteral("Alleen leden met een openstaand bedrag gelijk aan nul zullen worden overgezet"), page);
    warning->setStyleSheet(QStringLiteral("color: red"));
    warning->setWordWrap(true);
    layout->addWidget(options);
    layout->addWidget(dateBox);
    layout->addWidget(warning);
    layout->addStretch();
    return page;
}

QWidget *TSelOptDlg::buildExportPage()
{
    auto *page = new QWidget(pages);
    auto *layout = new QVBoxLayout(page);
    auto *formats = new QGroupBox(QStringLiteral("Bestandsformaat"), page);
    formats->setObjectName(QStringLiteral("rgBestandsformaat"));
    // Ids 0 to 3 follow the caption order and are turned into an ExportFormat by
    // ExportFormatOfChoice in chooseFile and runExport.
    grpFormaat = radioGroup(
        formats, {QStringLiteral("XML"), QStringLiteral("CSV"), QStringLiteral("ASCII"), QStringLiteral("DBF")},
        QStringLiteral("rbFormaat"));
    // Changing the format clears the chosen file name, because that name was picked with the
    // previous format's filter and extension, and updateOk then disables OK.
    connect(grpFormaat, &QButtonGroup::idClicked, this, [this] { edtBestand->clear(), updateOk(); });
    auto *nameBox = new QGroupBox(QStringLiteral("Bestandsnaam"), page);
    auto *nameRow = new QHBoxLayout(nameBox);
    edtBestand = new QLineEdit(nameBox);
    edtBestand->setObjectName(QStringLiteral("edtBestandsnaam"));
    // The field is read-only, so its text can only come from chooseFile. This means a non-empty
    // name has always passed through the file chooser.
    edtBestand->setReadOnly(true);
    QPushButton *browse = MakeButton(QStringLiteral("btnZoek"), QStringLiteral(" ..."), nameBox);
    connect(browse, &QPushButton::clicked, this, &TSelOptDlg::chooseFile);
    nameRow->addWidget(edtBestand, 1);
    nameRow->addWidget(browse);
    auto *top = new QHBoxLayout;
    top->addWidget(formats);
    top->addWidget(nameBox, 1);
    layout->addLayout(top);
    // Invoice export returns early with only the invoice-selection panel. lstBeschikbaar and
    // lstExport stay null, which updateOk and runExport treat as "no field lists".
    if (currentMode == SelOptMode::ExportInvoices) {
        auto *invoices = new QGroupBox(QStringLiteral("Notaselectie"), page);
        pnlNotas = invoices;
        auto *row = new QHBoxLayout(invoices);
        lblNotas = new QLabel(invoices);
        lblNotas->setObjectName(QStringLiteral("lblNotaSelectie"));
        QPushButton *choose = MakeButton(QStringLiteral("btnNotaSelectie"), QStringLiteral(" ..."), invoices);
        choose->setToolTip(QStringLiteral("Een andere notaselectie kiezen"));
        connect(choose, &QPushButton::clicked, this, [this] { chooseSelection(SelectionKind::Invoices); });
        row->addWidget(lblNotas, 1);
        row->addWidget(choose);
        layout->addWidget(invoices);
        layout->addStretch();
        return page;
    }
    pnlVelden = new QWidget(page);
    auto *lists = new QHBoxLayout(pnlVelden);
    lstBeschikbaar = new QListWidget(pnlVelden);
    lstBeschikbaar->setObjectName(QStringLiteral("lstBeschikbaar"));
    lstExport = new QListWidget(pnlVelden);
    lstExport->setObjectName(QStringLiteral("lstExportvelden"));
    for (QListWidget *list : {lstBeschikbaar, lstExport})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only visible, stored, non-binary fields other than MEMO can be exported. Each item shows the
    // display label (or the field name when the label is blank) and keeps the field name under
    // Qt::UserRole for runExport.
    for (const FieldInfo &field : data.MemberFieldsForLists())
        if (field.visible && !field.calculated && field.type != FieldType::Bytes &&
            field.name != QLatin1String("MEMO")) {
            auto *item = new QListWidgetItem(field.displayLabel.trimmed().isEmpty() ? field.name : field.displayLabel,
                                             lstBeschikbaar);
            item->setData(Qt::UserRole, field.name);
        }
    auto *buttons = new QVBoxLayout;
    // Each tuple is the object name, the caption, the direction (true moves into the export list)
    // and whether all items move or only the selected ones.
    const QList<std::tuple<QString, QString, bool, bool>> moves = {
        {QStringLiteral("btnNaar"), QStringLiteral(">"), true, false},
        {QStringLiteral("btnTerug"), QStringLiteral("<"), false, false},
        {QStringLiteral("btnAllesNaar"), QStringLiteral(">>"), true, true},
        {QStringLiteral("btnAllesTerug"), QStringLiteral("<<"), false, true}};
    buttons->addStretch();
    for (const auto &[name, caption, toExport, all] : moves) {
        QPushButton *button = MakeButton(name, caption, pnlVelden);
        connect(button, &QPushButton::clicked, this, [this, toExport, all] { moveFields(toExport, all); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    // Double-clicking an item moves the current selection, which includes the clicked item,
    // across.
    connect(lstBeschikbaar, &QListWidget::itemDoubleClicked, this, [this] { moveFields(true, false); });
    connect(lstExport, &QListWidget::itemDoubleClicked, this, [this] { moveFields(false, false); });
    auto *availableColumn = new QVBoxLayout;
    availableColumn->addWidget(new QLabel(QStringLiteral("Beschikbare velden"), pnlVelden));
    availableColumn->addWidget(lstBeschikbaar);
    auto *exportColumn = new QVBoxLayout;
    exportColumn->addWidget(new QLabel(QStringLiteral("Exportvelden"), pnlVelden));
    exportColumn->addWidget(lstExport);
    lists->addLayout(availableColumn, 1);
    lists->addLayout(buttons);
    lists->addLayout(exportColumn, 1);
    layout->addWidget(pnlVelden, 1);
    return page;
}

void TSelOptDlg::moveFields(bool toExport, bool all)
{
    // Walks the rows from the bottom up, so takeItem never shifts a row that has not been visited
    // yet.
    QListWidget *from = toExport ? lstBeschikbaar : lstExport;
    QListWidget *to = toExport ? lstExport : lstBeschikbaar;
    const int earlier = from->currentRow();
    for (int row = from->count() - 1; row >= 0; --row)
        if (all || from->item(row)->isSelected())
            to->insertItem(to->count(), from->takeItem(row));
    // Keeps a current row in the source list near where it was, clamped to the new size. For
    // example, earlier row 5 with 3 items left becomes row 2, and an earlier -1 becomes 0.
    if (from->count() > 0)
        from->setCurrentRow(qBound(0, earlier, from->count() - 1));
    // In member export, OK needs at least one field in the export list, so every move re-evaluates
    // it.
    updateOk();
}

void TSelOptDlg::chooseFile()
{
    // The filter offers the chosen format's entry first and "Alle bestanden" second. mid(1) drops
    // the extension's first character before it is used as the default suffix.
    const ExportFormat format = ExportFormatOfChoice(grpFormaat->checkedId());
    const QString name = fileChooser(this, ExportFilterEntry(format) + QStringLiteral("|Alle bestanden|*.*"),
                                     ExportExtension(format).mid(1));
    if (!name.isEmpty())
        edtBestand->setText(name);
    updateOk();
}

QWidget *TSelOptDlg::buildChangePage()
{
    auto *page = new QWidget(pages);
    auto *layout = new QHBoxLayout(page);
    auto *fieldsBox = new QGroupBox(QStringLiteral("Velden"), page);
    auto *fieldsLayout = new QVBoxLayout(fieldsBox);
    lstVelden = new QListWidget(fieldsBox);
    lstVelden->setObjectName(QStringLiteral("lstVelden"));
    // collectiveFields and lstVelden rows share the same index. fieldChosen, valueControl,
    // chosenValue and runChange all rely on that alignment.
    collectiveFields = CollectiveChangeFields(data);
    for (const CollectiveField &field : collectiveFields)
        lstVelden->addItem(field.label);
    fieldsLayout->addWidget(lstVelden);
    auto *valueBox = new QGroupBox(QStringLiteral("Waarde"), page);
    auto *valueLayout = new QVBoxLayout(valueBox);
    edtWaarde = new QLineEdit(valueBox);
    edtWaarde->setObjectName(QStringLiteral("edtWaarde"));
    cmbWaarde = new QComboBox(valueBox);
    cmbWaarde->setObjectName(QStringLiteral("cmbWaarde"));
    rgWaarde = new QGroupBox(valueBox);
    rgWaarde->setObjectName(QStringLiteral("rgWaarde"));
    // The layout is not stored, and fieldChosen reaches it through rgWaarde->layout() when it adds
    // radio buttons.
    new QVBoxLayout(rgWaarde);
    grpWaarde = new QButtonGroup(rgWaarde);
    lstWaarde = new QListWidget(valueBox);
    lstWaarde->setObjectName(QStringLiteral("lstWaarde"));
    lstWaarde->setSelectionMode(QAbstractItemView::MultiSelection);
    // All four value controls are created hidden. fieldChosen shows only the one that matches the
    // chosen field's control type.
    for (QWidget *control : {static_cast<QWidget *>(edtWaarde), static_cast<QWidget *>(cmbWaarde),
                             static_cast<QWidget *>(rgWaarde), static_cast<QWidget *>(lstWaarde)}) {
        valueLayout->addWidget(control);
        control->hide();
    }
    valueLayout->addStretch();
    layout->addWidget(fieldsBox, 1);
    layout->addWidget(valueBox, 1);
    connect(lstVelden, &QListWidget::currentRowChanged, this, &TSelOptDlg::fieldChosen);
    return page;
}

void TSelOptDlg::fieldChosen()
{
    for (QWidget *control : {static_cast<QWidget *>(edtWaarde), static_cast<QWidget *>(cmbWaarde),
                             static_cast<QWidget *>(rgWaarde), static_cast<QWidget *>(lstWaarde)})
        control->hide();
    const int row = lstVelden->currentRow();
    // updateOk runs before the range check, so losing the current row (-1) still disables OK.
    updateOk();
    if (row < 0 || row >= collectiveFields.size())
        return;
    const CollectiveField &field = collectiveFields[row];
    switch (field.control) {
    case CollectiveControl::Text: {
        const bool date = field.info.type == FieldType::Date || field.info.type == FieldType::DateTime;
        // In a Qt mask '0' allows but does not require a digit, so the date may be left blank.
        // Non-date fields get no mask.
        edtWaarde->setInputMask(date ? QStringLiteral("00-00-0000;_") : QString());
        edtWaarde->clear();
        break;
    }
    case CollectiveControl::List:
        cmbWaarde->clear();
        cmbWaarde->addItems(field.items);
        // Preselects the first item only when the field asks for it and there are items. Otherwise
        // nothing is selected and currentText() returns an empty string.
        cmbWaarde->setCurrentIndex(field.firstChosen && !field.items.isEmpty() ? 0 : -1);
        break;
    case CollectiveControl::Radio: {
        // Deleting a button also removes it from grpWaarde, so the new ids 0..n-1 start from an
        // empty group.
        for (QAbstractButton *button : grpWaarde->buttons())
            delete button;
        for (int i = 0; i < field.items.size(); ++i) {
            auto *button = new QRadioButton(field.items[i], rgWaarde);
            button->setObjectName(QStringLiteral("rbWaarde") + QString::number(i));
            grpWaarde->addButton(button, i);
            rgWaarde->layout()->addWidget(button);
        }
        if (!grpWaarde->buttons().isEmpty())
            grpWaarde->button(0)->setChecked(true);
        break;
    }
    case CollectiveControl::MultiChoice:
        lstWaarde->clear();
        lstWaarde->addItems(field.items);
        // Makes the multi-choice list as tall as the field list so long item lists stay usable.
        lstWaarde->setMinimumHeight(lstVelden->height());
        break;
    }
    // Reached only for a valid row, so valueControl returns the control that was just filled.
    valueControl()->show();
    valueControl()->setFocus();
}

// Maps the current field's control type to its widget, and falls back to edtWaarde when no row is
// chosen. runChange uses it to send focus back after a validation failure.
QWidget *TSelOptDlg::valueControl() const
{
    const int row = lstVelden->currentRow();
    switch (row < 0 ? CollectiveControl::Text : collectiveFields[row].control) {
    case CollectiveControl::List:
        return cmbWaarde;
    case CollectiveControl::Radio:
        return rgWaarde;
    case CollectiveControl::MultiChoice:
        return lstWaarde;
    case CollectiveControl::Text:
        break;
    }
    return edtWaarde;
}

QString TSelOptDlg::chosenValue() const
{
    // Needs a valid current row. runChange is only reachable with OK enabled, and updateOk enables
    // OK in Change mode only when a row is current.
    const CollectiveField &field = collectiveFields[lstVelden->currentRow()];
    switch (field.control) {
    case CollectiveControl::List:
        return cmbWaarde->currentText();
    case CollectiveControl::Radio:
        return grpWaarde->checkedButton() ? grpWaarde->checkedButton()->text() : QString();
    case CollectiveControl::MultiChoice: {
        QStringList chosen;
        for (int i = 0; i < lstWaarde->count(); ++i)
            if (lstWaarde->item(i)->isSelected())
                chosen << lstWaarde->item(i)->text();
        // Wraps the selected items in tildes on both sides. For example, choosing "A" and "C"
        // gives "~A~C~", and choosing none gives an empty string.
        return chosen.isEmpty() ? QString() : u'~' + chosen.join(u'~') + u'~';
    }
    case CollectiveControl::Text:
        break;
    }
    const QString text = edtWaarde->text();
    // A masked QLineEdit returns its separators even when no digits are entered, so an untouched
    // date field reads "--" and is treated as empty.
    return text.trimmed() == QLatin1String("--") ? QString() : text;
}

QWidget *TSelOptDlg::buildGroupPage()
{
    auto *page = new QWidget(pages);
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Groep:"), page));
    cmbGroep = new QComboBox(page);
    cmbGroep->setObjectName(QStringLiteral("cmbGroep"));
    cmbGroep->addItems(groupCodes());
    row->addWidget(cmbGroep, 1);
    layout->addLayout(row);
    auto *actions = new QGroupBox(QStringLiteral("Actie"), page);
    // Ids follow the caption order and are cast to GroupAction in runGroups. The third caption
    // corresponds to GroupAction::RemoveFromAll.
    grpActie = radioGroup(actions,
                          {QStringLiteral("&Indelen bij de groep"), QStringLiteral("&Verwijderen uit de groep"),
                           QStringLiteral("&Uit alle groepen verwijderen")},
                          QStringLiteral("rbActie"));
    // "Uit alle groepen" needs no group, so the combo is disabled and cleared. Switching back to
    // another action restores the first code if none is selected.
    connect(grpActie, &QButtonGroup::idClicked, this, [this](int id) {
        const bool all = id == int(GroupAction::RemoveFromAll);
        cmbGroep->setEnabled(!all);
        if (all)
            cmbGroep->setCurrentIndex(-1);
        else if (cmbGroep->currentIndex() < 0 && cmbGroep->count() > 0)
            cmbGroep->setCurrentIndex(0);
    });
    layout->addWidget(actions);
    layout->addStretch();
    return page;
}

// The mode is inferred from which widgets exist. Export needs a non-blank file name, plus at least
// one export field when the field lists exist, and Change needs a current field. Any other mode
// keeps OK enabled.
void TSelOptDlg::updateOk()
{
    bool enabled = true;
    if (edtBestand)
        enabled = !edtBestand->text().trimmed().isEmpty() && (!lstExport || lstExport->count() > 0);
    if (lstVelden)
        enabled = lstVelden->currentRow() >= 0;
    btnOK->setEnabled(enabled);
}

void TSelOptDlg::run()
{
    bool close = false;
    // The wait cursor covers the whole operation, including any confirmation prompts. It is
    // restored before accept so the cursor never stays busy after the dialog closes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    switch (currentMode) {
    case SelOptMode::Mark:
        close = runMark();
        break;
    case SelOptMode::Count:
        close = runCount();
        break;
    case SelOptMode::Cancel:
        close = runCancel();
        break;
    case SelOptMode::ExportMembers:
    case SelOptMode::ExportInvoices:
        close = runExport();
        break;
    case SelOptMode::Change:
        close = runChange();
        break;
    case SelOptMode::Groups:
        close = runGroups();
        break;
    }
    QApplication::restoreOverrideCursor();
    // When the run method returns false, the dialog stays open so the user can correct the input
    // or try again.
    if (close)
        accept();
}

namespace {

// Shows the result of an operation; true when it wrote what it should.
bool showOutcome(const BulkResult &result, const QString &text)
{
    // On failure the warning is shown and result.cancelled decides the outcome: a cancelled run
    // still closes the dialog, while any other failure keeps it open.
    if (!result.ok) {
        Prompter::current().warning(result.error);
        return result.cancelled;
    }
    ShowInformation(QString(), text);
    return true;
}

} // namespace

bool TSelOptDlg::runMark()
{
    // This relies on the radio button ids matching MarkAction's values, as set up in
    // buildMarkPage.
    const auto action = MarkAction(grpMerken->checkedId());
    TProgressDlg progress(this);
    const BulkResult result = MarkSelection(data, memberSelection(), action, &progress);
    return showOutcome(result, MarkResultText(memberSelection().description, action, result.processed));
}

bool TSelOptDlg::runCount()
{
    // Counting runs without a confirmation or progress dialog.
    const BulkResult result = CountSelection(data, memberSelection());
    return showOutcome(result, CountResultText(memberSelection().description, result.processed));
}

bool TSelOptDlg::runCancel()
{
    QString date = edtDatum->text();
    if (!CheckDate(date, true, true)) {
        edtDatum->setFocus();
        return false;
    }
    // The text is written back after CheckDate, so the field and the confirmation show the same
    // value that DateFromText later parses.
    edtDatum->setText(date);
    const QString description = memberSelection().description;
    if (!AskConfirmation(QStringLiteral("Selectie: ") + description + QStringLiteral("\n\r") +
                         QStringLiteral("Opzeggen/overzetten met datum: ") + date + QStringLiteral("\n\r\n\rAkkoord")))
        return false;
    CancelOptions options;
    options.date = DateFromText(date);
    options.toHistory = rbHistorie->isChecked();
    // Called by CancelSelection with the members it refused. At most 20 are listed, so 25 refused
    // members give 20 lines plus "(en nog 5)". The answer decides whether the remaining members
    // are still processed.
    options.goOnWithout = [](const QList<RefusedMember> &refused) {
        QString text = QStringLiteral("Deze leden kunnen niet worden opgezegd:");
        for (const RefusedMember &member : refused.mid(0, 20))
            text += u'\n' + member.name + QStringLiteral(": ") + member.reason;
        if (refused.size() > 20)
            text += QStringLiteral("\n(en nog %1)").arg(refused.size() - 20);
        return AskConfirmation(text + QStringLiteral("\n\nDe overige leden toch opzeggen"));
    };
    TProgressDlg progress(this);
    const BulkResult result = CancelSelection(data, memberSelection(), options, &progress);
    // Errors that mention the cancellation date return focus to the date field and keep the dialog
    // open, without the closing rule that showOutcome applies.
    if (!result.ok && !result.cancelled && result.error.contains(QStringLiteral("opzegdatum"))) {
        Prompter::current().warning(result.error);
        edtDatum->setFocus();
        return false;
    }
    return showOutcome(result, CancelResultText(description, options, result));
}

bool TSelOptDlg::runExport()
{
    const bool invoices = currentMode == SelOptMode::ExportInvoices;
    // The same summary is used in the confirmation and in the final message. The invoice selection
    // is included only for invoice export.
    QString summary = memberSelection().description + QStringLiteral("\r\n");
    if (invoices)
        summary += invoiceSelection().description + QStringLiteral("\r\n");
    if (!AskConfirmation(
            QStringLiteral("Selectie: \r\n") + summary + QStringLiteral("\r\n") +
            (invoices ? QStringLiteral("Nota's exporteren naar") : QStringLiteral("Exporteren gekozen velden naar")) +
            QStringLiteral("\r\n") + edtBestand->text()))
        return false;
    SelectionExportOptions options;
    options.fileName = edtBestand->text();
    options.format = ExportFormatOfChoice(grpFormaat->checkedId());
    options.members = memberSelection();
    options.invoices = invoices;
    options.invoiceSelection = invoiceSelection();
    // Field names come from Qt::UserRole in export-list order. For invoice export lstExport is
    // null and the list stays empty.
    if (lstExport)
        for (int i = 0; i < lstExport->count(); ++i)
            options.fieldNames << lstExport->item(i)->data(Qt::UserRole).toString();
    TProgressDlg progress(this);
    const ExportResult result = ExportSelection(data, options, &progress);
    // Warnings are shown even when the export succeeds. A failure with no error text gets a
    // generic message.
    for (const QString &warning : result.warnings)
        Prompter::current().warning(warning);
    if (!result.ok()) {
        Prompter::current().warning(result.error.isEmpty() ? QStringLiteral("Het bestand is niet geschreven.")
                                                           : result.error);
        return false;
    }
    ShowInformation(QString(), summary + QStringLiteral("\n\r") + QStringLiteral("Aantal geëxporteerde records: ") +
                                   QString::number(result.rows));
    return true;
}

bool TSelOptDlg::runChange()
{
    const CollectiveField &field = collectiveFields[lstVelden->currentRow()];
    const CollectiveChangeOptions options{field.name, chosenValue(), false};
    QString error;
    // Produces the confirmation text or, when nothing comes back, an error that is shown while
    // focus returns to the value control.
    const std::optional<QString> message = CollectiveChangeMessage(data, options, &error);
    if (!message) {
        Prompter::current().warning(error);
        valueControl()->setFocus();
        return false;
    }
    const QString description = memberSelection().description;
    if (!AskConfirmation(QStringLiteral("Selectie: ") + description + QStringLiteral(".\r\n") + *message))
        return false;
    std::optional<CollectiveValue> value = CheckCollectiveValue(field, options.value, &error);
    // When CheckCollectiveValue gives no value, state is 0 and no bond prompts appear. A non-zero
    // state always asks the general confirmation first. State 1 then adds the sign-up warning and
    // state 3 the sign-off warning, each quoting today's date.
    const int state = value ? CollectiveFederationState(field.name, value->text) : 0;
    const QString today = DateToText(Today());
    if (state != 0 && !AskConfirmation(QStringLiteral("Let op: deze wijziging kan leiden tot een grote hoeveelheid "
                                                      "bondsmutaties.\n\nWeet u zeker dat u wilt doorgaan")))
        return false;
    if (state == 1 &&
        !AskConfirmation(
            QStringLiteral("Let op: bij het aanzetten van de rubriek BondsLid worden aanmeldingen naar de "
                           "bond gestuurd. Als de aanmelddatum leeg is, wordt deze op ") +
            today +
            QStringLiteral(" gezet. Zorg a.u.b. dat alle overige verplichte rubrieken met een juiste "
                           "waarde gevuld zijn, vóórdat u verder gaat, anders worden de aanmeldingen "
                           "door de bond afgekeurd.\n\nWeet u zeker dat dit gebeurd is en wilt u doorgaan")))
        return false;
    if (state == 3 &&
        !AskConfirmation(QStringLiteral("Let op: bij het uitzetten van de rubriek BondsLid worden afmeldingen naar de "
                                        "bond gestuurd. Als de afmelddatum leeg is, wordt deze op ") +
                         today + QStringLiteral(" gezet.\n\nWilt u doorgaan")))
        return false;
    TProgressDlg progress(this);
    const BulkResult result = ChangeSelection(data, memberSelection(), options, &progress);
    return showOutcome(result, ChangeResultText(description, result));
}

bool TSelOptDlg::runGroups()
{
    const auto action = GroupAction(grpActie->checkedId());
    // The confirmation reuses the radio caption in lower case. For example, "&Indelen bij de
    // groep" with code "A1" gives "indelen bij de groep A1". RemoveFromAll appends no code.
    QString text = withoutAmpersand(grpActie->checkedButton()->text()).toLower();
    if (action != GroupAction::RemoveFromAll)
        text += u' ' + cmbGroep->currentText();
    if (!AskConfirmation(QStringLiteral("De leden van de huidige selectie ") + text))
        return false;
    TProgressDlg progress(this);
    // The combo text is passed even for RemoveFromAll, where the idClicked handler has cleared the
    // selection.
    const BulkResult result =
        ChangeGroupMembership(data, memberSelection(), action, cmbGroep->currentText(), &progress);
    return showOutcome(result, ProcessedResultText(memberSelection().description, result.processed));
}
