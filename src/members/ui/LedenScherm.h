/*
 * Declares the member card widget and the function that wires its commands. The card pairs each
 * member field with its control in a list of bindings. Each binding has a kind that decides how
 * the control's state is written into the members dataset and compared with the stored value.
 * Fixed controls are bound while the layout is built. The extra and federation panels are rebuilt
 * on demand, and their controls are tracked separately so their bindings can be dropped first.
 * Every bound control gets the card as event filter, which turns focus changes into field exits
 * while a member is edited.
 */
#pragma once

#include "data/ui/DBEdit.h"
#include "members/FederationRequests.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ClientDataset;
class DatasetTableModel;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class TDBCodeComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTableView;
class QToolButton;
class TdmLeden;
struct MemberFieldDefinition;
struct FederationFieldControl;

// The member card: one member of MutatieLeden at a time, current members or
// history, with browsing, adding, changing and cancelling. It maps its
// controls to the row and shows what the member engine decides
// (members/MemberCardRules.h for the fields, TdmLeden::SaveMemberChange for
// the save with its change code, federation status and request).
class TfraFind;

class TLedenScherm : public QWidget
{
    Q_OBJECT

public:
    // The card keeps a reference to the data module, so that module must outlive the card.
    explicit TLedenScherm(TdmLeden &data, QWidget *parent = nullptr);
    ~TLedenScherm() override;

    // The open member card, while there is one.
    static TLedenScherm *instance();

    // True while the card works on history rows instead of current members.
    bool isHistory() const { return history; }
    bool isEditing() const;
    ClientDataset &members() const;

    // The buttons of the card, also run by the menu commands.
    bool Toevoegen();
    bool Wijzigen();
    bool Opzeggen();
    bool Opslaan();
    void Herstel();
    void Annuleren();
    void showMemo();
    void first();
    void prior();
    void next();
    void last();
    void SwitchHistory();
    // Locks the card to the member; false ("Dit lid komt niet meer voor!")
    // when there is none with that id.
    bool ShowMember(qint64 recordId);
    // A record id of zero means no member is locked.
    bool isLocked() const { return lockedRecordId != 0; }

    // Reads the members again, staying on the same member; not while one is
    // being edited.
    void reloadMembers();
    // Rebuilds the extra-field and federation-field panels.
    void layoutPanels();

    QString counterText() const;
    QStringList contributionTexts() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Edit: a TDBEdit, which shows and writes its own field.
    enum class Kind { Edit, Combo, Multi, Check, Head, YesNo, Radio };
    // One bound field. writeBinding and showBinding act on the control according to its kind, and
    // bindingOf and control find the pair by control or by field name.
    struct Binding
    {
        QString field;
        // Compared by pointer in bindingOf; for Radio this is the group box that holds the
        // buttons.
        QWidget *control = nullptr;
        Kind kind = Kind::Edit;
        // Only set for Kind::Radio; each of its buttons carries its stored value in the "code"
        // property.
        QButtonGroup *radios = nullptr;
    };

    void buildLayout();
    QWidget *buildButtonBar();
    QGroupBox *buildPersonGroup();
    QGroupBox *buildFinanceGroup();
    QGroupBox *buildNumberGroup();
    QGroupBox *buildPaymentGroup();
    QGroupBox *buildGroupsBox();
    QGroupBox *buildFederationGroup();
    QWidget *buildSaveButtons();
    QWidget *buildAccentPanel();
    TDBEdit *addLine(QGridLayout *grid, int row, int column, const QString &label, const QString &field,
                     EditKind kind = EditKind::Text, int maxLength = 0);
    TDBCodeComboBox *addCombo(QGridLayout *grid, int row, int column, const QString &label, const QString &field);
    QCheckBox *addCheck(QGridLayout *grid, int row, const QString &label, const QString &field,
                        Kind kind = Kind::Check);
    QPushButton *makeButton(const QString &name, const QString &caption, const QString &hint);
    // Appends the pair to bindings and installs the card as event filter on the control.
    void bind(const QString &field, QWidget *control, Kind kind, QButtonGroup *radios = nullptr);

    // Static, as the count depends only on the area's height.
    static int panelRowsPerColumn(const QScrollArea *area);
    int buildPanel(QScrollArea *area, const QList<MemberFieldDefinition> &fields, bool federation);
    QWidget *buildPanelControl(QWidget *panel, const MemberFieldDefinition &definition, bool federation);
    QWidget *buildFederationChoice(QWidget *panel, const MemberFieldDefinition &definition,
                                   const FederationFieldControl &choice);
    QWidget *buildFederationMultiChoice(QWidget *panel, const MemberFieldDefinition &definition,
                                        const FederationFieldControl &choice);
    void fillCodeLists();
    void loadCard();
    void showRecord();
    void showBinding(const Binding &binding);
    // With showErrors false a failing edit gives no message, as when the panels are rebuilt or an
    // accent is inserted.
    bool writeBinding(const Binding &binding, bool showErrors);
    bool writeControls();
    bool writeCombo(const Binding &binding, const QString &choice);
    void setEditable(bool editable);
    void updateButtons();
    void updateFederationGroup();
    void updateContribution();
    void reloadGroups();
    void setUpFindBar();
    void editGroups();
    void showGroupDetails();
    void setCaption();

