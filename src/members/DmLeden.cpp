/*
 * Sets up the member data module and serves its read side: the constructor names every dataset,
 * gives the four member datasets shared post and delete handlers, and gives the support datasets
 * their queries and the procedures that write them. Field definitions are read once on demand and
 * kept in definitions, but each query builder reads them again. Labels, widths, formats and
 * visibility come from PresentMemberField, which serves both opened datasets and the field source
 * for lists. The module registers itself in a file-level pointer that dmLeden() returns, and a
 * replaced database makes it read the definitions and the member datasets again. Refreshing,
 * saving and restoring positions, the unique-restriction rewrite of a member query and name
 * lookups complete the file.
 */
#include "DmLeden.h"

#include "MemberRecordRules.h"

#include "core/DmSysteem.h"
#include "data/MemberFieldSource.h"

#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that object,
// so the module built last is the one dmLeden() returns.
TdmLeden *instance = nullptr;

// Member columns that PresentMemberField marks as yes/no fields.
const QStringList booleanMemberColumns = {QStringLiteral("GEMERKT"), QStringLiteral("MEDEBEW"),
                                          QStringLiteral("HISTORIE"), QStringLiteral("BONDSLID")};

// Prefixes of the strings SavePosition returns; RestorePosition picks the way back by prefix, e.g.
// "Record_id=42" locates RECORD_ID 42.
const QString positionById = QStringLiteral("Record_id=");
const QString positionByBookmark = QStringLiteral("BookMark=");

// A definition row of EXTINST or BNDINST, written through its procedures.
bool postFieldDefinition(ClientDataset &definitions, const QString &procedurePrefix)
{
    // The dataset state chooses the procedure suffix: an inserted row goes to e.g. SP_EXTINST_ADD,
    // an edited one to SP_EXTINST_UPD.
    const bool inserting = definitions.state() == DatasetState::Insert;
    QVariantList values;
    // The order of these eight fields is the parameter order the procedure receives.
    for (const char *field : {"VELDNAAM", "VELDOMSCHR", "VELDTYPE", "VELDLENGTE", "MAXLENGTE", "VELDDECIMALEN",
                              "MAXDECIMALEN", "VELDVISIBLE"})
        values << definitions.value(QString::fromLatin1(field));
    return ExecuteProcValues(procedurePrefix + (inserting ? QStringLiteral("_ADD") : QStringLiteral("_UPD")), values);
}

// An invalid or null value becomes an empty string, so the procedure receives "" instead of NULL.
QVariant textOrEmpty(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value : QVariant(QStringLiteral(""));
}

} // namespace

// Null before a module is built and after the registered one is destroyed.
TdmLeden *dmLeden()
{
    return instance;
}

TdmLeden::TdmLeden(QObject *parent)
    : QObject(parent)
    , Leden(QStringLiteral("Leden"))
    , MutatieLeden(QStringLiteral("MutatieLeden"))
    , ibcdsGewijzigdeLeden(QStringLiteral("ibcdsGewijzigdeLeden"))
    , LedenEnGroepscode(QStringLiteral("LedenEnGroepscode"))
    , Wijzigingen(QStringLiteral("Wijzigingen"))
    , GroepenPerLid(QStringLiteral("GroepenPerLid"))
    , LedenPerGroep(QStringLiteral("LedenPerGroep"))
    , MedeBewoners(QStringLiteral("MedeBewoners"))
    , GroepRel(QStringLiteral("GroepRel"))
    , AfwAdres(QStringLiteral("AfwAdres"))
    , TeNaam(QStringLiteral("TeNaam"))
    , ExtInst(QStringLiteral("ExtInst"))
    , BndInst(QStringLiteral("BndInst"))
    , InstellenKolommen(QStringLiteral("InstellenKolommen"))
    , Titels(QStringLiteral("TITELS"))
    , Cats(QStringLiteral("CATS"))
    , PCTabel(QStringLiteral("PCTABEL"))
    , BedragCode(QStringLiteral("BEDRCODE"))
    , LftGroep(QStringLiteral("LFTGROEP"))
    , Groepen(QStringLiteral("GROEPEN"))
{
    setObjectName(QStringLiteral("dmLeden"));
    // Registered before any handler is set, so handlers and the field source find this module
    // through dmLeden().
    instance = this;
    // A restored database may define other fields and hold other members.
    if (TdmSysteem *systeem = dmSysteem())
        connect(systeem, &TdmSysteem::databaseReplaced, this, [this] {
            FieldDefinitionsChanged();
            RefreshMemberDatasets();
        });
    // All four member datasets share one key and one set of save and delete handlers.
    for (ClientDataset *members : {&Leden, &MutatieLeden, &ibcdsGewijzigdeLeden, &LedenEnGroepscode})
        prepareMemberDataset(*members);
    // Only the member card's dataset fills a new row with defaults.
    MutatieLeden.setOnNewRecord([this](ClientDataset &members) { fillNewMember(members); });
    prepareSupportDatasets();
    prepareCodeDatasets();
    // Lists, labels and column choices offer the member fields as this
    // module presents them.
    SetMemberFieldSource([this] { return MemberFieldsForLists(); });
}

