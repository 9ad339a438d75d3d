#pragma once

#include "PrintOutput.h"
#include "printing/BookkeepingReports.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;

// The print options of a bookkeeping report ("Afdrukken"): the report
// where the command offers a choice, the period and account range where the
// report has them, "Met vakjes", "Proefpagina", "Landscape" and "Uitvoer".
class TReportPrintDlg : public QDialog
{
    Q_OBJECT

public:
    TReportPrintDlg(const QList<BookkeepingReport> &reports, QWidget *parent = nullptr);

    QComboBox *reportCombo() const { return cmbReport; }
    QComboBox *outputCombo() const { return cmbUitvoer; }
    QDateEdit *fromEdit() const { return edtVan; }
    QDateEdit *toEdit() const { return edtTm; }
    void setPdfFileName(const QString &fileName) { pdfFileName = fileName; }

    BookkeepingReport chosenReport() const;
    BookkeepingReportOptions options() const;
    void accept() override;

private:
    void reportChanged();

    QList<BookkeepingReport> reports;
    QString pdfFileName;
    QComboBox *cmbReport = nullptr;
    QDateEdit *edtVan = nullptr;
    QDateEdit *edtTm = nullptr;
    QSpinBox *spnVanRekening = nullptr;
    QSpinBox *spnTmRekening = nullptr;
    QCheckBox *chkPaginasprong = nullptr;
    QCheckBox *chkVakjes = nullptr;
    QCheckBox *chkProefpagina = nullptr;
    QCheckBox *chkLandscape = nullptr;
    QComboBox *cmbUitvoer = nullptr;
};

// "&Printer": the printer for lists and labels, remembered as
// "PRINTER"/"PRINTERNAAM".
class TPrinterChoiceDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TPrinterChoiceDlg(QWidget *parent = nullptr);
    QComboBox *printerCombo() const { return cmbPrinter; }
    void accept() override;

private:
    QComboBox *cmbPrinter = nullptr;
};
