#pragma once

#include <QStringList>
#include <QWidget>

class ClientDataset;
class DatasetTableModel;
class QLabel;
class MarkColumnDelegate;
class QMdiSubWindow;
class QTableView;
class QToolButton;
class TdmLeden;
class TfraFind;

namespace ledenbrowse {
class Grid;
}

// The member list: an MDI child that shows the member dataset of the member
// card (MutatieLeden) as a grid with the columns chosen for the list, after
// the mark. Members are marked with "Merken" or a double-click on the mark;
// in edit mode most columns can be changed in place. A changed row is put
// right, checked and saved through the member data module when the user
// leaves the cell, presses Enter, Up or Down, or switches edit mode off; a
// row that is refused stays in edit. Rows cannot be added or deleted here.
// Only one list exists at a time.
class TLedenBrowse : public QWidget
{
    Q_OBJECT

public:
    explicit TLedenBrowse(TdmLeden &data, QWidget *parent = nullptr);
    ~TLedenBrowse() override;

    // The open member list, while there is one.
    static TLedenBrowse *instance();

    TfraFind *findBar() const { return fraFind; }
    QTableView *grid() const;
    ClientDataset &members() const;
    // The fields shown, in their order: GEMERKT, then the chosen columns.
    const QStringList &shownFields() const { return columns; }
    bool isEditMode() const { return editMode; }
    QString counterText() const;

    // EditSpB. Switching off saves an edited row first and stays on when the
    // row is refused.
    void setEditMode(bool on);
    // MerkSpB: marks or unmarks the current member and saves it at once.
    bool Merken();
    // Saves the row this list is editing by the list's rules; true when
    // there is none.
    bool saveRow();
    // The navigator; an edited row is saved first.
    void first();
    void prior();
    void next();
    void last();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    QToolButton *makeButton(const QString &name, const QString &hint, const QIcon &icon);
    void openMembers();
    void setUpFindBar();
    void arrangeColumns();
    int columnWidth(const QString &field) const;
    void updateState();
    void rowStateChanged();
    void updateColumnHint(int column);
    bool mayLeaveCell(int fromRow, int fromColumn, int toRow, int toColumn);
    bool maySelectRow(int row) const;
    bool isEditingHere() const;
    bool handleGridKey(QKeyEvent *key);
    bool isInGrid(QObject *object) const;
    QString fieldAt(int column) const;
    void navigate(bool (ClientDataset::*move)());
    void markDoubleClicked(const QModelIndex &index);
    void focusMovedTo(QWidget *now);
    bool settleUnsavedRow(bool mayRefuse);
    void connectToSubWindow();

    TdmLeden &data;
    bool editMode = false;
    // The member dataset was put in edit through this list (not by the card).
    bool editStartedHere = false;
    bool saving = false;
    QStringList columns;

    TfraFind *fraFind = nullptr;
    ledenbrowse::Grid *grdLeden = nullptr;
    DatasetTableModel *model = nullptr;
    QList<QToolButton *> navigator;
    QToolButton *EditSpB = nullptr;
    QToolButton *MerkSpB = nullptr;
    QToolButton *StopSpB = nullptr;
    QLabel *lblTeller = nullptr;
    QMdiSubWindow *subWindow = nullptr;
    MarkColumnDelegate *markDelegate = nullptr;
};