TdmLeden::~TdmLeden()
{
    // An older module destroyed after a newer one registered leaves the newer registration and the
    // field source alone.
    if (instance == this) {
        instance = nullptr;
        SetMemberFieldSource({});
    }
}

Connection &TdmLeden::connection() const
{
    // Dereferences the default connection, so one must exist before any query runs.
    return *Connection::defaultConnection();
}

const MemberFieldDefinitions &TdmLeden::FieldDefinitions()
{
    // The first call reads the definitions; later calls return the cached copy until something
    // reloads it.
    if (!definitionsRead)
        reloadDefinitions();
    return definitions;
}

void TdmLeden::reloadDefinitions()
{
    definitions = ReadMemberFieldDefinitions(connection());
    definitionsRead = true;
}

void TdmLeden::FieldDefinitionsChanged()
{
    // Unlike FieldDefinitions, always reads again, since the definitions were just edited.
    reloadDefinitions();
    // Open member datasets show the new labels and visibility at once.
    for (ClientDataset *members : {&Leden, &MutatieLeden, &ibcdsGewijzigdeLeden, &LedenEnGroepscode})
        if (members->isOpen())
            applyMemberLabels(*members);
    emit fieldDefinitionsChanged();
}

void TdmLeden::SetFederationElements(const QHash<QString, FederationElement> &elements)
{
    // Keys are upper-cased so FederationElementOf, which upper-cases too, finds a column in any
    // case; two keys that differ only in case keep whichever is inserted last.
    federationElements.clear();
    for (auto element = elements.cbegin(); element != elements.cend(); ++element)
        federationElements.insert(element.key().toUpper(), element.value());
}

std::optional<FederationElement> TdmLeden::FederationElementOf(const QString &column) const
{
    const auto found = federationElements.constFind(column.toUpper());
    if (found == federationElements.cend())
        return std::nullopt;
    return *found;
}

void TdmLeden::prepareMemberDataset(ClientDataset &members)
{
    members.setKeyField(QStringLiteral("RECORD_ID"));
    members.setBeforePost([this](ClientDataset &dataset) {
        // Inside PostMember, or while pending household rows are applied, a post is the engine's
        // own write (saveMember); any other post of a member row goes through the user save path
        // (implicitSave).
        return postingMember || applyingPendingRows ? saveMember(dataset) : implicitSave(dataset);
    });
    // After a post or delete, rows of other household members changed by the save are brought up
    // to date in this dataset.
    members.setAfterPost([this](ClientDataset &dataset) { applyPendingRows(dataset); });
    members.setBeforeDelete([this](ClientDataset &dataset) { return deleteMember(dataset); });
    members.setAfterDelete([this](ClientDataset &dataset) { applyPendingRows(dataset); });
}

