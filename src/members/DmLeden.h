#pragma once

#include "FederationFieldControls.h"
#include "FederationRequests.h"
#include "Households.h"
#include "MemberColumns.h"
#include "MemberQueries.h"

#include "data/ClientDataset.h"
#include "shared/Money.h"

#include <QHash>
#include <QObject>
#include <optional>

// What a member save does besides writing the member.
struct MemberSaveOptions
{
    // For a changed member who shares an address: bring the co-residents
    // along or re-establish the old household (asks when the postcode,
    // number or telephone changed).
    bool followAddressChange = true;
    // Choose the main resident of the member's address, and of the address
    // or set the member left.
    bool determineMainResident = true;
    // Queue the federation request the change calls for.
    bool registerFederationRequest = true;
    FederationPassThrough passThrough;
    // The member card re-activates a former federation member: a change, not
    // a registration.
    bool reactivation = false;
    // Read the saved row back, with what other workstations saved in the
    // fields this save left alone. A bulk operation, whose rows nobody looks
    // at, leaves it off.
    bool readBack = true;
};

// What a save of a member changed or added by a user needs besides the row.
struct MemberChangeOptions
{
    FederationPassThrough passThrough;
    // The federation link asked to complete the member's data: a save
    // without changes still counts as a change.
    bool countsAsModified = false;
    // See MemberSaveOptions::readBack.
    bool readBack = true;
};

// How the save of a member changed or added by a user went.
struct MemberChangeResult
{
    enum class Outcome { Refused, Saved, Unchanged };
    Outcome outcome = Outcome::Refused;
    // When refused: the field to put the cursor in (the reason was shown).
    QString focusField;

    bool saved() const { return outcome != Outcome::Refused; }
};

// The outcome of a field check: ok, or the message the caller shows (empty
// when the check showed its own).
struct FieldCheck
{
    bool ok = true;
    QString message;

    static FieldCheck pass() { return {}; }
    static FieldCheck fail(const QString &text) { return {false, text}; }
};

// Shows why the check failed, through the prompter; true when it failed.
bool ShowIfFailed(const FieldCheck &check);

// The member data module: every dataset on members, the member query, the
// field checks, the member-number rules, and the member save: a new,
// changed or deleted member is written with its household consequences and
// its federation request in one transaction, all or nothing, and a failure
// is shown.
class TdmLeden : public QObject
{
    Q_OBJECT

public:
    explicit TdmLeden(QObject *parent = nullptr);
    ~TdmLeden() override;

    // Members (all share the save and delete handlers).
    ClientDataset Leden;                // the member register: the list and the lookups
    ClientDataset MutatieLeden;         // the member card's members, the one being edited
    ClientDataset ibcdsGewijzigdeLeden; // members with a change pending for the federation
    ClientDataset LedenEnGroepscode;    // members with their group codes, one row per membership
    ClientDataset Wijzigingen;          // the pending federation changes (V_GEWIJZIGDELEDEN)
    // Groups, households, account holders, field definitions, column choices.
    ClientDataset GroepenPerLid;     // the groups of one member (SP_GROEPEN_PER_LID)
    ClientDataset LedenPerGroep;     // the members of one group (SP_LEDEN_PER_GROEP)
    ClientDataset MedeBewoners;      // the co-residents at one address (SP_ALLE_MEDEBEWONERS)
    ClientDataset GroepRel;          // memberships: member to group (GROEPREL)
    ClientDataset AfwAdres;          // the alternative billing address of a member (V_AFWADRES)
    ClientDataset TeNaam;            // the account holder's name and place of a member (V_TENAAM)
    ClientDataset ExtInst;           // the definitions of the club's extra fields (V_EXTINST)
    ClientDataset BndInst;           // the definitions of the federation fields (V_BNDINST)
    ClientDataset InstellenKolommen; // the column choices of lists, forms and exports (V_INSTELKOLOM)
    // The code tables and the groups; a post or delete goes through their
    // procedures.
    ClientDataset Titels;     // titles ("Dhr.", "Mevr.")
    ClientDataset Cats;       // member categories
    ClientDataset PCTabel;    // postcodes with their place names
    ClientDataset BedragCode; // amount codes: the contribution per code
    ClientDataset LftGroep;   // age groups: the contribution by age
    ClientDataset Groepen;    // the groups (teams, sections) with their contribution

