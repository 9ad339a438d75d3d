#pragma once

#include "creditors/PurchaseInvoices.h"

#include <QDialog>
#include <functional>
#include <optional>

class TAccountCombo;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// "Openstaande facturen": mark open purchase invoices and pay them by
// booking, through a ClieOp03 payment file or through a SEPA credit transfer.
class TOpenFactDlg : public QDialog
{
    Q_OBJECT

public:
    enum Page { BookingPage = 0, FilePage = 1, SepaPage = 2 };

    explicit TOpenFactDlg(QWidget *parent = nullptr);

    // The three lists of purchase invoices; set by the program when
    // printing is at hand. Mode 0 "OPENSTAANDE FACTUREN", 1 "CLIEOP
    // VERWERKINGSLIJST", 2 "BOEKINGSLIJST FACTUREN"; the header lines of the
    // list with "|" between their left and right part.
    using Printer = std::function<void(QWidget *parent, int mode, const QList<PurchaseInvoice> &invoices,
                                       const QStringList &headerLines)>;
    static Printer &printer();
    // Where the payment file goes; the folder chooser by default.
    static std::function<bool(QWidget *parent, const QString &caption, const QString &text, QString &folder)> &
    folderQuestion();

    const QList<PurchaseInvoice> &invoices() const { return shown; }
    void refresh();
    void Merken();
    void AllesMerken();
    void MerktekensVerwijderen();
    void Afdrukken();
    void Verwerken();

    QTableWidget *grid = nullptr;
    QRadioButton *rbAlle = nullptr;
    QRadioButton *rbBestand = nullptr;
    QSpinBox *spnBestnr = nullptr;
    QLabel *lblPosten = nullptr;
    QLabel *lblTotaal = nullptr;
    QTabWidget *tabs = nullptr;
    QDateEdit *edtDatum = nullptr;
    TAccountCombo *cmbReknr = nullptr;
    QLineEdit *edtBoekstuk = nullptr;
    QLineEdit *edtBedrag = nullptr;
    QLineEdit *edtOmschrijving = nullptr;
    QDateEdit *edtVerwerkingsdatum = nullptr;
    QLineEdit *edtBankreknr = nullptr;
    QCheckBox *chkDuplicaat = nullptr;
    QLineEdit *edtSepaOmschrijving = nullptr;
    QDateEdit *edtUitvoeringsdatum = nullptr;
    QLabel *lblSepaRekening = nullptr;
    QCheckBox *chkSepaOpnieuw = nullptr;
    QCheckBox *chkVerwerkingslijst = nullptr;
    QPushButton *btnMerken = nullptr;
    QPushButton *btnAllesMerken = nullptr;
    QPushButton *btnMerktekensVerwijderen = nullptr;
    QPushButton *btnAfdrukken = nullptr;
    QPushButton *btnVerwerken = nullptr;
    QPushButton *btnSluiten = nullptr;

private:
    void updateTotals();
    void updateVerwerken();
    void boekBetalingen();
    void maakBetaalbestand();
    void maakSepaBetaalbestand();
    // Where a payment file goes, and whether it is a production file.
    struct PaymentFilePlace
    {
        QString folder;
        bool production = false;
        QString testPrefix; // "TEST-" for a test file
    };
    // Checks the marked invoices and asks where the file (fileKind: "bestand",
    // "SEPA-bestand") goes; nothing when there is nothing to pay or the user cancels.
    std::optional<PaymentFilePlace> askPaymentFilePlace(const QString &fileKind, const QString &defaultFolder);
    QString currentId() const;
    void print(int mode, const QStringList &headerLines);

    QList<PurchaseInvoice> shown;
};