void TdmLeden::prepareSupportDatasets()
{
    Wijzigingen.setQuery(QStringLiteral("select * from V_GEWIJZIGDELEDEN"));
    Wijzigingen.setKeyField(QStringLiteral("RECORD_ID"));
    // Opened with their values: setQuery(queryText(), {...}).
    GroepenPerLid.setQuery(QStringLiteral("SELECT * FROM SP_GROEPEN_PER_LID(?)"));
    LedenPerGroep.setQuery(QStringLiteral("SELECT * FROM SP_LEDEN_PER_GROEP(?)"));
    LedenPerGroep.setKeyField(QStringLiteral("RECORD_ID"));
    MedeBewoners.setQuery(QStringLiteral("SELECT * FROM SP_ALLE_MEDEBEWONERS(?, ?, ?)"));
    MedeBewoners.setKeyField(QStringLiteral("RECORDID"));

    GroepRel.setQuery(QStringLiteral("select * from GROEPREL"));
    GroepRel.setBeforePost([](ClientDataset &rows) {
        // A membership can only be added or removed: an edit is refused with a warning, and an
        // insert calls SP_GROEPREL_ADD with member and group code.
        if (rows.state() != DatasetState::Insert) {
            Prompter::current().warning(
                QStringLiteral("Een groepslidmaatschap kan niet worden gewijzigd, alleen toegevoegd of verwijderd."));
            return false;
        }
        return ExecuteProcValues(QStringLiteral("SP_GROEPREL_ADD"),
                                 {rows.value(QStringLiteral("RECORD_ID")), rows.value(QStringLiteral("GROEPSCODE"))});
    });
    GroepRel.setBeforeDelete([](ClientDataset &rows) {
        return ExecuteProcValues(QStringLiteral("SP_GROEPREL_DEL"),
                                 {rows.value(QStringLiteral("RECORD_ID")), rows.value(QStringLiteral("GROEPSCODE"))});
    });

    AfwAdres.setQuery(QStringLiteral("select * from V_AFWADRES"));
    AfwAdres.setKeyField(QStringLiteral("BGNUMMER"));
    AfwAdres.setBeforePost([](ClientDataset &rows) {
        QVariantList values;
        for (const char *field : {"BGNUMMER", "STRAAT", "HUISNUMMER", "TOEVOEGING", "NUMMER", "POSTCODE", "PLAATS"})
            values << rows.value(QString::fromLatin1(field));
        // Index 3 is TOEVOEGING: a missing addition is sent as an empty string.
        values[3] = textOrEmpty(values[3]);
        const bool inserting = rows.state() == DatasetState::Insert;
        return ExecuteProcValues(inserting ? QStringLiteral("SP_AFWADRES_ADD") : QStringLiteral("SP_AFWADRES_UPD"),
                                 values);
    });
    AfwAdres.setBeforeDelete([](ClientDataset &rows) {
        return ExecuteProcValues(QStringLiteral("SP_AFWADRES_DEL"), {rows.value(QStringLiteral("BGNUMMER"))});
    });

    TeNaam.setQuery(QStringLiteral("select * from V_TENAAM"));
    TeNaam.setKeyField(QStringLiteral("BGNUMMER"));
    TeNaam.setBeforePost([](ClientDataset &rows) {
        const bool inserting = rows.state() == DatasetState::Insert;
        return ExecuteProcValues(inserting ? QStringLiteral("SP_TENAAM_ADD") : QStringLiteral("SP_TENAAM_UPD"),
                                 {rows.value(QStringLiteral("BGNUMMER")), rows.value(QStringLiteral("NAAM")),
                                  rows.value(QStringLiteral("PLAATS"))});
    });
    // Deleting an account holder is always refused with a warning.
    TeNaam.setBeforeDelete([](ClientDataset &) {
        Prompter::current().warning(QStringLiteral("Een rekeninghouder kan niet worden verwijderd."));
        return false;
    });

    ExtInst.setQuery(QStringLiteral("select * from \"V_EXTINST\" order by VOLGNR"));
    ExtInst.setKeyField(QStringLiteral("VELDNAAM"));
    ExtInst.setBeforePost([](ClientDataset &rows) { return postFieldDefinition(rows, QStringLiteral("SP_EXTINST")); });
    BndInst.setQuery(QStringLiteral("select * from \"V_BNDINST\" order by VOLGNR"));
    BndInst.setKeyField(QStringLiteral("VELDNAAM"));
    BndInst.setBeforePost([](ClientDataset &rows) { return postFieldDefinition(rows, QStringLiteral("SP_BNDINST")); });

    InstellenKolommen.setQuery(QStringLiteral("select *  from V_INSTELKOLOM"));
    InstellenKolommen.setKeyField(QStringLiteral("VELDNAAM"));
    FieldInfo readable;
    readable.name = QStringLiteral("LeesbareVeldnaam");
    readable.size = 50;
    // The label MutatieLeden gives the field named in VELDNAAM (trimmed); empty when MutatieLeden
    // has no such field, so it depends on MutatieLeden having been opened and labelled.
    InstellenKolommen.addCalculatedField(readable, [this](const RowReader &row) {
        const QString field = row.value(QStringLiteral("VELDNAAM")).toString().trimmed();
        return QVariant(MutatieLeden.hasField(field) ? MutatieLeden.field(field).displayLabel : QStringLiteral(""));
    });
    FieldInfo shown;
    shown.name = QStringLiteral("Zichtbaar");
    shown.type = FieldType::Integer;
    shown.boolean = true;
    // The visibility of the club extra field with that name, compared without regard to case; any
    // other field, federation fields included, counts as visible.
    InstellenKolommen.addCalculatedField(shown, [this](const RowReader &row) {
        const QString field = row.value(QStringLiteral("VELDNAAM")).toString().trimmed();
        for (const MemberFieldDefinition &extra : FieldDefinitions().extra)
            if (extra.name.compare(field, Qt::CaseInsensitive) == 0)
                return QVariant(BoolToDb(extra.visible));
        return QVariant(BoolToDb(true));
    });
    FieldInfo checked;
    checked.name = QStringLiteral("CHECKED");
    checked.type = FieldType::Integer;
    checked.boolean = true;
    InstellenKolommen.addCalculatedField(checked, [this](const RowReader &row) {
        // SetColumnChoice decides which stored column CHECKED mirrors; a nonzero value there
        // counts as checked.
        const char *column = columnChoice == ColumnChoice::List   ? "OPLIJST"
                             : columnChoice == ColumnChoice::Form ? "OPFORMULIER"
                                                                  : "VOOREXPORT";
        return QVariant(BoolToDb(row.value(QString::fromLatin1(column)).toInt() != 0));
    });
}