    // --- State ---------------------------------------------------------------
    // Whether member queries read history (true) or the current members.
    bool HistoryMode() const { return historyMode; }
    void SetHistoryMode(bool history) { historyMode = history; }
    // Set each time a member query is built.
    bool HasExtraColumns() const { return definitions.hasExtraColumns(); }
    bool HasFederationColumns() const { return definitions.hasFederationColumns(); }
    const MemberFieldDefinitions &FieldDefinitions();
    // What the federation's schema says of each federation column, by name
    // without regard to case; the federation link fills it from its stored
    // schemas. A column it does not describe is plain text.
    void SetFederationElements(const QHash<QString, FederationElement> &elements);
    // Reads the field definitions again after they were edited and tells the
    // windows that show them.
    void FieldDefinitionsChanged();
    std::optional<FederationElement> FederationElementOf(const QString &column) const;
    // A main resident is written as -3 (ticked by the user) while this is
    // on; opening a member dataset switches it off.
    void SetWriteHeadAsUserChoice(bool on) { writeHeadAsUserChoice = on; }
    bool WriteHeadAsUserChoice() const { return writeHeadAsUserChoice; }
    // The next new member keeps the RECORD_ID it holds (a changes file).
    void KeepRecordIdOnce(bool on = true) { keepRecordIdOnce = on; }

    // --- Queries -------------------------------------------------------------
    QString BuildMemberQuery(bool withHistoryCondition);
    QString BuildMemberGroupQuery();
    QString BuildChangedMembersQuery();
    QString HistoryCondition(const QString &prefix) const;
    // Opens one of the member datasets on its query (Leden and MutatieLeden
    // the full member query, LedenEnGroepscode the group query,
    // ibcdsGewijzigdeLeden the changed members), or on query when given;
    // gives every field its label and switches the -3 rule off.
    bool OpenMemberDataset(ClientDataset &members, const QString &query = QString());
    // Makes a dataset of a bulk run write its members through this module
    // (PostMember, delete), as the module's own member datasets do.
    void PrepareMemberDataset(ClientDataset &members) { prepareMemberDataset(members); }

    // --- Member numbers and identity ------------------------------------------
    // The first free number after the highest numeric one, normalised.
    QString NextMemberNumber();
    bool MemberNumberExists(const QString &number);
    bool HasFederationRow(qint64 recordId);

    // --- Field checks (act while the dataset is being edited) ----------------
    FieldCheck CheckGeneral(ClientDataset &members, const QString &field);
    FieldCheck CheckLidnr(ClientDataset &members, const QString &field = QStringLiteral("LIDNR"));
    FieldCheck CheckPostcode(ClientDataset &members, const QString &field = QStringLiteral("POSTCODE"));
    FieldCheck PostcodeChanged(ClientDataset &members, const QString &field = QStringLiteral("POSTCODE"));
    FieldCheck CheckHuisnummer(ClientDataset &members, const QString &field = QStringLiteral("HUISNUMMER"));
    FieldCheck CheckGeboren(ClientDataset &members, const QString &field = QStringLiteral("GEBOREN"));
    FieldCheck CheckEmail(ClientDataset &members, const QString &field = QStringLiteral("EMAIL"));
    FieldCheck CheckGeslacht(ClientDataset &members, const QString &field = QStringLiteral("GESLACHT"));
    FieldCheck CheckContributie(ClientDataset &members, const QString &field = QStringLiteral("CONTRIBUTIE"));
    FieldCheck CheckBgnummer(ClientDataset &members, const QString &field = QStringLiteral("BGNUMMER"));
    // The IBAN and BIC are stored in their electronic form (no spaces).
    FieldCheck CheckIban(ClientDataset &members, const QString &field = QStringLiteral("IBAN"));
    FieldCheck CheckBic(ClientDataset &members, const QString &field = QStringLiteral("BIC"));
    FieldCheck CheckBetaalwijze(ClientDataset &members, const QString &field = QStringLiteral("BETAALWIJZE"));
    FieldCheck CheckBetaalper(ClientDataset &members, const QString &field = QStringLiteral("BETAALPER"));
    // The check of a field of AfwAdres: NUMMER the house number check,
    // POSTCODE the postcode change, any other the general check.
    FieldCheck CheckAccountHolderField(const QString &field);
    // The record checks before a save; shows why it refuses.
    bool CheckBeforeSave(ClientDataset &members);

