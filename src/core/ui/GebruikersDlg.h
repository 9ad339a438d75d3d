/*
 * Declares the user-management dialog: a QDialog with a navigator, a stack of pages chosen through
 * a tab bar, and the widgets of the users, rights and failed-login pages. It keeps a reference to
 * the TdmGebruikers given to its constructor, so that object must outlive the dialog. Callers can
 * inspect and drive it through currentPage, showPage and isAddingUser, and reach each child widget
 * through the public accessors.
 */
#pragma once

#include <QDialog>

class ClientDataset;
class DatasetTableModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QToolButton;
class QWidget;
class TdmGebruikers;

// User management: users with their passwords, the rights of one user and
// the log of failed logins, on three pages chosen by a tab set at the bottom.
// A navigator at the top moves through the list of the page shown.
class TGebruikersDlg : public QDialog
{
    Q_OBJECT

public:
    // The explicit values 0, 1 and 2 let a page convert to and from an int index.
    enum Page { PageGebruikers = 0, PageRechten = 1, PageFouteAanmeldingen = 2 };

    explicit TGebruikersDlg(TdmGebruikers &data, QWidget *parent = nullptr);

    Page currentPage() const;
    // Selects the page as its tab would.
    void showPage(Page page);
    // Reports the adding field, which starts false.
    bool isAddingUser() const { return adding; }

    QTabBar *tabSet() const { return tabs; }
    QTableView *userGrid() const { return grdGebruikers; }
    QTableView *logGrid() const { return grdLog; }
    QLabel *navigatorLabel() const { return lblNavigator; }
    QWidget *addPanel() const { return pnlToevoegen; }
    QLineEdit *nameEdit() const { return edtNaam; }
    QLineEdit *passwordEdit() const { return edtWachtwoord; }
    QLineEdit *retypeEdit() const { return edtControle; }
    QPushButton *addButton() const { return btnToevoegen; }
    QPushButton *deleteButton() const { return btnVerwijderen; }
    QPushButton *closeButton() const { return btnSluiten; } // "&OK" while adding
    QPushButton *cancelButton() const { return btnAnnuleren; }
    QListWidget *availableRights() const { return lstBeschikbaar; }
    QListWidget *grantedRights() const { return lstToegekend; }
    QToolButton *grantButton() const { return btnToekennen; }
    QToolButton *revokeButton() const { return btnIntrekken; }
    QPushButton *rightsOkButton() const { return btnRechtenOK; }
    QPushButton *rightsCancelButton() const { return btnRechtenAnnuleren; }
    QPushButton *clearLogButton() const { return btnLegen; }
    QPushButton *logCloseButton() const { return btnLogSluiten; }

    // Both are overridden because the Escape key reaches reject, while other closing paths go
    // through done.
    void done(int result) override;
    void reject() override;

private:
    QWidget *makeNavigator();
    QWidget *makeUsersPage();
    QWidget *makeRightsPage();
    QWidget *makeLogPage();
    QTableView *makeGrid(ClientDataset &dataset);
    void followDataset(QTableView *grid, ClientDataset &dataset);

    void tabChanged(int index);
    ClientDataset *navigatedDataset() const;
    void updateNavigator();
    void updateBrowseState();

    QString currentUserName() const;
    void startAdding();
    void stopAdding();
    void confirmAdding();
    void deleteCurrentUser();
    void setPasswordOfCurrentUser();
    void reloadUsers(const QString &nameToShow = QString());

    bool enterRightsPage();
    void moveRight(QListWidget *from, QListWidget *to);
    void saveRights();

    void clearLog();
    bool mayClose();

    // A reference, not a copy: the dialog works on the caller's object, which must outlive the
    // dialog.
    TdmGebruikers &data;
    bool adding = false;

    // Every widget pointer starts null, and the accessors return them as they are, so each stays
    // null until the dialog creates its widget.
    QToolButton *navFirst = nullptr;
    QToolButton *navPrior = nullptr;
    QToolButton *navNext = nullptr;
    QToolButton *navLast = nullptr;
    QLabel *lblNavigator = nullptr;
    QStackedWidget *pages = nullptr;
    QTabBar *tabs = nullptr;

    QTableView *grdGebruikers = nullptr;
    QWidget *pnlToevoegen = nullptr;
    QLineEdit *edtNaam = nullptr;
    QLineEdit *edtWachtwoord = nullptr;
    QLineEdit *edtControle = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnVerwijderen = nullptr;
    QPushButton *btnSluiten = nullptr;
    QPushButton *btnAnnuleren = nullptr;

    QListWidget *lstBeschikbaar = nullptr;
    QListWidget *lstToegekend = nullptr;
    QToolButton *btnToekennen = nullptr;
    QToolButton *btnIntrekken = nullptr;
    QPushButton *btnRechtenOK = nullptr;
    QPushButton *btnRechtenAnnuleren = nullptr;

    QTableView *grdLog = nullptr;
    QPushButton *btnLegen = nullptr;
    QPushButton *btnLogSluiten = nullptr;
};