// --- Queries ---------------------------------------------------------------------

QString TdmLeden::HistoryCondition(const QString &prefix) const
{
    // Delegates to the free function with this module's history mode.
    return ::HistoryCondition(prefix, historyMode);
}

QString TdmLeden::BuildMemberQuery(bool withHistoryCondition)
{
    // Each builder reads the definitions again, so the query matches the fields as they are now
    // and HasExtraColumns and HasFederationColumns report on the same read.
    reloadDefinitions();
    // Without withHistoryCondition the query gets no history filter at all (nullopt), not the
    // current-members filter.
    return ::BuildMemberQuery(definitions, withHistoryCondition ? std::optional<bool>(historyMode) : std::nullopt);
}

QString TdmLeden::BuildMemberGroupQuery()
{
    reloadDefinitions();
    return ::BuildMemberGroupQuery(definitions, historyMode);
}

QString TdmLeden::BuildChangedMembersQuery()
{
    reloadDefinitions();
    return ::BuildChangedMembersQuery(definitions);
}

bool TdmLeden::OpenMemberDataset(ClientDataset &members, const QString &query)
{
    // A given query wins; otherwise the dataset's identity chooses, and Leden, MutatieLeden and
    // any dataset from outside get the full member query with the history condition.
    if (!query.isEmpty())
        members.setQuery(query);
    else if (&members == &LedenEnGroepscode)
        members.setQuery(BuildMemberGroupQuery());
    else if (&members == &ibcdsGewijzigdeLeden)
        members.setQuery(BuildChangedMembersQuery());
    else
        members.setQuery(BuildMemberQuery(true));
    // Switched off before opening, so even a failed open ends the -3 rule.
    writeHeadAsUserChoice = false;
    if (!members.open())
        return false;
    // Labels are applied only after a successful open, when the fields exist.
    applyMemberLabels(members);
    return true;
}