    // --- Saving ----------------------------------------------------------------
    // The one save of a member that a user changed or added (member card,
    // member list, and any post of a member row that does not come through
    // PostMember). A changed row without changes is cancelled, writing
    // nothing. Otherwise the member number is normalised, the record is
    // checked (CheckMemberRecord), a new member's number is replaced when
    // another workstation took it and a duplicate name is confirmed, the
    // save rules are applied (ApplyMemberSaveRules) and the member is
    // written (PostMember). When refused or failed the reason has been
    // shown and the row stays in edit as the user left it.
    MemberChangeResult SaveMemberChange(ClientDataset &members, const MemberChangeOptions &options = {});
    // The record checks of a save: the name and address and, for a
    // federation member, initials, date of birth and sex ("NaamVerpl");
    // CheckBeforeSave; the federation's required columns (NOT NULL in its
    // table, or a yes/no its schema makes mandatory). Sets AANMELDDATUM
    // of a complete federation member when the exchange is on. The field to
    // focus when refused (the reason shown), else empty.
    QString CheckMemberRecord(ClientDataset &members);
    // BONDSSTATUS, GEWIJZIGD and the federation dates of the member being
    // saved; reactivation tells whether a former federation member whose
    // deregistration date has not passed comes back (a change, not a
    // registration).
    void ApplyMemberSaveRules(ClientDataset &members, bool isNew, bool modified, bool *reactivation);
    // Marks an unmarked member and unmarks a marked one. A mark is no change
    // of the member: only GEMERKT is written (no change code, household or
    // federation request). False, with the reason shown, when it could not
    // be written or the member is being edited.
    bool ToggleMark(ClientDataset &members);
    // Posts the member being edited or inserted: writes it, then what the
    // options ask, in one transaction (joining one the caller holds open).
    // On failure the error has been shown and the row stays in edit.
    // This is the engine's own write, for callers that applied their rules
    // already (bulk operations, households); a plain post() of a member
    // dataset is a SaveMemberChange.
    bool PostMember(ClientDataset &members, const MemberSaveOptions &options);
    // Queues the request the member's change calls for, on its own.
    bool RegisterFederationRequest(ClientDataset &members, bool isNew, const FederationPassThrough &passThrough,
                                   const QVariant &oldBondslid, bool reactivation = false);
    // Posts the TeNaam row being edited. When its name or place differs from
    // what the row held, the PB_STATUS of the current member of MutatieLeden
    // is cleared in the same transaction, so that the next collection sends
    // the new holder to the bank. False, with the reason shown, when anything
    // failed; statusCleared tells whether the status went.
    bool PostAccountHolderName(bool *statusCleared);
    // Statements run by the last member save or delete (for benchmarks).
    int LastSaveStatementCount() const { return lastSaveStatements; }

    // --- Households ------------------------------------------------------------
    bool DetermineMainResident(const QString &postcode, const QString &houseNumber, const QString &addition,
                               int history);
    bool SetHouseholdFlags(const QString &postcode, const QString &number, int history);
    bool RefreshHouseholdFlags(const QString &postcode, const QString &number, int history);
    // Fills street, telephone and account number of the member being edited
    // from a member already living at its postcode and number.
    void FillFromCoResident(ClientDataset &members, int history);

    // --- Refreshing and positions ---------------------------------------------
    bool RefreshDataset(ClientDataset &dataset);
    void RefreshMutatieLeden();
    void RefreshMemberDatasets();
    QString SavePosition(ClientDataset &dataset);
    void RestorePosition(ClientDataset &dataset, const QString &position);
    // Restricts a member query to one member (the highest RECORD_ID) per
    // combination of the fields ("NAAM;VOORLETTERS"), or lifts it. False
    // when a field is no member column.
    bool SetUniqueRestriction(ClientDataset &members, bool on, const QString &fieldNames);

