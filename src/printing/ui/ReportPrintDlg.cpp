/*
 * Holds two dialogs: the print options of bookkeeping reports and the choice of printer.
 * TReportPrintDlg lists the reports it is given and shows only the fields the chosen report uses.
 * On OK it checks the period and builds the report from the default connection, using options
 * taken from its controls and the settings. It then passes the report's job to ExecutePrintJob and
 * closes only when that returns true. TPrinterChoiceDlg lists the installed printers behind a
 * default entry. It stores the choice under "PRINTER"/"PRINTERNAAM" and registers the printer page
 * source again so that later label and form checks use the new printer.
 */
#include "ReportPrintDlg.h"

#include "core/QrxSysteemVar.h"
#include "shared/Connection.h"
#include "shared/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Both roles are connected to the dialog's virtual accept and reject, so an overridden accept()
// runs and can keep the dialog open.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Annuleren"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Gives the combo text of each report; a value outside the enumerators yields an empty caption.
QString reportCaption(BookkeepingReport report)
{
    switch (report) {
    case BookkeepingReport::Balance:
        return QStringLiteral("Balans");
    case BookkeepingReport::ProfitAndLoss:
        return QStringLiteral("Verlies- en winstrekening");
    case BookkeepingReport::Journal:
        return QStringLiteral("Grootboekmutaties");
    case BookkeepingReport::SaldiList:
        return QStringLiteral("Saldilijst");
    case BookkeepingReport::VatOverview:
        return QStringLiteral("BTW-overzicht");
    case BookkeepingReport::FixedLedgerData:
        return QStringLiteral("Vaste gegevens grootboek");
    case BookkeepingReport::Depreciation:
        return QStringLiteral("Afschrijvingen");
    case BookkeepingReport::Creditors:
        return QStringLiteral("Crediteuren");
    case BookkeepingReport::ContributionAmounts:
        return QStringLiteral("Overzicht contributiebedragen");
    }
    return QString();
}

} // namespace

// The combo items follow the order of reports, which chosenReport relies on to map an index back
// to a report.
TReportPrintDlg::TReportPrintDlg(const QList<BookkeepingReport> &reports, QWidget *parent)
    : QDialog(parent)
    , reports(reports)
{
    setWindowTitle(QStringLiteral("Afdrukken"));
    auto *form = new QFormLayout;
    cmbReport = new QComboBox(this);
    for (BookkeepingReport report : reports)
        cmbReport->addItem(reportCaption(report));
    // The default period runs from 1 January of the current year through today.
    const QDate today = QDate::currentDate();
    edtVan = new QDateEdit(QDate(today.year(), 1, 1), this);
    edtTm = new QDateEdit(today, this);
    for (QDateEdit *edit : {edtVan, edtTm}) {
        edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        edit->setCalendarPopup(true);
    }
    spnVanRekening = new QSpinBox(this);
    spnTmRekening = new QSpinBox(this);
    // Both ends allow 0 to 999999, and the upper end starts at the top, so by default the whole
    // range of accounts is included.
    spnVanRekening->setRange(0, 999999);
    spnTmRekening->setRange(0, 999999);
    spnTmRekening->setValue(999999);
    chkPaginasprong = new QCheckBox(QStringLiteral("Paginasprong bij veranderen van grootboekrekening"), this);
    chkVakjes = new QCheckBox(QStringLiteral("Met vakjes"), this);
    chkProefpagina = new QCheckBox(QStringLiteral("Proefpagina"), this);
    chkLandscape = new QCheckBox(QStringLiteral("Landscape"), this);
    cmbUitvoer = new QComboBox(this);
    cmbUitvoer->addItems(PrintDestinationTexts());

    form->addRow(QStringLiteral("Overzicht"), cmbReport);
    form->addRow(QStringLiteral("van"), edtVan);
    form->addRow(QStringLiteral("t/m"), edtTm);
    form->addRow(QStringLiteral("Van rekening"), spnVanRekening);
    form->addRow(QStringLiteral("T/m rekening"), spnTmRekening);
    form->addRow(QString(), chkPaginasprong);
    form->addRow(QString(), chkVakjes);
    form->addRow(QString(), chkProefpagina);
    form->addRow(QString(), chkLandscape);
    form->addRow(QStringLiteral("Uitvoer"), cmbUitvoer);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    // The combo got its first item before this connection existed, so no signal fired for it; the
    // explicit reportChanged() call sets the initial visibility.
    connect(cmbReport, &QComboBox::currentIndexChanged, this, &TReportPrintDlg::reportChanged);
    reportChanged();
    setMinimumWidth(440);
}

BookkeepingReport TReportPrintDlg::chosenReport() const
{
    // value() falls back to Balance when no item is current, as with an empty report list.
    return reports.value(cmbReport->currentIndex(), BookkeepingReport::Balance);
}