void TdmLeden::applyMemberLabels(ClientDataset &members)
{
    // Controls are disabled around the loop so views redraw once, not once per field.
    members.disableControls();
    for (const FieldInfo &field : members.fields()) {
        // Works on a copy, written back only when the field is recognised as a member field.
        FieldInfo info = field;
        if (PresentMemberField(info))
            members.setFieldInfo(info);
    }
    members.enableControls();
}

bool TdmLeden::PresentMemberField(FieldInfo &info)
{
    const QString name = info.name.toUpper();
    // A fixed member column takes precedence over a club or federation definition of the same
    // name.
    if (const int column = MemberColumnIndex(name); column >= 0) {
        info.displayLabel = MemberColumns()[size_t(column)].label;
        if (name == QLatin1String("HUISNUMMER"))
            info.displayWidth = 5;
        if (name == QLatin1String("CONTRIBUTIE"))
            info.displayFormat = QStringLiteral("#.00;#.00;#.##");
        if (booleanMemberColumns.contains(name))
            info.boolean = true;
        return true;
    }
    // One rule for the card, the lists and the choice windows: a club or
    // federation field shows exactly when its definition says VELDVISIBLE 1.
    const auto named = [&](const MemberFieldDefinition &definition) {
        return definition.name.compare(info.name, Qt::CaseInsensitive) == 0;
    };
    const MemberFieldDefinitions &all = FieldDefinitions();
    if (const auto extra = std::find_if(all.extra.cbegin(), all.extra.cend(), named); extra != all.extra.cend()) {
        info.displayLabel = extra->label;
        // The definition's length gives the width, 10 when it has none.
        info.displayWidth = extra->length.value_or(10);
        info.visible = extra->visible;
        if (name == QLatin1String("EXTRA7") || name == QLatin1String("EXTRA17"))
            info.displayFormat = QStringLiteral("#########");
        if (name == QLatin1String("EXTRA8") || name == QLatin1String("EXTRA18"))
            info.displayFormat = QStringLiteral("0.00");
        return true;
    }
    const auto federation = std::find_if(all.federation.cbegin(), all.federation.cend(), named);
    if (federation == all.federation.cend())
        return false;
    const QString type = federation->type.toUpper();
    info.displayLabel = federation->label;
    // A date-typed federation field ("DATUM" or "DATE", any case) is always 10 wide, whatever its
    // length; other types use the length or 10.
    info.displayWidth =
        type == QLatin1String("DATUM") || type == QLatin1String("DATE") ? 10 : federation->length.value_or(10);
    info.visible = federation->visible;
    return true;
}

FieldList TdmLeden::MemberFieldsForLists()
{
    // Fields that PresentMemberField does not recognise keep what the view reported.
    FieldList fields = MemberViewFields(connection());
    for (FieldInfo &field : fields)
        PresentMemberField(field);
    return fields;
}

// --- Refreshing and positions --------------------------------------------------------

bool TdmLeden::RefreshDataset(ClientDataset &dataset)
{
    // A closed dataset has nothing to refresh and counts as done.
    if (!dataset.isOpen())
        return true;
    // A member being edited is the user's to save or cancel: it is read
    // again after that, not saved past its checks now.
    if (dataset.isEditing())
        return false;
    // A new read sees what other workstations committed; the dataset keeps
    // its current row by RECORD_ID.
    return dataset.refresh();
}

void TdmLeden::RefreshMutatieLeden()
{
    // The result is dropped: a member card in edit simply stays unrefreshed.
    RefreshDataset(MutatieLeden);
}

