#pragma once

#include "selections/SelectionStore.h"
#include "selections/SelectionTypes.h"
#include "selections/SelectionValues.h"

#include <QDialog>
#include <QList>
#include <array>

class ClientDataset;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Beschikbare selecties": picks a stored selection of a kind and asks for the
// values it leaves open. The result of each kind stays until the picker is
// confirmed again for that kind; a dialog that uses selections keeps one
// picker for as long as it is open.
class TGetSelDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TGetSelDlg(ClientDataset &selectie, QWidget *parent = nullptr);

    // Shows the picker for the kind; true when the user confirmed a choice.
    bool Choose(SelectionKind kind);
    // Takes the standard selection with this number as the result of its kind
    // (an invoice selection when one has the number, else a member selection).
    bool StandardSelection(int number);

    const SelectionResult &result(SelectionKind kind) const { return results[int(kind)]; }
    SelectionKind kind() const { return currentKind; }

    QComboBox *selectionList() const { return cmbSelecties; }
    QLabel *conditionLabel(int n) const { return lblVoorwaarde[n]; }
    QLineEdit *valueEdit(int n) const { return edtWaarde[n]; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }
    QPushButton *manageButton() const { return btnBeheer; }

    // Shows the selection of that description (without regard to case).
    bool showSelection(const QString &description);
    void confirm();
    void manage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void readSelections();
    void fillList();
    void hidePrompts();
    void preparePrompt(int n, const PromptField &prompt);
    bool checkPrompt(int n);

    ClientDataset &selectie;
    SelectionKind currentKind = SelectionKind::Members;
    std::array<SelectionResult, 2> results;
    QList<StoredSelection> available;
    int shown = -1;
    FieldList fields;
    std::array<PromptField, MaxConditions> prompts;

    QComboBox *cmbSelecties = nullptr;
    std::array<QLabel *, MaxConditions> lblVoorwaarde{};
    std::array<QLineEdit *, MaxConditions> edtWaarde{};
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnBeheer = nullptr;
};
