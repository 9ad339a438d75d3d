/*
 * Declares a dialog whose constructor takes a dataset reference that must outlive the dialog. Its
 * public accessors hand out its widgets and composer, so callers can drive both pages and read
 * their state. The action methods are public too, and several ignore calls made out of turn, such
 * as rename while renaming or chooseField while the field list is locked.
 */
#pragma once

#include "selections/SelectionComposer.h"
#include "selections/SelectionTypes.h"

#include "data/FieldInfo.h"

#include <QDialog>

class ClientDataset;
class DatasetTableModel;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

// "Selectievoorwaarden voor leden" / "... nota's": the stored selections of a
// kind, renamed, deleted and composed anew from up to seven conditions.
class TSelectieDlg : public QDialog
{
    Q_OBJECT

public:
    TSelectieDlg(SelectionKind kind, ClientDataset &selectie, QWidget *parent = nullptr);
    ~TSelectieDlg() override;

    SelectionKind kind() const { return selectionKind; }
    bool isComposing() const;
    bool isRenaming() const { return renaming; }
    const SelectionComposer &composer() const { return conditions; }

    // First page
    QTableView *grid() const { return grdSelecties; }
    QPushButton *closeButton() const { return btnSluiten; }
    QPushButton *cancelButton() const { return btnAnnuleren; }
    QPushButton *renameButton() const { return btnHernoemen; }
    QPushButton *addButton() const { return btnToevoegen; }
    QPushButton *deleteButton() const { return btnVerwijderen; }
    QLineEdit *renameEdit() const { return edtOmschrijving; }
    // Second page
    QListWidget *conditionList() const { return lstVoorwaarden; }
    QListWidget *fieldList() const { return lstVelden; }
    QListWidget *operatorList() const { return lstOperatoren; }
    QLineEdit *valueEdit() const { return edtWaarde; }
    QPushButton *andButton() const { return btnEN; }
    QPushButton *orButton() const { return btnOF; }
    QPushButton *composeOkButton() const { return btnOK; }
    QPushButton *restartButton() const { return btnOpnieuw; }
    QPushButton *composeCancelButton() const { return btnNieuwAnnuleren; }
    QGroupBox *nameBox() const { return grpNaam; }
    QLineEdit *nameEdit() const { return edtNaam; }

    void rename();
    void deleteSelection();
    void startComposing();
    // "&Sluiten", or "&OK" while renaming.
    void closeOrConfirm();
    void cancel();

    void chooseField(int row);
    void chooseOperator(int row);
    void addCondition(SelectionComposer::Connector connector);
    void confirmComposition();
    void restartComposition();

protected:
    // Restores the dataset's open state and filter however the dialog ends, then closes it.
    void done(int result) override;

private:
    QWidget *makeListPage();
    QWidget *makeComposePage();
    QWidget *makeNavigator(QWidget *parent);
    void setListState();
    void setRenameState();
    void showCurrentLine();
    void valueTyped(const QString &text);
    void prepareValueEdit(const FieldInfo &field);

    SelectionKind selectionKind;
    // Owned by the caller; the dialog filters it and moves its cursor while open, and done() puts
    // the open state and filter back.
    ClientDataset &selectie;
    // This flag and the next two are recorded by the constructor before it changes the dataset.
    bool wasOpen = false;
    QString previousFilter;
    bool wasFiltered = false;
    // Same order as the rows of lstVelden, which chooseField indexes by row.
    FieldList fields;
    // Holds the condition lines; lstVoorwaarden only displays them.
    SelectionComposer conditions;
    // True while the list page edits a description; Sluiten then confirms the rename and Annuleren
    // leaves it.
    bool renaming = false;
    // True in the compose page's last step, when only the name can change and OK stores the
    // selection.
    bool naming = false;

    QStackedWidget *stack = nullptr;
    QTableView *grdSelecties = nullptr;
    DatasetTableModel *model = nullptr;
    // Tool buttons created by AddDatasetNavigator, disabled together while renaming.
    QList<QToolButton *> navigator;
    QWidget *pnlOmschrijving = nullptr;
    QLineEdit *edtOmschrijving = nullptr;
    QPushButton *btnSluiten = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnHernoemen = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnVerwijderen = nullptr;

    QListWidget *lstVoorwaarden = nullptr;
    QListWidget *lstVelden = nullptr;
    QListWidget *lstOperatoren = nullptr;
    QLineEdit *edtWaarde = nullptr;
    QPushButton *btnEN = nullptr;
    QPushButton *btnOF = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnOpnieuw = nullptr;
    QPushButton *btnNieuwAnnuleren = nullptr;
    QGroupBox *grpNaam = nullptr;
    QLineEdit *edtNaam = nullptr;
};