void TdmLeden::RefreshMemberDatasets()
{
    // LedenEnGroepscode is not refreshed here, and any of these three in edit is skipped.
    for (ClientDataset *members : {&Leden, &MutatieLeden, &ibcdsGewijzigdeLeden})
        RefreshDataset(*members);
}

QString TdmLeden::SavePosition(ClientDataset &dataset)
{
    // An empty string matches neither prefix, so RestorePosition ignores it.
    if (!dataset.isOpen() || dataset.isEmpty())
        return QString();
    // RECORD_ID is preferred because it still finds the row after a new read; the bookmark is the
    // fallback for datasets without that field.
    if (dataset.hasField(QStringLiteral("RECORD_ID")))
        return positionById + dataset.value(QStringLiteral("RECORD_ID")).toString();
    return positionByBookmark + QString::number(dataset.bookmark());
}

void TdmLeden::RestorePosition(ClientDataset &dataset, const QString &position)
{
    // A tail that is not a number turns into 0 through toLongLong.
    if (position.startsWith(positionById))
        dataset.locate(QStringLiteral("RECORD_ID"), {position.mid(positionById.size()).toLongLong()});
    else if (position.startsWith(positionByBookmark))
        dataset.gotoBookmark(position.mid(positionByBookmark.size()).toLongLong());
}

bool TdmLeden::SetUniqueRestriction(ClientDataset &members, bool on, const QString &fieldNames)
{
    // Semicolons and commas both separate names, and empty parts are dropped: "NAAM; VOORLETTERS;"
    // gives NAAM and VOORLETTERS after trimming.
    QStringList names = QString(fieldNames).replace(u';', u',').split(u',', Qt::SkipEmptyParts);
    for (QString &name : names)
        name = name.trimmed();
    QString query = members.queryText();
    // Lifting the restriction reopens the dataset only when its query held a selection block.
    if (!on || names.isEmpty()) {
        if (!query.contains(SelectionBlockBegin))
            return true;
        members.close();
        members.setQuery(RemoveSelectionBlock(query));
        return members.open();
    }

    const MemberFieldDefinitions &fields = FieldDefinitions();
    QStringList grouping;
    for (const QString &name : std::as_const(names)) {
        const auto named = [&](const MemberFieldDefinition &field) {
            return field.name.compare(name, Qt::CaseInsensitive) == 0;
        };
        const auto extra = std::find_if(fields.extra.begin(), fields.extra.end(), named);
        const auto federation = std::find_if(fields.federation.begin(), fields.federation.end(), named);
        // Fixed columns are taken from alias F, club extras from G, federation fields from H (only
        // when federation columns exist); an unknown name returns false before the query is
        // touched.
        if (MemberColumnIndex(name) >= 0)
            grouping << QStringLiteral("F.\"%1\"").arg(name.toUpper());
        else if (extra != fields.extra.end())
            grouping << QStringLiteral("G.\"%1\"").arg(extra->name);
        else if (fields.hasFederationColumns() && federation != fields.federation.end())
            grouping << QStringLiteral("H.\"%1\"").arg(federation->name);
        else
            return false;
    }
    // Joins are added only for the tables the definitions say exist, matching the aliases chosen
    // above.
    QString source = QStringLiteral("\"LEDEN\" F ");
    if (fields.hasExtraColumns())
        source += QStringLiteral("LEFT JOIN \"EXTLEDEN\" G ON (F.\"RECORD_ID\"=G.\"RECORD_ID\") ");
    if (fields.hasFederationColumns())
        source += QStringLiteral("LEFT JOIN \"BNDLEDEN\" H ON (F.\"RECORD_ID\"=H.\"RECORD_ID\") ");
    source += QStringLiteral("WHERE ") + HistoryCondition(QStringLiteral("F."));
    // For NAAM alone this gives (L."RECORD_ID" IN (SELECT MAX(F."RECORD_ID") FROM "LEDEN" F WHERE
    // <history> GROUP BY F."NAAM")), keeping the highest RECORD_ID per name.
    QString condition = QStringLiteral("(L.\"RECORD_ID\" IN (SELECT MAX(F.\"RECORD_ID\") FROM ") + source +
                        QStringLiteral(" GROUP BY ") + grouping.join(u',') + QStringLiteral("))");

    // The previous block is removed first, so restrictions replace each other instead of piling
    // up.
    query = RemoveSelectionBlock(query);
    // WHERE is searched anywhere in the text, in any case; without one, a query ending in LEDEN
    // gets the alias L the condition refers to, while with one the condition is joined with AND.
    if (!query.contains(QLatin1String("WHERE"), Qt::CaseInsensitive)) {
        condition.prepend(QStringLiteral("WHERE "));
        if (query.trimmed().endsWith(QLatin1String("LEDEN"), Qt::CaseInsensitive))
            condition.prepend(QStringLiteral("L "));
    } else {
        condition.prepend(QStringLiteral("AND "));
    }
    members.close();
    // The markers around the condition let RemoveSelectionBlock find and strip it later.
    members.setQuery(query + SelectionBlockBegin + condition + SelectionBlockEnd);
    return members.open();
}

