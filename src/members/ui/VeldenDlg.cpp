/*
 * Implements the field-definitions dialog over one of two datasets, ExtInst or BndInst, chosen by
 * kind. The grid, the edits and the toolbar all work on that dataset's current row: showCurrentRow
 * copies the row into the edits whenever the current row changes or the data is reset, and each
 * edit writes back through startEditing, which puts the row into edit state. The showingRow flag
 * stops change signals fired while the edits are being filled from writing those values back.
 * Closing posts or cancels the pending edit, copies extra-field labels and visibility into the
 * member datasets, and notifies the data module.
 */
#include "VeldenDlg.h"

#include "core/HelpFiles.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "members/DmLeden.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One column the grid shows: the dataset field name, its header text, and whether federation
// fields may be edited in it; for extra fields every grid column is read-only.
struct GridColumn
{
    const char *field;
    const char *label;
    bool editableForFederation;
};

// Fields not listed here are hidden in the grid.
const GridColumn gridColumns[] = {
    {"VELDNAAM", "Veldnaam", false},          {"VELDOMSCHR", "Omschrijving", true},
    {"VELDTYPE", "Veldtype", false},          {"VELDLENGTE", "Lengte", true},
    {"MAXLENGTE", "Max Lengte", false},       {"VELDDECIMALEN", "Decimalen", true},
    {"MAXDECIMALEN", "Max Decimalen", false}, {"VELDVISIBLE", "Tonen", false},
};

// "EXTRA7" becomes "Extra7", cut to what the description holds.
QString defaultDescription(const QString &fieldName, int maxLength)
{
    // E.g. " EXTRA7 " is trimmed and lowered to "extra7", its first letter raised to give
    // "Extra7", then cut to maxLength, which is 20 for extra fields.
    const QString lower = fieldName.trimmed().toLower();
    if (lower.isEmpty())
        return lower;
    return (lower.left(1).toUpper() + lower.mid(1)).left(maxLength);
}

} // namespace

TVeldenDlg::TVeldenDlg(Kind kind, TdmLeden &data, QWidget *parent)
    : QDialog(parent)
    , kind(kind)
    , data(data)
    , dataset(kind == Kind::ExtraFields ? data.ExtInst : data.BndInst)
{
    const bool extra = kind == Kind::ExtraFields;
    setObjectName(extra ? QStringLiteral("ExtraVelden") : QStringLiteral("BondsVelden"));
    setWindowTitle(extra ? QStringLiteral("Extra velden") : QStringLiteral("Bonds velden"));
    setProperty("helpContext", extra ? HelpContext::ExtraFields : HelpContext::FederationFields);

    // A failed open is reported but the dialog is still built; showCurrentRow and startEditing
    // then do nothing, because both check isOpen.
    if (!dataset.isOpen() && !dataset.open())
        Prompter::current().plain(QStringLiteral("De velddefinities konden niet worden gelezen.\n") +
                                  dataset.lastError());
    prepareGrid();

    edtOmschrijving = new QLineEdit(this);
    edtOmschrijving->setObjectName(QStringLiteral("edtOmschrijving"));
    // The limit is 20 for extra fields and 50 for federation fields; descriptionEdited also uses
    // it to cut a default description.
    edtOmschrijving->setMaxLength(extra ? 20 : 50);
    edtLengte = new QSpinBox(this);
    edtLengte->setObjectName(QStringLiteral("edtLengte"));
    // Provisional range; showCurrentRow narrows it to the row's MAXLENGTE.
    edtLengte->setRange(0, 99);
    edtDecimalen = new QSpinBox(this);
    edtDecimalen->setObjectName(QStringLiteral("edtDecimalen"));
    edtDecimalen->setRange(0, 9);
    lblLengte = new QLabel(QStringLiteral("Lengte"), this);
    lblDecimalen = new QLabel(QStringLiteral("Decimalen"), this);
    // The decimals stay hidden until showCurrentRow finds a numeric row with a MAXDECIMALEN above
    // zero.
    lblDecimalen->setVisible(false);
    edtDecimalen->setVisible(false);
    btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), this);
    btnSluiten->setObjectName(QStringLiteral("btnSluiten"));

    // textEdited fires only for the user's typing, not for setText, so showCurrentRow filling the
    // edit does not write back through here.
    connect(edtOmschrijving, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (startEditing())
            dataset.setValue(QStringLiteral("VELDOMSCHR"), text);
    });
    // On leaving the edit, a blank extra-field description is replaced by one made from the field
    // name.
    connect(edtOmschrijving, &QLineEdit::editingFinished, this, &TVeldenDlg::descriptionEdited);
    connect(edtLengte, &QSpinBox::valueChanged, this, &TVeldenDlg::lengthEdited);
    connect(edtDecimalen, &QSpinBox::valueChanged, this, &TVeldenDlg::decimalsEdited);
    connect(btnSluiten, &QPushButton::clicked, this, &TVeldenDlg::closeWindow);
    connect(grdVelden, &QTableView::doubleClicked, this, [this] { toggleShown(); });
    // A row change and a reset both refill the edits.
    connect(&dataset, &ClientDataset::currentChanged, this, &TVeldenDlg::showCurrentRow);
    connect(&dataset, &ClientDataset::resetDone, this, &TVeldenDlg::showCurrentRow);

    auto *edits = new QFormLayout;
    edits->addRow(QStringLiteral("Omschrijving"), edtOmschrijving);
    edits->addRow(lblLengte, edtLengte);
    edits->addRow(lblDecimalen, edtDecimalen);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSluiten);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeToolBar());
    layout->addWidget(grdVelden, 1);
    layout->addLayout(edits);
    layout->addLayout(buttons);
    resize(640, 420);

    // The first row goes straight into edit state; an empty dataset skips this.
    if (dataset.first())
        dataset.edit();
    showCurrentRow();
}