    // Called from the event filter when a bound control loses the focus.
    bool fieldExit(QWidget *control);
    FederationPassThrough passThrough() const;
    void finishSave();
    void startEdit();
    void untickUndecidedFederationChecks();
    void postcodeEdited();
    void toggleGemerkt();
    void afwijkendAdres();
    void teNaamstelling();
    void machtiging();
    void showFederationError();
    void insertAccent(QLineEdit *edit);
    bool hasRight(const QString &category) const;
    const Binding *bindingOf(QWidget *control) const;
    bool isReadOnlyControl(QWidget *widget) const;
    QWidget *control(const QString &field) const;

    TdmLeden &data;
    // Fixed controls come first, then the panel controls appended by each rebuild. bindingOf
    // returns pointers into this list, which removing or appending can invalidate.
    QList<Binding> bindings;
    // The controls of the current panels, whose bindings layoutPanels removes before it builds new
    // ones.
    QList<QWidget *> panelControls;
    bool history = false;
    // Passed with the edited values to the engine's postcode and field checks.
    bool postcodeCheck = false;
    qint64 lockedRecordId = 0;
    bool completingFederationData = false;
    // True while controls are refilled from the row, so the focus-out filter does not treat those
    // changes as field exits.
    bool showingRecord = false;
    QString captionMode;

    // Takes the focus when a read-only bound field would get it, so keys go to the buttons.
    QWidget *buttonBar = nullptr;
    QPushButton *btnLijst = nullptr;
    QPushButton *btnNotas = nullptr;
    QPushButton *btnStoppen = nullptr;
    QToolButton *btnAccent = nullptr;
    QPushButton *btnWijzigen = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnOpzeggen = nullptr;
    QPushButton *btnMemo = nullptr;
    QPushButton *btnMachtiging = nullptr;
    // Four buttons in the order first, prior, next, last; the connections in buildButtonBar rely
    // on that order.
    QList<QPushButton *> navigator;
    QLabel *lblTeller = nullptr;
    TfraFind *fraFind = nullptr;
    bool findBarConnected = false;
    QGroupBox *grpPersoon = nullptr;
    QGroupBox *grpFinancieel = nullptr;
    QGroupBox *grpLidnummer = nullptr;
    QGroupBox *grpBetaling = nullptr;
    QGroupBox *grpGroepen = nullptr;
    QGroupBox *grpBond = nullptr;
    QLineEdit *edLand = nullptr;
    QLineEdit *edPostcode = nullptr;
    QLineEdit *edOpzegdatum = nullptr;
    // Bound as Kind::Head, so it is written through MainResidentFlag rather than as -1/0.
    QCheckBox *chkHoofdbew = nullptr;
    QCheckBox *chkMedebew = nullptr;
    // Its tick is passed to the field checks and, with the row, decides whether the federation
    // panel is shown.
    QCheckBox *chkBondslid = nullptr;
    // While browsing, releasing the mouse on it toggles the member's mark at once.
    QCheckBox *chkGemerkt = nullptr;
    // The three cleaning and matching checks are created hidden and are not bound to a field.
    QCheckBox *chkNaamSchonen = nullptr;
    QCheckBox *chkAdresSchonen = nullptr;
    QCheckBox *chkMatchen = nullptr;
    QLabel *lblBondsstatus = nullptr;
    QPushButton *btnBondsstatus = nullptr;
    TDBCodeComboBox *cbTitel = nullptr;
    TDBCodeComboBox *cbCategorie = nullptr;
    TDBCodeComboBox *cbBedragcode = nullptr;
    // Four buttons whose captions and codes come from the payment periods in fillCodeLists.
    QButtonGroup *rgPeriode = nullptr;
    // The same buttons in order, so fillCodeLists can index them.
    QList<QAbstractButton *> periodButtons;
    QLabel *lblContributieIs = nullptr;
    QLabel *lblContributie = nullptr;
    QLabel *lblPeriode = nullptr;
    QTableView *gridGroepen = nullptr;
    DatasetTableModel *groupModel = nullptr;
    QPushButton *btnDetails = nullptr;
    QPushButton *btnWijzigGroepen = nullptr;
    QWidget *saveButtons = nullptr;
    QPushButton *btnOpslaan = nullptr;
    QPushButton *btnHerstel = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    // Both panels store their rows per column in the property "rowsPerColumn", which is compared
    // on each resize.
    QScrollArea *sbExtra = nullptr;
    QScrollArea *sbBond = nullptr;
    QWidget *pnlAccent = nullptr;
    QListWidget *lstAccent = nullptr;
    // Character chosen in lstAccent. It is inserted at the next mouse release on an editable bound
    // line edit and then cleared.
    QString pendingAccent;
};

class CommandManager;
class TMainForm;
// The command that opens the member card and the commands of its menus.
void WireMemberCardCommands(CommandManager &commands, TMainForm &mainForm);
