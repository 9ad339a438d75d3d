/*
 * Edits the VAT codes held in the BTWCodes dataset of the TdmBoekhouding passed in. A form page
 * shows the dataset's current row, and a read-only grid on the second tab shows all rows.
 * showCurrent copies the current row into the form, and setState opens the fields by edit state:
 * adding opens every field, changing opens only the description. Saving and deleting go through
 * SaveVatCode and DeleteVatCode on the default connection; afterwards the dataset is refreshed so
 * that the form and the grid show the stored rows.
 */
#include "BTWCodesDlg.h"

#include "AccountCombo.h"
#include "core/HelpFiles.h"
#include "shared/ui/WidgetKit.h"

#include "bookkeeping/DmBoekhouding.h"
#include "bookkeeping/LedgerMaintenance.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/DatasetNavigator.h"
#include "shared/Messages.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TBTWCodesDlg::TBTWCodesDlg(TdmBoekhouding &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("BTWCodesDlg"));
    setWindowTitle(QStringLiteral("BTW-codes"));
    setProperty("helpContext", HelpContext::VatCodes);
    // The dataset is opened here if needed, because showCurrent, the grid model and first() all
    // read from it.
    if (!data.BTWCodes.isOpen())
        data.BTWCodes.open();

    auto *formPage = new QWidget(this);
    edtCode = new QLineEdit(formPage);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    // The code accepts integers from 0 to 999; Opslaan reads it with toInt, which gives 0 for an
    // empty field.
    edtCode->setValidator(new QIntValidator(0, 999, edtCode));
    edtOmschr = new QLineEdit(formPage);
    edtOmschr->setObjectName(QStringLiteral("edtOmschr"));
    edtOmschr->setMaxLength(15);
    rbInclusief = new QRadioButton(QStringLiteral("&Inclusief"), formPage);
    rbExclusief = new QRadioButton(QStringLiteral("&Exclusief"), formPage);
    auto *group = new QButtonGroup(formPage);
    group->addButton(rbInclusief);
    group->addButton(rbExclusief);
    auto *inclRow = new QHBoxLayout;
    inclRow->addWidget(rbInclusief);
    inclRow->addWidget(rbExclusief);
    inclRow->addStretch();
    edtPerc = new QLineEdit(formPage);
    edtPerc->setObjectName(QStringLiteral("edtPerc"));
    edtPerc->setMaxLength(6);
    cmbRekening = new TAccountCombo(formPage);
    cmbRekening->setObjectName(QStringLiteral("cmbRekening"));
    // The empty first item lets a code be saved without an account; account() is then empty.
    cmbRekening->fill(LedgerAccounts(*Connection::defaultConnection()), QString(), true);
    auto *form = new QFormLayout(formPage);
    form->addRow(QStringLiteral("BTW-code"), edtCode);
    form->addRow(QStringLiteral("Omschrijving"), edtOmschr);
    form->addRow(QStringLiteral("Incl/Excl"), inclRow);
    form->addRow(QStringLiteral("Percentage"), edtPerc);
    form->addRow(QStringLiteral("Rekeningnummer"), cmbRekening);

    grdCodes = new QTableView(this);
    grdCodes->setObjectName(QStringLiteral("grdCodes"));
    auto *model = new DatasetTableModel(&data.BTWCodes, grdCodes);
    model->setReadOnly(true);
    new DatasetGridLink(grdCodes, model);
    grdCodes->verticalHeader()->hide();
    grdCodes->horizontalHeader()->setStretchLastSection(true);
    // A column is hidden only if the model reports it, so a dataset without one of these fields is
    // left alone.
    for (const char *hidden : {"GRONDSLAG", "BTW_OMZET", "BTW_KOSTEN"})
        if (model->columnOf(QString::fromLatin1(hidden)) >= 0)
            grdCodes->hideColumn(model->columnOf(QString::fromLatin1(hidden)));

    tabs = new QTabWidget(this);
    tabs->addTab(formPage, QStringLiteral("&BTWcodes"));
    tabs->addTab(grdCodes, QStringLiteral("&Lijst met BTWcodes"));

    btnToevoegen = MakeRecordButton(QStringLiteral("btnToevoegen"), QStringLiteral("&Toevoegen"), this);
    btnWijzigen = MakeRecordButton(QStringLiteral("btnWijzigen"), QStringLiteral("&Wijzigen"), this);
    btnVerwijderen = MakeRecordButton(QStringLiteral("btnVerwijderen"), QStringLiteral("&Verwijderen"), this);
    btnOpslaan = MakeRecordButton(QStringLiteral("btnOpslaan"), QStringLiteral("&Opslaan"), this);
    btnHerstel = MakeRecordButton(QStringLiteral("btnHerstel"), QStringLiteral("&Herstel"), this);
    btnAnnuleren = MakeRecordButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), this);
    btnSluiten = MakeRecordButton(QStringLiteral("btnSluiten"), QStringLiteral("&Sluiten"), this);
    connect(btnToevoegen, &QPushButton::clicked, this, &TBTWCodesDlg::Toevoegen);
    connect(btnWijzigen, &QPushButton::clicked, this, &TBTWCodesDlg::Wijzigen);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TBTWCodesDlg::Verwijderen);
    connect(btnOpslaan, &QPushButton::clicked, this, &TBTWCodesDlg::Opslaan);
    // In Adding there is no row to restore, so Herstel puts back Toevoegen's defaults; in Changing
    // it reloads the current row.
    connect(btnHerstel, &QPushButton::clicked, this, [this] {
        if (current == State::Adding)
            Toevoegen();
        else
            showCurrent();
    });
    connect(btnAnnuleren, &QPushButton::clicked, this, &TBTWCodesDlg::Annuleren);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    // The navigator moves the BTWCodes cursor and stays visible while editing, which is why the
    // currentChanged handler below checks the state.
    AddDatasetNavigator(row, this, [this] { return &this->data.BTWCodes; });
    row->addStretch();
    for (QPushButton *made :
         {btnToevoegen, btnWijzigen, btnVerwijderen, btnOpslaan, btnHerstel, btnAnnuleren, btnSluiten})
        row->addWidget(made);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(row);
    setMinimumSize(560, 320);

    // Moving the cursor refreshes the form only while browsing, so values typed during an edit are
    // not overwritten.
    connect(&data.BTWCodes, &ClientDataset::currentChanged, this, [this] {
        if (current == State::Browsing)
            showCurrent();
    });
    data.BTWCodes.first();
    showCurrent();
    setState(State::Browsing);
}

