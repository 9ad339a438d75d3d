/*
 * Builds the print dialog for the member list and the labels, filling its selection and definition
 * lists. On OK it turns the controls into MemberPrintOptions, prepares a MemberPrint on the member
 * data module and executes its job to the chosen output. With a member id, the selection row is
 * hidden and the options name only that member. An option or preparation error shows a message and
 * keeps the dialog open; it closes only when the job executed.
 */
#include "PrintDlg.h"

#include "export/MemberExport.h"
#include "members/DmLeden.h"
#include "reports/DmReport.h"
#include "selections/SelectionTypes.h"
#include "shared/Connection.h"
#include "shared/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString allMembers = QStringLiteral("(alle leden)");

} // namespace

TPrintDlg::TPrintDlg(Mode mode, QWidget *parent, qint64 memberId)
    : QDialog(parent)
    , mode(mode)
    , memberId(memberId)
{
    const bool labels = mode == Mode::Labels;
    setWindowTitle(labels ? (memberId ? QStringLiteral("Afdrukken etiket huidige lidkaart")
                                      : QStringLiteral("Afdrukken etiketten"))
                          : QStringLiteral("Afdrukken ledenlijst (Actief)"));
    auto *form = new QFormLayout;
    cmbSelectie = new QComboBox(this);
    cmbDefinitie = new QComboBox(this);
    cmbVolgorde = new QComboBox(this);
    cmbVolgorde->addItems({QStringLiteral("Naam"), QStringLiteral("Lidnummer"), QStringLiteral("Postcode"),
                           QStringLiteral("Eigen volgorde")});
    edtEigenVolgorde = new QLineEdit(this);
    edtEigenVolgorde->setPlaceholderText(QStringLiteral("bijv. GEBOREN;NAAM"));
    // Enabled only while the order combo is on the own-order entry, through the connection made
    // below.
    edtEigenVolgorde->setEnabled(false);
    cmbUitvoer = new QComboBox(this);
    cmbUitvoer->addItems(PrintDestinationTexts());
    chkVakjes =
        new QCheckBox(labels ? QStringLiteral("Kaders ook afdrukken op papier") : QStringLiteral("Met vakjes"), this);
    chkProefpagina = new QCheckBox(QStringLiteral("Proefpagina"), this);
    chkLandscape = new QCheckBox(QStringLiteral("Landscape"), this);
    spnStart = new QSpinBox(this);
    // Labels may start at position 1 to 200; the box is shown only for labels.
    spnStart->setRange(1, 200);
    spnStart->setVisible(labels);

    // With a member id there is no selection row; the combo is still made, because collectOptions
    // and selectionCombo use it.
    if (!memberId)
        form->addRow(QStringLiteral("Ledenselectie"), cmbSelectie);
    form->addRow(labels ? QStringLiteral("Etiket") : QStringLiteral("Lijst"), cmbDefinitie);
    if (!labels) {
        form->addRow(QStringLiteral("Volgorde"), cmbVolgorde);
        form->addRow(QString(), edtEigenVolgorde);
    } else {
        form->addRow(QStringLiteral("Beginnen bij etiket"), spnStart);
    }
    form->addRow(QString(), chkVakjes);
    form->addRow(QString(), chkProefpagina);
    if (!labels)
        form->addRow(QString(), chkLandscape);
    form->addRow(QStringLiteral("Uitvoer"), cmbUitvoer);
    cmbSelectie->setVisible(!memberId);

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Annuleren"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TPrintDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TPrintDlg::reject);
    // collectOptions casts the combo index to MemberPrintOrder, so the item order above must
    // follow that enum.
    connect(cmbVolgorde, &QComboBox::currentIndexChanged, this,
            [this](int index) { edtEigenVolgorde->setEnabled(index == int(MemberPrintOrder::Own)); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    fillSelections();
    fillDefinitions();
}

void TPrintDlg::fillSelections()
{
    // The first entry means all members; collectOptions treats index 0 as no selection.
    cmbSelectie->addItem(allMembers);
    Connection *connection = Connection::defaultConnection();
    // Without a database connection, only the all-members entry is offered.
    if (!connection)
        return;
    QSqlQuery query = connection->query();
    query.setForwardOnly(true);
    // Only selections of the member file, sorted by description; a failed query leaves just the
    // first entry.
    query.prepare(QStringLiteral("SELECT OMSCHR FROM V_SELECTIE WHERE BESTAND = ? ORDER BY OMSCHR"));
    query.addBindValue(KindFileName(SelectionKind::Members));
    if (query.exec())
        while (query.next())
            cmbSelectie->addItem(query.value(0).toString().trimmed());
}

void TPrintDlg::fillDefinitions()
{
    TdmReport report;
    const QStringList names =
        report.DefinitionNames(mode == Mode::Labels ? DefinitionKind::Label : DefinitionKind::List);
    cmbDefinitie->addItems(names);
    // OK stays disabled when there is no definition of this kind to print.
    btnOK->setEnabled(!names.isEmpty());
}

bool TPrintDlg::collectOptions(MemberPrintOptions &options, QString *error) const
{
    options.definition = cmbDefinitie->currentText();
    options.order = MemberPrintOrder(cmbVolgorde->currentIndex());
    // Trimmed and upper-cased: " geboren;naam" becomes "GEBOREN;NAAM".
    options.ownOrder = edtEigenVolgorde->text().trimmed().toUpper();
    options.withCells = chkVakjes->isChecked();
    options.trialPage = chkProefpagina->isChecked();
    options.landscape = chkLandscape->isChecked();
    options.startPosition = spnStart->value();
    options.onlyMember = memberId;
    // Cleared first, so a reused options object does not keep an earlier selection.
    options.selection.reset();
    // A selection is looked up only for a named entry; all members and single-member printing
    // leave it empty.
    if (!memberId && cmbSelectie->currentIndex() > 0) {
        Connection *connection = Connection::defaultConnection();
        if (!connection) {
            *error = QStringLiteral("Er is geen verbinding met de database.");
            return false;
        }
        options.selection = MemberSelectionByNameOrNumber(*connection, cmbSelectie->currentText(), error);
        // An empty result fails the options, with whatever the lookup left in error.
        if (!options.selection)
            return false;
    }
    return true;
}

void TPrintDlg::accept()
{
    MemberPrintOptions options;
    QString error;
    if (!collectOptions(options, &error)) {
        ShowStoredMessage(error);
        return;
    }
    // Uses the shared member data module when there is one; otherwise a private one lives only for
    // this print.
    TdmLeden *shared = dmLeden();
    std::unique_ptr<TdmLeden> own;
    if (!shared)
        own = std::make_unique<TdmLeden>();
    TdmLeden &members = shared ? *shared : *own;
    MemberPrint print;
    if (!print.prepare(members, mode == Mode::Labels ? MemberPrint::Kind::Labels : MemberPrint::Kind::List, options,
                       &error)) {
        ShowStoredMessage(error);
        return;
    }
    // pdfFileName stays empty unless setPdfFileName was called; the dialog closes only when
    // ExecutePrintJob returns true.
    if (ExecutePrintJob(print.job(), PrintDestination(cmbUitvoer->currentIndex()), this, pdfFileName))
        QDialog::accept();
}