    // --- Names and labels -------------------------------------------------------
    void GroupContribution(qint64 recordId, Money &total, QString &codes);
    QString MemberDisplayName(MemberNameStyle style, ClientDataset *members = nullptr);
    QString MemberNameById(qint64 recordId, MemberNameStyle style);
    // How this module presents a member field (label, width, display
    // format, visibility); false when the field is none of the member's.
    bool PresentMemberField(FieldInfo &info);
    // The fields of the member view as lists, labels and column choices
    // offer them, presented as above.
    FieldList MemberFieldsForLists();
    QStringList MemberFieldLabels();
    QString FieldNameForLabel(const QString &label);

    // Whether member numbers are alphanumeric ("Basis"/"Lidnummers" is 1);
    // nothing when the setting cannot be read. Read at every save, unless a
    // bulk operation pinned it.
    std::optional<bool> AlphanumericNumbers() const;
    // While a bulk operation saves member after member it reads the setting
    // once: every save of the run uses that value. Unpin ends the run.
    void PinMemberNumberSetting();
    void UnpinMemberNumberSetting() { pinnedAlphanumeric.reset(); }

    // Which choice the CHECKED field of InstellenKolommen shows.
    enum class ColumnChoice { List, Form, Export };
    void SetColumnChoice(ColumnChoice choice) { columnChoice = choice; }

signals:
    void fieldDefinitionsChanged();

private:
    struct SaveState;

    Connection &connection() const;
    void prepareMemberDataset(ClientDataset &members);
    void prepareSupportDatasets();
    void prepareCodeDatasets();
    void applyMemberLabels(ClientDataset &members);
    MemberRow rowOf(const ClientDataset &members, bool old) const;
    void writeBack(ClientDataset &members, const MemberRow &row);
    void fillNewMember(ClientDataset &members);

    bool saveMember(ClientDataset &members);
    bool implicitSave(ClientDataset &members);
    QString prepareMemberChange(ClientDataset &members, bool isNew, bool modified, bool *reactivation);
    QString checkRequiredFederationColumns(ClientDataset &members);
    bool takeFreeMemberNumber(ClientDataset &members);
    bool deleteMember(ClientDataset &members);
    bool writeHousehold(SaveState &state);
    bool followAddressChange(SaveState &state, QList<ResidentFlags> &flags, QString &error);
    bool chooseMainResidents(SaveState &state, QList<ResidentFlags> &flags, QString &error);
    bool queueRequests(SaveState &state);
    void rememberFlags(const QList<ResidentFlags> &flags);
    void applyPendingRows(ClientDataset &members);
    bool readMember(qint64 recordId, MemberRow *row, QString *error);
    void showStoredRow(ClientDataset &members, qint64 recordId);
    FieldCheck generalCheck(ClientDataset &members, const QString &field) const;
    void reloadDefinitions();

    bool historyMode = false;
    bool writeHeadAsUserChoice = false;
    bool keepRecordIdOnce = false;
    bool definitionsRead = false;
    MemberFieldDefinitions definitions;
    QHash<QString, FederationElement> federationElements; // by upper-case column name
    MemberSaveOptions saveOptions;
    bool postingMember = false; // inside PostMember
    ColumnChoice columnChoice = ColumnChoice::List;
    std::optional<bool> pinnedAlphanumeric;

    // Rows of the other household members that the last save changed, to be
    // brought up to date in the dataset once the save is posted.
    QHash<qint64, QVariantHash> pendingRows;
    bool applyingPendingRows = false;
    int lastSaveStatements = 0;
    // Where each column of the single-member query stands, found once per
    // query text: asking the driver describes the whole record again.
    struct StoredRowColumns
    {
        QString sql;
        QList<int> columns; // per member column; -1 when absent
        QList<std::pair<QString, int>> federation;
    };
    StoredRowColumns storedRowColumns;
};

// The one member data module of the process, while it exists.
TdmLeden *dmLeden();
