/*
 * Writes the five code tables and the group table through stored procedures named by a prefix plus
 * _ADD, _UPD or _DEL, building the argument list in the order each procedure takes it. The post
 * functions first require a key and amounts within range, then choose add or update from the
 * dataset state. The file also parses typed amounts and ages, makes a member's group memberships
 * match a chosen list in one transaction, keeps "Diversen"/"UseGroepen" in step with the group
 * table, and stores the standard values new members receive as system variables.
 */
#include "CodeTables.h"

#include "core/QrxSysteemVar.h"
#include "data/ClientDataset.h"
#include "shared/Messages.h"
#include "shared/NumberRules.h"
#include "shared/Procedures.h"
#include "shared/TextRules.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace {

const QString addSuffix = QStringLiteral("_ADD");
const QString updateSuffix = QStringLiteral("_UPD");
const QString deleteSuffix = QStringLiteral("_DEL");

// The argument order of SP_GROEPEN_ADD; CHECKED must stay last, because GroupProcedureValues
// overwrites the last value.
const QStringList groupFields = {QStringLiteral("GROEPSCODE"), QStringLiteral("CONTACTPRS"), QStringLiteral("TRAINER"),
                                 QStringLiteral("TELEFOON"),   QStringLiteral("LOCATIE1"),   QStringLiteral("LOCATIE2"),
                                 QStringLiteral("TIJDEN"),     QStringLiteral("CONTRIB"),    QStringLiteral("VRIJVELD"),
                                 QStringLiteral("CHECKED")};

QVariantList valuesOf(const ClientDataset &row, const QStringList &fields)
{
    QVariantList values;
    for (const QString &field : fields)
        values << DatabaseValue(row.value(field));
    return values;
}

// The fields of the table's add procedure, in its order.
QStringList addFields(CodeTable table)
{
    // Every enumerator returns here; the final return only serves a value cast from outside the
    // enum.
    switch (table) {
    case CodeTable::Titels:
        return {QStringLiteral("TITEL")};
    case CodeTable::Cats:
        return {QStringLiteral("CAT")};
    case CodeTable::PCTabel:
        return {QStringLiteral("ITEM"), QStringLiteral("NAAM")};
    case CodeTable::BedragCode:
        return {QStringLiteral("BEDRAGCODE"), QStringLiteral("CONTRIB"), QStringLiteral("INSCHRIJFG")};
    case CodeTable::LftGroep:
        return {QStringLiteral("INSCHRIJFG"), QStringLiteral("CONTRIB"), QStringLiteral("VANAF")};
    }
    return {};
}

// The fields of the table's update procedure before the old key.
QStringList updateFields(CodeTable table)
{
    // Only the age groups' update takes VANAF first instead of the add order; every other table's
    // update uses its add fields.
    if (table == CodeTable::LftGroep)
        return {QStringLiteral("VANAF"), QStringLiteral("CONTRIB"), QStringLiteral("INSCHRIJFG")};
    return addFields(table);
}

// A key must be given; the message names the field by its label.
bool keyIsGiven(const ClientDataset &row, const QString &keyField)
{
    if (!IsBlank(row.value(keyField)))
        return true;
    ShowStoredMessage(QStringLiteral("NotEmpty"), row.field(keyField).displayLabel);
    return false;
}

bool amountsFit(const ClientDataset &row, const QStringList &fields, bool negativeAllowed)
{
    for (const QString &field : fields) {
        const QVariant value = row.value(field);
        // Values that are not Money are skipped, so one field list serves every table whether or
        // not it has these fields.
        if (value.metaType() != QMetaType::fromType<Money>())
            continue;
        const QString error = CodeAmountRangeError(value.value<Money>(), negativeAllowed);
        if (!error.isEmpty()) {
            // The first amount out of range stops the post with that range's message.
            Prompter::current().warning(error);
            return false;
        }
    }
    return true;
}

} // namespace