QWidget *TVeldenDlg::makeToolBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Each navigation button first applies the default description to the row being left, then
    // calls the given ClientDataset step function.
    const auto move = [this](bool (ClientDataset::*step)()) {
        return [this, step] {
            descriptionEdited();
            (dataset.*step)();
        };
    };
    const struct
    {
        QStyle::StandardPixmap icon;
        const char *hint;
        const char *name;
        bool (ClientDataset::*step)();
    } steps[] = {{QStyle::SP_MediaSkipBackward, "Eerste", "navFirst", &ClientDataset::first},
                 {QStyle::SP_MediaSeekBackward, "Vorige", "navPrior", &ClientDataset::prior},
                 {QStyle::SP_MediaSeekForward, "Volgende", "navNext", &ClientDataset::next},
                 {QStyle::SP_MediaSkipForward, "Laatste", "navLast", &ClientDataset::last}};
    for (const auto &step : steps) {
        QToolButton *button =
            MakeToolButton(QString::fromLatin1(step.name), step.icon, QString::fromLatin1(step.hint), bar);
        connect(button, &QToolButton::clicked, this, move(step.step));
        row->addWidget(button);
    }
    btnTonen = new QToolButton(bar);
    btnTonen->setObjectName(QStringLiteral("btnTonen"));
    btnTonen->setText(QStringLiteral("Toon"));
    btnTonen->setToolTip(QStringLiteral("Toon"));
    btnTonen->setStatusTip(
        QStringLiteral("U kunt deze velden al of niet tonen op het ledenscherm (ook door middel van dubbelklikken)"));
    connect(btnTonen, &QToolButton::clicked, this, &TVeldenDlg::toggleShown);
    row->addWidget(btnTonen);
    row->addStretch();
    return bar;
}

void TVeldenDlg::prepareGrid()
{
    const bool extra = kind == Kind::ExtraFields;
    for (const FieldInfo &field : dataset.fields()) {
        FieldInfo info = field;
        info.visible = false;
        for (const GridColumn &column : gridColumns)
            if (field.name == QLatin1String(column.field)) {
                info.visible = true;
                info.displayLabel = QString::fromLatin1(column.label);
                // Only what describes the display is changed here; the type
                // and sizes follow the column itself.
                info.readOnly = extra || !column.editableForFederation;
                // Only VELDVISIBLE is marked as boolean.
                info.boolean = field.name == QLatin1String("VELDVISIBLE");
            }
        dataset.setFieldInfo(info);
    }
    model = new DatasetTableModel(&dataset, this);
    grdVelden = new QTableView(this);
    grdVelden->setObjectName(QStringLiteral("grdVelden"));
    grdVelden->setModel(model);
    grdVelden->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVelden->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVelden->verticalHeader()->hide();
    new DatasetGridLink(grdVelden, model);
}

// False while showCurrentRow fills the edits, or when the dataset is closed or empty; in any state
// other than Browse the row is used as it is, otherwise the result of edit() decides.
bool TVeldenDlg::startEditing()
{
    if (showingRow || !dataset.isOpen() || dataset.isEmpty())
        return false;
    return dataset.state() != DatasetState::Browse || dataset.edit();
}

