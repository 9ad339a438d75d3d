#pragma once

#include "data/ClientDataset.h"

#include <QDialog>
#include <QList>

class DatasetTableModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class TDBEdit;
class TdmLeden;

// The groups: their maintenance ("Beheer van groepen" with the details page
// "Groepsgegevens"), and the groups of one member ("Groepstoewijzing"). The
// member's choice is kept in the window until the caller writes it; closing
// records in "Diversen"/"UseGroepen" whether any group exists.
class TGroepenDlg : public QDialog
{
    Q_OBJECT

public:
    enum Page { BeheerPage = 0, GegevensPage = 1, ToewijzingPage = 2 };

    explicit TGroepenDlg(TdmLeden &data, QWidget *parent = nullptr);
    ~TGroepenDlg() override;

    // The membership page for a member: every group, those of memberGroups ticked.
    void EditMemberships(const QString &memberName, const QStringList &memberGroups);
    // The groups ticked on the membership page, in code order.
    QStringList ChosenGroups() const;
    // Whether a group was switched on the membership page.
    bool MembershipChanged() const { return membershipChanged; }
    // The details of one group, read-only; false when there is no such group.
    bool ShowGroupDetails(const QString &code);

    // Edits a member's groups and, when confirmed after a change, writes them
    // in one transaction. True when the groups were changed.
    static bool EditMemberGroups(TdmLeden &data, qint64 recordId, const QString &memberName, QWidget *parent);

    Page currentPage() const;
    bool isEditing() const { return editing; }

    // Page 0
    QTableView *groupGrid() const { return grdGroepen; }
    QLineEdit *codeEdit() const { return edtGroepscode; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }
    QPushButton *changeButton() const { return btnWijzigen; }
    QPushButton *addButton() const { return btnToevoegen; }
    QPushButton *deleteButton() const { return btnVerwijderen; }
    QPushButton *detailsButton() const { return btnDetails; }
    // Page 1, in the order Contactpersoon, Trainer, Telefoon, Locatie 1,
    // Locatie 2, Tijden, Contributie, Vrij veld.
    QList<QLineEdit *> detailEdits() const;
    QLabel *detailCodeLabel() const { return lblGroep; }
    QPushButton *detailOkButton() const { return btnGegevensOK; }
    QPushButton *detailCancelButton() const { return btnGegevensAnnuleren; }
    QPushButton *detailCloseButton() const { return btnGegevensSluiten; }
    // Page 2
    QTableView *membershipGrid() const { return grdToewijzing; }
    QToolButton *flagButton() const { return btnJaNee; }
    QLabel *memberNameLabel() const { return lblNaam; }
    QPushButton *membershipOkButton() const { return btnToewijzingOK; }
    QPushButton *membershipCancelButton() const { return btnToewijzingAnnuleren; }
    ClientDataset &membershipRows() { return memberships; }

    void addGroup();
    void changeGroup();
    void deleteGroup();
    void showDetails();
    // The default button of page 0: closes while browsing, continues to the
    // details while a code is being edited.
    void confirmCode();
    void cancelCode();
    void saveDetails();
    void cancelDetails();
    // Switches the membership of the current group on page 2.
    void toggleMembership();

protected:
    void done(int result) override;

private:
    QWidget *makeToolBar();
    QWidget *makeBeheerPage();
    QWidget *makeGegevensPage();
    QWidget *makeToewijzingPage();
    void showPage(Page page);
    void setBrowseState();
    void setCodeEditState();
    void fillDetails();
    void setDetailsReadOnly(bool readOnly);
    bool takeDetails();
    ClientDataset *navigatedDataset();

    TdmLeden &data;
    ClientDataset &groups;
    ClientDataset memberships;
    bool membershipChanged = false;
    bool editing = false;
    QString savedCode;

    QStackedWidget *stack = nullptr;
    QList<QToolButton *> navigator;
    QToolButton *btnJaNee = nullptr;
    QLabel *lblNaam = nullptr;

    QTableView *grdGroepen = nullptr;
    DatasetTableModel *groupModel = nullptr;
    QWidget *pnlCode = nullptr;
    QLineEdit *edtGroepscode = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnWijzigen = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnVerwijderen = nullptr;
    QPushButton *btnDetails = nullptr;

    QLabel *lblGroep = nullptr;
    QList<TDBEdit *> details;
    QPushButton *btnGegevensOK = nullptr;
    QPushButton *btnGegevensAnnuleren = nullptr;
    QPushButton *btnGegevensSluiten = nullptr;

    QTableView *grdToewijzing = nullptr;
    QPushButton *btnToewijzingOK = nullptr;
    QPushButton *btnToewijzingAnnuleren = nullptr;
};
