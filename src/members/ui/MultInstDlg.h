#pragma once

#include "members/CodeTables.h"

#include <QDialog>
#include <QList>

class ClientDataset;
class DatasetTableModel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TDBEdit;
class TdmLeden;

// "Instellingen": maintenance of the code tables, one page per table with a
// grid and an edit panel that shows while a row is added or changed.
class TMultInstDlg : public QDialog
{
    Q_OBJECT

public:
    // Which tables the dialog shows; the number is the mode of the command
    // that opens it.
    enum class Tables {
        AgeGroups = 0,   // only the age groups
        AmountCodes = 1, // only the amount codes
        General = 2,     // the titles, categories and postcode ranges, on tabs
    };

    TMultInstDlg(Tables tables, TdmLeden &data, QWidget *parent = nullptr);
    ~TMultInstDlg() override;

    // The page of the table on show.
    CodeTable currentTable() const;
    bool showTable(CodeTable table);
    bool isEditing() const { return editing; }

    QTabWidget *pages() const { return tabs; }
    QTableView *grid(CodeTable table) const;
    // The edits of the table's panel, in the order of its fields.
    QList<QLineEdit *> edits(CodeTable table) const;
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }
    QPushButton *addButton() const { return btnToevoegen; }
    QPushButton *changeButton() const { return btnWijzigen; }
    QPushButton *deleteButton() const { return btnVerwijderen; }

    void addRow();
    void changeRow();
    void deleteRow();
    // Saves the row being edited; "&Sluiten" while browsing.
    void confirm();
    void cancelEdit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    struct Page
    {
        CodeTable table;
        ClientDataset *dataset = nullptr;
        DatasetTableModel *model = nullptr;
        QTableView *grid = nullptr;
        QWidget *panel = nullptr;
        QList<TDBEdit *> fields;
    };

    Page *current();
    const Page *current() const;
    const Page *pageOf(CodeTable table) const;
    QWidget *makePage(Page &page);
    QWidget *makeNavigator();
    TDBEdit *addEdit(Page &page, const QString &field, const QString &label, int maxLength);
    TDBEdit *addAmountEdit(Page &page, const QString &field, const QString &label);
    void setBrowseState();
    void setEditState();
    void fillEdits(const Page &page);
    bool takeEdits(Page &page);
    bool checkAgeEdit(TDBEdit *edit);

    TdmLeden &data;
    QList<Page> shownPages;
    bool editing = false;

    QTabWidget *tabs = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnWijzigen = nullptr;
    QPushButton *btnVerwijderen = nullptr;
    QList<QToolButton *> navigator;
    TDBEdit *edtVanaf = nullptr;
};