void TReportPrintDlg::reportChanged()
{
    const BookkeepingReport report = chosenReport();
    // Only the journal uses the period together with the account range and page break; the VAT
    // overview uses just the period.
    const bool period = report == BookkeepingReport::Journal || report == BookkeepingReport::VatOverview;
    const bool accounts = report == BookkeepingReport::Journal;
    // The form is the first item of the dialog's vertical layout, as the constructor builds it;
    // each row's label is hidden together with its field. If that order changed, the cast would
    // give null and only the fields would be hidden.
    auto *form = qobject_cast<QFormLayout *>(layout()->itemAt(0)->layout());
    const auto show = [form](QWidget *field, bool visible) {
        field->setVisible(visible);
        if (form && form->labelForField(field))
            form->labelForField(field)->setVisible(visible);
    };
    // The report choice is shown only when there is more than one report to choose from.
    show(cmbReport, reports.size() > 1);
    show(edtVan, period);
    show(edtTm, period);
    show(spnVanRekening, accounts);
    show(spnTmRekening, accounts);
    show(chkPaginasprong, accounts);
    // The depreciation register is too wide for a portrait page.
    const bool wide = report == BookkeepingReport::Depreciation;
    // Depreciation forces landscape and locks the box. Choosing another report enables the box
    // again but leaves it checked.
    if (wide)
        chkLandscape->setChecked(true);
    chkLandscape->setEnabled(!wide);
}

BookkeepingReportOptions TReportPrintDlg::options() const
{
    BookkeepingReportOptions options;
    // The options combine dialog values with settings: the club name, and "Basis"/"BalansAfdruk"
    // for onlyMoved.
    options.clubName = SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name);
    options.from = edtVan->date();
    options.to = edtTm->date();
    // The account range is passed even for reports that hide those fields, in which case it keeps
    // its defaults.
    options.fromAccount = spnVanRekening->value();
    options.toAccount = spnTmRekening->value();
    options.pageBreakPerAccount = chkPaginasprong->isChecked();
    options.onlyMoved = SysVars().GetBool(QStringLiteral("Basis"), QStringLiteral("BalansAfdruk"), false);
    options.withCells = chkVakjes->isChecked();
    options.trialPage = chkProefpagina->isChecked();
    options.landscape = chkLandscape->isChecked();
    return options;
}

void TReportPrintDlg::accept()
{
    // The dates are compared even when the report hides them; the defaults (1 January through
    // today) always pass.
    if (edtVan->date() > edtTm->date()) {
        ShowStoredMessage(QStringLiteral("De begindatum ligt na de einddatum."));
        return;
    }
    Connection *connection = Connection::defaultConnection();
    // Without a default connection the method returns with no message and the dialog stays open.
    if (!connection)
        return;
    QString error;
    // The report object is owned here and lives until the end of this method, which covers the
    // whole print run of its job.
    const std::unique_ptr<BookkeepingReportPrint> print =
        BookkeepingReportPrint::fromDatabase(*connection, chosenReport(), options(), &error);
    if (!print) {
        ShowStoredMessage(QStringLiteral("PrintFout"), error);
        return;
    }
    // The output index is converted directly to PrintDestination. An empty pdfFileName makes the
    // PDF path ask for a file.
    if (ExecutePrintJob(print->job(), PrintDestination(cmbUitvoer->currentIndex()), this, pdfFileName))
        QDialog::accept();
}

TPrinterChoiceDlg::TPrinterChoiceDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Printer"));
    cmbPrinter = new QComboBox(this);
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // Index 0 is the default-printer entry, so installed printers start at index 1.
    cmbPrinter->addItem(QStringLiteral("(standaardprinter)"));
    cmbPrinter->addItems(printers);
    const QString chosen = SysVars().GetString(QStringLiteral("PRINTER"), QStringLiteral("PRINTERNAAM"), QString());
    // findText gives -1 for a stored name that is no longer installed, and index > 0 keeps the
    // default entry's own text from counting as a match; either way the selection stays on the
    // default entry.
    if (const int index = cmbPrinter->findText(chosen); !chosen.isEmpty() && index > 0)
        cmbPrinter->setCurrentIndex(index);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Printer voor lijsten en etiketten"), cmbPrinter);
    if (printers.isEmpty())
        form->addRow(new QLabel(QStringLiteral("Er zijn geen printers gevonden; afdrukken kan naar PDF."), this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    setMinimumWidth(420);
}

void TPrinterChoiceDlg::accept()
{
    // The default entry stores an empty name, which makes ConfigureChosenPrinter leave the system
    // default in place.
    const QString name = cmbPrinter->currentIndex() > 0 ? cmbPrinter->currentText() : QString();
    // When the setting cannot be written the dialog stays open and the page source is not changed.
    if (!SysVars().SetString(QStringLiteral("PRINTER"), QStringLiteral("PRINTERNAAM"), name))
        return;
    UseChosenPrinterPages();
    QDialog::accept();
}