void TVeldenDlg::showCurrentRow()
{
    // With nothing to show, the edits keep their previous contents.
    if (!dataset.isOpen() || dataset.isEmpty())
        return;
    // Held for the whole refill, because setRange and setValue emit valueChanged, which would
    // otherwise write the values straight back and open an edit.
    showingRow = true;
    const QString type = dataset.value(QStringLiteral("VELDTYPE")).toString().trimmed();
    const bool extra = kind == Kind::ExtraFields;
    // Extra fields name their types in Dutch and federation fields in English; both are compared
    // without case and surrounding spaces.
    const bool isDate = type.compare(extra ? QLatin1String("Datum") : QLatin1String("DATE"), Qt::CaseInsensitive) == 0;
    const bool isNumber =
        type.compare(extra ? QLatin1String("Numeriek") : QLatin1String("NUMERIC"), Qt::CaseInsensitive) == 0;
    const int maxLength = dataset.value(QStringLiteral("MAXLENGTE")).toInt();
    const int maxDecimals = dataset.value(QStringLiteral("MAXDECIMALEN")).toInt();

    edtOmschrijving->setText(dataset.value(QStringLiteral("VELDOMSCHR")).toString());
    lblLengte->setVisible(!isDate);
    edtLengte->setVisible(!isDate);
    // The maximum is the row's MAXLENGTE clamped to 0..99; e.g. MAXLENGTE 30 allows 0 to 30, and a
    // stored VELDLENGTE of 40 then shows as 30 without being written.
    edtLengte->setRange(0, std::clamp(maxLength, 0, 99));
    edtLengte->setValue(dataset.value(QStringLiteral("VELDLENGTE")).toInt());
    // Decimals show only for a numeric type whose MAXDECIMALEN is above zero.
    const bool decimals = !isDate && isNumber && maxDecimals > 0;
    lblDecimalen->setVisible(decimals);
    edtDecimalen->setVisible(decimals);
    edtDecimalen->setRange(0, std::clamp(maxDecimals, 0, 9));
    edtDecimalen->setValue(dataset.value(QStringLiteral("VELDDECIMALEN")).toInt());
    showingRow = false;
}

void TVeldenDlg::descriptionEdited()
{
    // Acts only for extra fields whose description is blank and whose row can be edited, so a
    // cleared description is refilled rather than stored blank.
    if (kind != Kind::ExtraFields || !edtOmschrijving->text().trimmed().isEmpty() || !startEditing())
        return;
    const QString description =
        defaultDescription(dataset.value(QStringLiteral("VELDNAAM")).toString(), edtOmschrijving->maxLength());
    // setText does not emit textEdited, so the value is also written to the dataset on the next
    // line.
    edtOmschrijving->setText(description);
    dataset.setValue(QStringLiteral("VELDOMSCHR"), description);
}

void TVeldenDlg::lengthEdited(int value)
{
    if (startEditing())
        dataset.setValue(QStringLiteral("VELDLENGTE"), value);
}

void TVeldenDlg::decimalsEdited(int value)
{
    if (startEditing())
        dataset.setValue(QStringLiteral("VELDDECIMALEN"), value);
}

void TVeldenDlg::toggleShown()
{
    if (!startEditing())
        return;
    // Stored as 1 or 0 only, so that the check mark and the member card agree.
    const bool shown = dataset.value(QStringLiteral("VELDVISIBLE")).toInt() != 0;
    // Any nonzero value counts as shown and becomes 0.
    dataset.setValue(QStringLiteral("VELDVISIBLE"), shown ? 0 : 1);
}

void TVeldenDlg::closeWindow()
{
    // Runs first, so a blank description is replaced before the row is posted.
    descriptionEdited();
    // An edit with no changes is cancelled rather than posted.
    if (dataset.state() != DatasetState::Browse) {
        if (dataset.isModified()) {
            if (!dataset.post())
                return; // the message has been shown; the row stays as edited
        } else {
            dataset.cancel();
        }
    }
    // Only extra fields are copied into the member datasets; both kinds notify the data module.
    if (kind == Kind::ExtraFields)
        applyToMemberDatasets();
    data.FieldDefinitionsChanged();
    accept();
}

void TVeldenDlg::applyToMemberDatasets()
{
    // The indexes are looked up once and the rows read by position, so the loop does not move the
    // dataset's current row.
    const int nameField = dataset.fieldIndex(QStringLiteral("VELDNAAM"));
    const int labelField = dataset.fieldIndex(QStringLiteral("VELDOMSCHR"));
    const int shownField = dataset.fieldIndex(QStringLiteral("VELDVISIBLE"));
    for (int position = 0; position < dataset.recordCount(); ++position) {
        const QString name = dataset.valueAt(position, nameField).toString().trimmed();
        // A member dataset without a column of that name is skipped.
        for (ClientDataset *members : {&data.Leden, &data.MutatieLeden, &data.ibcdsGewijzigdeLeden}) {
            if (!members->hasField(name))
                continue;
            FieldInfo info = members->field(name);
            info.displayLabel = dataset.valueAt(position, labelField).toString();
            // Only exactly 1 counts as shown here, which matches the 1 or 0 that toggleShown
            // writes.
            info.visible = dataset.valueAt(position, shownField).toInt() == 1;
            members->setFieldInfo(info);
        }
    }
}
