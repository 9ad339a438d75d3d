#pragma once

#include "core/ui/UserDlg.h"
#include "invoicing/CollectionRows.h"
#include "invoicing/InvoiceProcessing.h"
#include "selections/SelectionTypes.h"

#include <QDialog>
#include <array>
#include <optional>

class ClientDataset;
class PrintJob;
class Progress;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class TGetSelDlg;
class TdmBoekhouding;
class TdmLeden;

// "Betalingskenmerk": the number printed on the first card.
class TBetalingskenmerkPage : public TUserDlgPage
{
public:
    TBetalingskenmerkPage(bool exporting, qint64 defaultNumber, QWidget *parent = nullptr);
    QWidget *initialFocus() const override;
    bool acceptPage() override;
    qint64 number() const;

    QLabel *lblTekst = nullptr;
    QLineEdit *edtNummer = nullptr;
};

// "Acceptgiro's, incasso en kwitanties": the open invoices of a member
// selection, restricted by an invoice selection, go out as acceptgiro cards
// (printed or exported for a printing house), a direct-debit file, cash
// receipts or invoice letters; real output processes them.
class TVerwNotaDlg : public QDialog
{
    Q_OBJECT

public:
    TVerwNotaDlg(ClientDataset &selectie, TdmLeden &members, TdmBoekhouding &bookkeeping, Progress *progress,
                 QWidget *parent = nullptr);
    ~TVerwNotaDlg() override;

    ProcessingPage page() const;
    void setPage(ProcessingPage page);
    // Printed output goes to this PDF file instead of the printer (the
    // processing list beside it); for scripted use and tests.
    void setPdfFileName(const QString &fileName) { pdfFileName = fileName; }
    // The rows of the last run, as output.
    const QList<CollectionRow> &lastRows() const { return rows; }

    QTabBar *tabs() const { return tabBar; }
    QPushButton *okButton() const { return btnOK; }
    QLabel *memberSelectionLabel() const { return lblLedenselectie; }
    QLabel *invoiceSelectionLabel() const { return lblNotaselectie; }
    QPushButton *invoiceSelectionButton() const { return btnNotaselectie; }
    QRadioButton *invoicesChoice() const { return rbNotas; }
    QRadioButton *donationChoice() const { return rbDonatie; }
    QCheckBox *combinationBox() const { return cbCombinatie; }
    QPlainTextEdit *combinationMemo() const { return memCombinatie; }
    QCheckBox *listBox() const { return cbVerwerkingslijst; }
    QCheckBox *testPageBox() const { return cbProefpagina; }
    QCheckBox *kixBox() const { return cbKix; }
    QCheckBox *reminderBox() const { return cbHerinnering; }
    QRadioButton *screenChoice() const { return rbScherm; }
    QRadioButton *printerChoice() const { return rbPrinter; }
    QRadioButton *exportChoice() const { return rbExport; }
    QRadioButton *formatChoice(int format) const { return rbFormaat[size_t(format)]; }
    QLineEdit *exportFileEdit() const { return edtExportbestand; }
    QPushButton *exportBrowseButton() const { return btnBladeren; }
    QLineEdit *stripEdit() const { return edtStrook; }
    QLineEdit *cardLine1Edit() const { return edtKaart1; }
    QLineEdit *cardLine2Edit() const { return edtKaart2; }
    QComboBox *cardFieldCombo() const { return cmbKaartveld; }
    QDateEdit *printDateEdit() const { return edtAfdrukdatum; }
    QLineEdit *reasonEdit() const { return edtWegens; }
    QComboBox *receiptFieldCombo() const { return cmbKwitantieveld; }
    QPlainTextEdit *letterMemo() const { return memFactuur; }
    QLineEdit *collectionDescriptionEdit() const { return edtIncOmschrijving; }
    QDateEdit *collectionDateEdit() const { return edtVerwerkdatum; }
    QLineEdit *collectionFolderEdit() const { return edtIncMap; }
    QLineEdit *sepaDescriptionEdit() const { return edtSepaOmschrijving; }
    QDateEdit *sepaDateEdit() const { return edtSepaDatum; }
    QLineEdit *sepaFolderEdit() const { return edtSepaMap; }
    // The members the last SEPA run left out, with the reason.
    const QStringList &sepaLeftOut() const { return sepaNietOpgenomen; }