const CodeTableInfo &CodeTableInfoOf(CodeTable table)
{
    // Indexed by the enum's value, so the entries must stay in enum order 0 to 4.
    static const CodeTableInfo tables[] = {
        {CodeTable::Titels, QStringLiteral("Titulatuur"), 457, QStringLiteral("TITEL"), QStringLiteral("SP_TITELS"),
         true},
        {CodeTable::Cats, QStringLiteral("Categorieën"), 458, QStringLiteral("CAT"), QStringLiteral("SP_CATS"), true},
        {CodeTable::PCTabel, QStringLiteral("Postcodetabel"), 459, QStringLiteral("ITEM"), QStringLiteral("SP_PCTABEL"),
         false},
        {CodeTable::BedragCode, QStringLiteral("Bedragcodes"), 483, QStringLiteral("BEDRAGCODE"),
         QStringLiteral("SP_BEDRCODE"), true},
        {CodeTable::LftGroep, QStringLiteral("Leeftijdsgroepen"), 484, QStringLiteral("VANAF"),
         QStringLiteral("SP_LFTGROEP"), false},
    };
    return tables[int(table)];
}

QVariantList CodeTableProcedureValues(CodeTable table, const ClientDataset &row)
{
    // Insert: the add fields only. Update: the update fields, then the key as it was before the
    // edit, e.g. for the age groups [VANAF, CONTRIB, INSCHRIJFG, old VANAF].
    if (row.state() == DatasetState::Insert)
        return valuesOf(row, addFields(table));
    QVariantList values = valuesOf(row, updateFields(table));
    values << row.oldValue(CodeTableInfoOf(table).keyField);
    return values;
}

bool PostCodeRow(CodeTable table, ClientDataset &row)
{
    const CodeTableInfo &info = CodeTableInfoOf(table);
    // Code table amounts may not be negative; group contributions may be.
    if (!keyIsGiven(row, info.keyField) ||
        !amountsFit(row, {QStringLiteral("CONTRIB"), QStringLiteral("INSCHRIJFG")}, false))
        return false;
    // The prefix and the state make the name, e.g. SP_CATS with an insert gives SP_CATS_ADD.
    const QString suffix = row.state() == DatasetState::Insert ? addSuffix : updateSuffix;
    return ExecuteProcValues(info.procedurePrefix + suffix, CodeTableProcedureValues(table, row));
}

bool DeleteCodeRow(CodeTable table, ClientDataset &row)
{
    const CodeTableInfo &info = CodeTableInfoOf(table);
    return ExecuteProcValues(info.procedurePrefix + deleteSuffix, {row.value(info.keyField)});
}

QVariantList GroupProcedureValues(const ClientDataset &row)
{
    QVariantList values = valuesOf(row, groupFields);
    // The work flag is -1 or 0 whatever the row holds.
    values.last() = BoolToDb(row.value(QStringLiteral("CHECKED")).toLongLong() != 0);
    return values;
}

bool PostGroupRow(ClientDataset &row)
{
    if (!keyIsGiven(row, QStringLiteral("GROEPSCODE")) || !amountsFit(row, {QStringLiteral("CONTRIB")}, true))
        return false;
    if (row.state() == DatasetState::Insert)
        return ExecuteProcValues(QStringLiteral("SP_GROEPEN_ADD"), GroupProcedureValues(row));
    // Unlike the code tables, the group update takes the old code first, ahead of the new values.
    return ExecuteProcValues(QStringLiteral("SP_GROEPEN_UPD"),
                             QVariantList{row.oldValue(QStringLiteral("GROEPSCODE"))} + GroupProcedureValues(row));
}

bool DeleteGroupRow(ClientDataset &row)
{
    return ExecuteProcValues(QStringLiteral("SP_GROEPEN_DEL"), {row.value(QStringLiteral("GROEPSCODE"))});
}

// --- Typed values ---------------------------------------------------------------------

QString CodeAmountRangeError(Money amount, bool negativeAllowed)
{
    // Six digits, the same limit AmountFromText applies, so typing an amount and posting the row
    // accept the same values.
    return CheckRange(amount, 6, negativeAllowed);
}

std::optional<Money> AmountFromText(const QString &text, bool negativeAllowed)
{
    QString error;
    const std::optional<Money> amount = ReadAmountText(text, 6, negativeAllowed, &error);
    if (!amount)
        ShowError(error);
    return amount;
}