// --- Names and labels ---------------------------------------------------------------

void TdmLeden::GroupContribution(qint64 recordId, Money &total, QString &codes)
{
    // Rebinds the one parameter to this member before opening.
    GroepenPerLid.setQuery(GroepenPerLid.queryText(), {recordId});
    // On a failed open, total and codes are left as they were.
    if (!GroepenPerLid.open())
        return;
    for (bool more = GroepenPerLid.first(); more; more = GroepenPerLid.next()) {
        const QVariant contribution = GroepenPerLid.value(QStringLiteral("CONTRIB"));
        const Money amount = contribution.value<Money>();
        // Groups without a contribution neither add nor appear: groups A 10.00, B 0 and C 5.00 add
        // 15.00 and "A/C/"; the caller's existing total and codes are added to, not reset.
        if (amount.isZero())
            continue;
        total += amount;
        codes += GroepenPerLid.value(QStringLiteral("GROEPSCODE")).toString().trimmed() + u'/';
    }
}

QString TdmLeden::MemberDisplayName(MemberNameStyle style, ClientDataset *members)
{
    // Only Leden is opened on demand; any other dataset given is read as it stands.
    ClientDataset &source = members ? *members : Leden;
    if (!source.isOpen() && &source == &Leden)
        OpenMemberDataset(Leden);
    const auto text = [&](const char *field) { return source.value(QString::fromLatin1(field)).toString(); };
    return ::MemberDisplayName(style, text("NAAM"), text("VOORLETTERS"), text("TUSSENVOEGSEL"), text("TITEL"));
}

QString TdmLeden::MemberNameById(qint64 recordId, MemberNameStyle style)
{
    const ProcedureResult result = CallProcedure(connection(), QStringLiteral("SP_LEDEN_GETNAAM"), {recordId});
    // An empty name when the procedure fails or reports the member not found.
    if (!result.ok || result.outputs.value(QStringLiteral("VFOUND")).toInt() <= 0)
        return QString();
    return ::MemberDisplayName(style, result.outputs.value(QStringLiteral("VNAAM")).toString(),
                               result.outputs.value(QStringLiteral("VVOORLETTERS")).toString(),
                               result.outputs.value(QStringLiteral("VTUSSENVOEGSEL")).toString());
}

QStringList TdmLeden::MemberFieldLabels()
{
    QStringList labels;
    // Only visible fields, with the labels the open applied, so a closed or unlabelled Leden gives
    // other labels.
    for (const FieldInfo &field : Leden.fields())
        if (field.visible)
            labels << field.displayLabel;
    return labels;
}

QString TdmLeden::FieldNameForLabel(const QString &label)
{
    // The first field whose label matches without regard to case; empty when none does.
    for (const FieldInfo &field : Leden.fields())
        if (field.displayLabel.compare(label, Qt::CaseInsensitive) == 0)
            return field.name;
    return QString();
}