    // "&OK": the test page, or gathering and output.
    void run();
    // Leaving a memo writes its file.
    void saveCombinationText();
    void saveLetterText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCommonPart();
    QWidget *buildAcceptgiroPage();
    QWidget *buildCollectionPage();
    QWidget *buildReceiptsPage();
    QWidget *buildLettersPage();
    void showPage(int index);
    void updateEnabling();
    void chooseMembers();
    void chooseInvoices();
    void chooseExportFile();
    void chooseCollectionFolder();
    void chooseFolder(QLineEdit *edit);
    void loadCombinationText();
    void limitLines(QPlainTextEdit *memo, int maximum);
    void restoreTexts();
    void storeTexts();
    QString chosenField(const QComboBox *combo) const;

    GatherOptions gatherOptions() const;
    bool printRows(const QList<CollectionRow> &printed, bool testPage);
    bool print(PrintJob &job);
    void printProcessingList();
    std::optional<qint64> askStartNumber(bool exporting);
    int outputAcceptgiros();
    int exportAcceptgiros();
    int outputReceipts();
    // The collection rows of the selections, counted and confirmed, with the
    // choice of a test or production file. Nothing when the user or an error
    // stopped it; stopped is -1 when the test file was declined.
    struct ConfirmedCollection
    {
        CollectionRowsResult gathered;
        bool production = false;
    };
    std::optional<ConfirmedCollection> confirmCollection(bool requireAccount, int *stopped);
    int runCollection();
    int runSepaCollection();
    QWidget *buildSepaCollectionPage();
    void showNothingFound();
    bool process(qint64 firstReference);

    ClientDataset &selectie;
    TdmLeden &members;
    TdmBoekhouding &bookkeeping;
    Progress *progress;
    TGetSelDlg *picker = nullptr;
    SelectionResult memberSelection;
    SelectionResult invoiceSelection;
    bool hasMemberSelection = false;
    QString pdfFileName;
    QList<CollectionRow> rows;
    Money total;
    bool closesAfterRun = false;

    QLabel *lblLedenselectie = nullptr;
    QLabel *lblNotaselectie = nullptr;
    QPushButton *btnNotaselectie = nullptr;
    QGroupBox *grpNotaselectie = nullptr;
    QRadioButton *rbNotas = nullptr;
    QRadioButton *rbDonatie = nullptr;
    QCheckBox *cbCombinatie = nullptr;
    QPlainTextEdit *memCombinatie = nullptr;
    QPushButton *btnVergroot = nullptr;
    QCheckBox *cbVerwerkingslijst = nullptr;
    QCheckBox *cbProefpagina = nullptr;
    QCheckBox *cbKix = nullptr;
    QCheckBox *cbHerinnering = nullptr;
    QGroupBox *grpUitvoer = nullptr;
    QRadioButton *rbScherm = nullptr;
    QRadioButton *rbPrinter = nullptr;
    QRadioButton *rbExport = nullptr;
    QGroupBox *grpExport = nullptr;
    std::array<QRadioButton *, 4> rbFormaat{};
    QGroupBox *grpExportbestand = nullptr;
    QLineEdit *edtExportbestand = nullptr;
    QPushButton *btnBladeren = nullptr;
    QLineEdit *edtStrook = nullptr;
    QLineEdit *edtKaart1 = nullptr;
    QLineEdit *edtKaart2 = nullptr;
    QComboBox *cmbKaartveld = nullptr;
    QDateEdit *edtAfdrukdatum = nullptr;
    QLineEdit *edtWegens = nullptr;
    QComboBox *cmbKwitantieveld = nullptr;
    QPlainTextEdit *memFactuur = nullptr;
    QLineEdit *edtIncOmschrijving = nullptr;
    QDateEdit *edtVerwerkdatum = nullptr;
    QLineEdit *edtIncMap = nullptr;
    QPushButton *btnIncMap = nullptr;
    QLineEdit *edtSepaOmschrijving = nullptr;
    QDateEdit *edtSepaDatum = nullptr;
    QLineEdit *edtSepaMap = nullptr;
    QPushButton *btnSepaMap = nullptr;
    QStringList sepaNietOpgenomen;
    QTabBar *tabBar = nullptr;
    QStackedWidget *pages = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QString combinationFile;
    QString loadedCombination; // the memo texts as their files hold them
    QString loadedLetter;
};