std::optional<int> AgeFromText(const QString &text)
{
    QString error;
    // Only 0 to 99 pass, so the value fits an int.
    const std::optional<qint64> age = ReadWholeNumberText(text, 0, 99, &error);
    if (!age) {
        ShowError(error);
        return std::nullopt;
    }
    return int(*age);
}

// --- Group memberships ------------------------------------------------------------------

QStringList ReadGroupMemberships(Connection &connection, qint64 recordId)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT GROEPSCODE FROM GROEPREL WHERE RECORD_ID = ? ORDER BY GROEPSCODE"));
    query.addBindValue(recordId);
    QStringList codes;
    // A failing query gives an empty list, the same as a member without groups.
    if (query.exec())
        while (query.next())
            codes << query.value(0).toString().trimmed();
    return codes;
}

bool WriteGroupMemberships(Connection &connection, qint64 recordId, const QStringList &codes)
{
    Transaction transaction(connection);
    if (!transaction.isActive()) {
        Prompter::current().plain(QStringLiteral("De groepen van het lid konden niet worden opgeslagen."));
        return false;
    }
    // Current memberships are read inside the transaction; removals run before additions, and any
    // failing procedure returns before the commit.
    const QStringList current = ReadGroupMemberships(connection, recordId);
    const QSet<QString> chosen(codes.cbegin(), codes.cend());
    const QSet<QString> present(current.cbegin(), current.cend());
    // Current {A, B} and chosen {B, C} remove A and add C; B is left alone.
    for (const QString &code : current)
        if (!chosen.contains(code) &&
            !ExecuteProcValues(QStringLiteral("SP_GROEPREL_DEL"), {recordId, code}, &transaction))
            return false;
    for (const QString &code : codes)
        if (!present.contains(code) &&
            !ExecuteProcValues(QStringLiteral("SP_GROEPREL_ADD"), {recordId, code}, &transaction))
            return false;
    return transaction.commit();
}

std::optional<bool> UpdateGroupsInUse(Connection &connection)
{
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM GROEPEN")) || !query.next())
        return std::nullopt;
    const bool inUse = query.value(0).toInt() > 0;
    // Releases the count's result before the system variable is written.
    query.finish();
    // A failed write answers nothing, as a failed count does, instead of a flag that wasn't
    // stored.
    if (!SysVars().SetBool(QStringLiteral("Diversen"), QStringLiteral("UseGroepen"), inUse))
        return std::nullopt;
    return inUse;
}

bool GroupsInUse()
{
    return SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("UseGroepen"), false);
}

// --- Standard values ----------------------------------------------------------------------

namespace {
const QString standardCategory = QStringLiteral("Standaardwaarden");
}

StandardValues ReadStandardValues()
{
    const TQrxSysteemVar &vars = SysVars();
    // Defaults "A" and "J" for method and period; no amount code and no category.
    return {vars.GetString(standardCategory, QStringLiteral("betaalwijze"), QStringLiteral("A")),
            vars.GetString(standardCategory, QStringLiteral("betaalperiode"), QStringLiteral("J")),
            vars.GetString(standardCategory, QStringLiteral("bedragcode"), QString()),
            vars.GetString(standardCategory, QStringLiteral("cat"), QString())};
}

bool WriteStandardValues(const StandardValues &values)
{
    TQrxSysteemVar &vars = SysVars();
    // The writes stop at the first failure, and the earlier ones stay written; only the amount
    // code and category are trimmed.
    return vars.SetString(standardCategory, QStringLiteral("betaalwijze"), values.betaalwijze) &&
           vars.SetString(standardCategory, QStringLiteral("betaalperiode"), values.betaalperiode) &&
           vars.SetString(standardCategory, QStringLiteral("bedragcode"), values.bedragcode.trimmed()) &&
           vars.SetString(standardCategory, QStringLiteral("cat"), values.cat.trimmed());
}

QStringList PaymentMethodNames()
{
    // Name i goes with letter i of PaymentMethodLetters: K Kas, A Acceptgiro, I Incasso.
    return {QStringLiteral("Kas"), QStringLiteral("Acceptgiro"), QStringLiteral("Incasso")};
}
