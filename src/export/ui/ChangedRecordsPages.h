#pragma once

#include "core/ui/UserDlg.h"
#include "selections/SelectionTypes.h"

#include <functional>

class ClientDataset;
class Progress;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGetSelDlg;
class TdmLeden;

// How the folder and file dialogs of the changed-records commands are shown;
// tests replace them. An empty result is a cancel.
struct ChangedRecordsChoosers
{
    std::function<QString(QWidget *parent, const QString &current)> folder;
    std::function<QString(QWidget *parent, const QString &folder)> file;
};
ChangedRecordsChoosers &ChangedRecordsDialogs();

// The folder offered for the changes file ("Paden"/"Wyz"), made absolute.
QString ChangedRecordsFolder();

// The page "Aanmaken bestand met gewijzigde records".
class TWriteChangesPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Aanmaken bestand met gewijzigde records");

    TWriteChangesPage(ClientDataset &selectie, QWidget *parent = nullptr);

    bool allRecords() const;
    bool personalFields() const;
    QString folder() const;
    void setFolder(const QString &folder);
    const SelectionResult &selection() const { return chosen; }
    void chooseSelection();
    void chooseFolder();
    QCheckBox *compressionBox() const { return cbCompressie; }
    QRadioButton *allRecordsButton() const { return rbAlleRecords; }
    QRadioButton *personalFieldsButton() const { return rbPersoonsvelden; }
    QLineEdit *folderEdit() const { return edtMap; }
    QLabel *selectionLabel() const { return lblSelectie; }

    void pageShown() override;

private:
    ClientDataset &selectie;
    TGetSelDlg *picker = nullptr;
    SelectionResult chosen;
    QLabel *lblSelectie = nullptr;
    QRadioButton *rbAlleRecords = nullptr;
    QRadioButton *rbGewijzigd = nullptr;
    QRadioButton *rbAlleVelden = nullptr;
    QRadioButton *rbPersoonsvelden = nullptr;
    QLineEdit *edtMap = nullptr;
    QCheckBox *cbCompressie = nullptr;
};

// The page "Inlezen bestand met gewijzigde records".
class TReadChangesPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Inlezen bestand met gewijzigde records");

    explicit TReadChangesPage(QWidget *parent = nullptr);

    bool printContents() const;
    bool process() const;
    QString folder() const;
    void chooseFolder();
    QCheckBox *printBox() const { return cbAfdrukken; }
    QCheckBox *processBox() const { return cbVerwerken; }
    QLineEdit *folderEdit() const { return edtMap; }

private:
    QCheckBox *cbAfdrukken = nullptr;
    QCheckBox *cbVerwerken = nullptr;
    QLineEdit *edtMap = nullptr;
};

// "Bestand met gewijzigde records aanmaken": asks the options, writes the
// file and says how many members went.
void WriteChangedRecordsCommand(TdmLeden &data, ClientDataset &selectie, QWidget *parent, Progress *progress);
// "Inlezen van een bestand met gewijzigde records": shows and/or processes a
// changes file.
void ReadChangedRecordsCommand(TdmLeden &data, QWidget *parent, Progress *progress);

// The rows of a list shown in a window of its own (the contents of a
// changes file, or the rows that could not be processed).
void ShowRowsWindow(QWidget *parent, const QString &title, const QStringList &headers, const QList<QStringList> &rows);