void TBTWCodesDlg::showCurrent()
{
    ClientDataset &codes = data.BTWCodes;
    const bool any = codes.isOpen() && !codes.isEmpty();
    edtCode->setText(any ? codes.value(QStringLiteral("CODE")).toString() : QString());
    edtOmschr->setText(any ? codes.value(QStringLiteral("OMSCHR")).toString().trimmed() : QString());
    // Exclusief is checked only when INCL_EXCL starts with E; any other value, and an empty
    // dataset, show Inclusief.
    const bool onTop = any && codes.value(QStringLiteral("INCL_EXCL")).toString().startsWith(u'E');
    rbExclusief->setChecked(onTop);
    rbInclusief->setChecked(!onTop);
    // PERC is read as Money, so the percentage shows in the same display format as amounts.
    edtPerc->setText(any ? codes.value(QStringLiteral("PERC")).value<Money>().toDisplayString() : QString());
    cmbRekening->selectAccount(any ? codes.value(QStringLiteral("OMZ_REKNR")).toString() : QString());
}

void TBTWCodesDlg::setState(State state)
{
    current = state;
    const bool browsing = state == State::Browsing;
    const bool adding = state == State::Adding;
    for (QPushButton *button : {btnToevoegen, btnWijzigen, btnVerwijderen, btnSluiten})
        button->setVisible(browsing);
    for (QPushButton *button : {btnOpslaan, btnHerstel, btnAnnuleren})
        button->setVisible(!browsing);
    // The list tab is disabled while editing, so the form stays in view.
    tabs->setTabEnabled(1, browsing);
    // Code, inclusive or exclusive, percentage and account are open only when adding; the
    // description is open in both edit states.
    edtCode->setReadOnly(!adding);
    edtOmschr->setReadOnly(browsing);
    rbInclusief->setEnabled(adding);
    rbExclusief->setEnabled(adding);
    edtPerc->setReadOnly(!adding);
    cmbRekening->setEnabled(adding);
}

// Fills in defaults without touching the dataset; nothing is stored until Opslaan.
void TBTWCodesDlg::Toevoegen()
{
    tabs->setCurrentIndex(0);
    edtCode->setText(QStringLiteral("0"));
    edtOmschr->clear();
    rbInclusief->setChecked(true);
    edtPerc->setText(QStringLiteral("0"));
    // Index 0 is the empty item that fill added, so a new code starts without an account.
    cmbRekening->setCurrentIndex(0);
    setState(State::Adding);
    edtCode->setFocus();
    edtCode->selectAll();
}

void TBTWCodesDlg::Wijzigen()
{
    if (data.BTWCodes.isEmpty())
        return;
    tabs->setCurrentIndex(0);
    setState(State::Changing);
    edtOmschr->setFocus();
}

bool TBTWCodesDlg::Opslaan()
{
    // The percentage goes to SaveVatCode as typed text, and the Adding flag is passed with it.
    const VatCodeInput input{edtCode->text().toInt(), edtOmschr->text(),
                             rbExclusief->isChecked() ? QStringLiteral("E") : QStringLiteral("I"), edtPerc->text(),
                             cmbRekening->account()};
    QString error;
    if (!SaveVatCode(*Connection::defaultConnection(), input, current == State::Adding, &error)) {
        Prompter::current().warning(error);
        return false;
    }
    // Once saved, the state returns to Browsing before the refresh, locate moves the cursor to the
    // saved code, and showCurrent then writes that row into the form whether or not the cursor
    // moved.
    setState(State::Browsing);
    data.BTWCodes.refresh();
    data.BTWCodes.locate(QStringLiteral("CODE"), {input.code});
    showCurrent();
    return true;
}

void TBTWCodesDlg::Annuleren()
{
    setState(State::Browsing);
    showCurrent();
}

void TBTWCodesDlg::Verwijderen()
{
    if (data.BTWCodes.isEmpty())
        return;
    const int code = data.BTWCodes.value(QStringLiteral("CODE")).toInt();
    Connection &connection = *Connection::defaultConnection();
    // A non-empty text means the code may not be deleted; that text is shown and nothing else
    // happens.
    const QString refusal = CheckVatCodeDeletion(connection, code);
    if (!refusal.isEmpty()) {
        Prompter::current().warning(refusal);
        return;
    }
    if (!AskConfirmation(QStringLiteral("BTWCode ") +
                         data.BTWCodes.value(QStringLiteral("OMSCHR")).toString().trimmed() +
                         QStringLiteral(" verwijderen")))
        return;
    QString error;
    if (!DeleteVatCode(connection, code, &error))
        Prompter::current().warning(error);
    // The dataset is refreshed after the attempt, and showCurrent shows whichever row is then
    // current.
    data.BTWCodes.refresh();
    showCurrent();
}

void TBTWCodesDlg::reject()
{
    // Escape cancels an edit first; only a press while browsing closes the dialog.
    if (current != State::Browsing) {
        Annuleren();
        return;
    }
    QDialog::reject();
}
