/*
 * Derives the column layouts of three exchange tables (BNDLEDEN, TEVERZENDEN, ONTVANGEN) from the
 * field info of the newest stored schemas and generates CREATE TABLE or ALTER TABLE statements to
 * bring the database in line. DesignFederationTables reads the schemas, merges their elements into
 * one column per name, adds the columns the exchange needs and fits each row into a byte budget.
 * FederationTableStatements compares that design with the columns the system tables show, and
 * BuildFederationTables runs the result table by table, stopping at the first failure.
 * RefreshFederationFieldSettings then keeps the BNDINST rows in step with the BNDLEDEN columns
 * inside one transaction.
 */
#include "FederationTables.h"

#include "XsdSchema.h"

#include "shared/Procedures.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The type given to texts that are too long; merge compares sqlType against this exact string.
const QString blobText = QStringLiteral("BLOB SUB_TYPE TEXT");
// A VARCHAR holds at most 32765 bytes, 4 per character in UTF8.
constexpr int longestVarchar = 8191;
// Firebird's row holds 65535 bytes; leave room for the fixed columns.
constexpr int rowBudget = 60000;
// The widest text of a member that goes into the queue (EMAIL).
constexpr int queueTextLength = 60;

// How many bytes a column takes in the row.
int rowBytes(const ColumnDefinition &column)
{
    // A text column takes one byte per character for ASCII and four for UTF8, plus two length
    // bytes. Example: VARCHAR(60) in UTF8 takes 4 × 60 + 2 = 242 bytes.
    if (column.textLength > 0)
        return column.sqlType.contains(QLatin1String("ASCII")) ? column.textLength + 2 : 4 * column.textLength + 2;
    if (column.sqlType == QLatin1String("INTEGER") || column.sqlType == QLatin1String("DATE"))
        return 4;
    if (column.sqlType == QLatin1String("SMALLINT"))
        return 2;
    return 8; // BIGINT, TIMESTAMP, BLOB id
}

// Example: a length of 10000 is above longestVarchar and gives BLOB text with textLength 0, while
// a length of 100 gives VARCHAR(100).
ColumnDefinition text(const QString &name, int length)
{
    if (length > longestVarchar)
        return {name, blobText, 0};
    return {name, QStringLiteral("VARCHAR(%1)").arg(length), length};
}

// Columns the exchange itself needs, whatever the schemas say.
QList<ColumnDefinition> fixedColumns(const QString &table)
{
    const ColumnDefinition key{QStringLiteral("RECORD_ID"), QStringLiteral("VARCHAR(14) NOT NULL"), 14};
    // BNDLEDEN gets only the key, TEVERZENDEN gets the message id, the key and the send status,
    // and any other table gets the two status columns.
    if (table == QLatin1String("BNDLEDEN"))
        return {key};
    if (table == QLatin1String("TEVERZENDEN"))
        return {{QStringLiteral("MESSAGE_ID"), QStringLiteral("VARCHAR(14) NOT NULL"), 14},
                key,
                {QStringLiteral("VERZSTATUS"), QStringLiteral("SMALLINT DEFAULT 0"), 0}};
    return {{QStringLiteral("ONTVSTATUS"), QStringLiteral("SMALLINT DEFAULT 0"), 0},
            {QStringLiteral("VERWSTATUS"), QStringLiteral("SMALLINT DEFAULT 0"), 0}};
}

// Schema columns with a type of their own in the queue and the received messages.
std::optional<ColumnDefinition> exchangeColumn(const QString &name)
{
    // The match ignores case, but the column keeps the schema's spelling of the name.
    if (name.compare(QLatin1String("VerzoekID"), Qt::CaseInsensitive) == 0)
        return ColumnDefinition{name, QStringLiteral("VARCHAR(50)"), 50};
    if (name.compare(QLatin1String("Certificaat"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Signature"), Qt::CaseInsensitive) == 0)
        return ColumnDefinition{name, blobText, 0}; // a certificate can pass any VARCHAR
    return std::nullopt;
}

QString primaryKey(const QString &table)
{
    if (table == QLatin1String("TEVERZENDEN"))
        return QStringLiteral("PRIMARY KEY (\"MESSAGE_ID\")");
    if (table == QLatin1String("ONTVANGEN"))
        return QStringLiteral("PRIMARY KEY (\"VerzoekID\", \"DatumTijdStempel\")");
    return QStringLiteral("PRIMARY KEY (\"RECORD_ID\")");
}

bool isKeyOfReceived(const QString &table, const QString &column)
{
    // This comparison is case-sensitive, unlike the one in exchangeColumn.
    return table == QLatin1String("ONTVANGEN") &&
           (column == QLatin1String("VerzoekID") || column == QLatin1String("DatumTijdStempel"));
}

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

// Merges an element into the columns: one column per name, the widest wins.
void merge(QList<ColumnDefinition> &columns, const ColumnDefinition &column)
{
    // Rules: the same type, or a BLOB already there, keeps the existing column. If either side is
    // text, the column is widened to the larger length, at least 256, through text(), which may
    // turn it into BLOB above longestVarchar. A BLOB coming in replaces the column. Two different
    // non-text types keep the first. Example: VARCHAR(40) and VARCHAR(100) give VARCHAR(256), and
    // INTEGER and VARCHAR(20) also give VARCHAR(256).
    for (ColumnDefinition &existing : columns) {
        if (existing.name.compare(column.name, Qt::CaseInsensitive) != 0)
            continue;
        if (existing.sqlType == column.sqlType || existing.sqlType == blobText)
            return;
        if (column.sqlType == blobText || existing.textLength > 0 || column.textLength > 0)
            existing = text(existing.name, qMax(qMax(existing.textLength, column.textLength), 256));
        if (column.sqlType == blobText)
            existing = column;
        return;
    }
    columns.append(column);
}

// Adds a column the exchange needs when no schema names it.
void ensure(QList<ColumnDefinition> &columns, const ColumnDefinition &column)
{
    // A column already there, whatever its type, is left as it is; only the name is compared.
    for (const ColumnDefinition &existing : columns)
        if (existing.name.compare(column.name, Qt::CaseInsensitive) == 0)
            return;
    columns.append(column);
}

// Long texts become BLOB text while the row would pass Firebird's limit.
void fitRow(QList<ColumnDefinition> &columns, int usedBytes)
{
    // Walks the columns in order, so the later texts are the ones that become BLOB once the budget
    // runs out. ASCII texts are never turned into BLOB. usedBytes starts with the bytes reserved
    // for the fixed columns.
    for (ColumnDefinition &column : columns) {
        if (column.textLength > 0 && usedBytes + rowBytes(column) > rowBudget &&
            !column.sqlType.contains(QLatin1String("ASCII")))
            column = {column.name, blobText, 0};
        usedBytes += rowBytes(column);
    }
}

// Each schema id is queried on its own, and all the fields are merged into the one list. The view
// name is pasted into the SQL text, and callers pass constant names.
bool readFieldInfo(Connection &connection, const QString &view, const QList<int> &schemaIds,
                   QList<ColumnDefinition> *columns, QString *error)
{
    for (const int schemaId : schemaIds) {
        QSqlQuery query = connection.query();
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT \"VeldNaam\", \"VeldType\", \"minOccurs\", \"maxOccurs\", \"length\" "
                                     "FROM %1 WHERE \"SchemaID\" = ?")
                          .arg(view));
        query.addBindValue(schemaId);
        if (!query.exec()) {
            *error = DatabaseErrorText(query.lastError());
            return false;
        }
        while (query.next()) {
            const FieldInfo field{query.value(0).toString().trimmed(), query.value(1).toString().trimmed(),
                                  query.value(2).toInt(), query.value(3).toInt(), query.value(4).toInt()};
            // Field names are checked because they become column names in the DDL; the message
            // shows at most 64 characters of a bad name.
            if (!IsSafeIdentifier(field.veldNaam)) {
                *error = QStringLiteral("De veldnaam '%1' is geen geldige kolomnaam.").arg(field.veldNaam.left(64));
                return false;
            }
            merge(*columns, ColumnFor(field));
        }
    }
    return true;
}

// The newest schema of every federation and function, its versions compared as numbers.
bool newestSchemas(Connection &connection, QList<int> *all, QList<int> *registrations, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // The ORDER BY puts the newest version first within each federation and function, so the first
    // row of each pair is the one kept.
    if (!query.exec(QStringLiteral("SELECT \"SchemaID\", \"BondID\", \"FunctieID\", UPPER(\"FunctieNaam\") "
                                   "FROM \"V_All_Schema\" ORDER BY \"BondID\", \"FunctieID\", \"XSDVersie\" DESC, "
                                   "\"HDRVersie\" DESC, \"APPVersie\" DESC, \"BNDVersie\" DESC, \"BSTVersie\" DESC"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    QSet<QPair<int, int>> seen;
    while (query.next()) {
        const QPair<int, int> key(query.value(1).toInt(), query.value(2).toInt());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        all->append(query.value(0).toInt());
        // Registration schemas go into both lists.
        if (query.value(3).toString() == QLatin1String("AANMELDENLID"))
            registrations->append(query.value(0).toInt());
    }
    return true;
}

// Reads the table's current columns from the Firebird system tables in position order. The table
// name is matched as stored in those tables. A table that does not exist gives an empty list,
// which FederationTableStatements takes as a reason to create it. Columns that are not VARCHAR are
// recorded as "OTHER" with length 0, so they are matched by name only.
bool existingColumns(Connection &connection, const QString &table, QList<ColumnDefinition> *columns, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, "
                                 "F.RDB$CHARACTER_SET_ID FROM RDB$RELATION_FIELDS R "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                 "WHERE R.RDB$RELATION_NAME = ? ORDER BY R.RDB$FIELD_POSITION"));
    query.addBindValue(table);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    constexpr int varcharType = 37;
    constexpr int asciiCharset = 2;
    while (query.next()) {
        const bool varchar = query.value(1).toInt() == varcharType;
        const int length = varchar ? query.value(2).toInt() : 0;
        const bool ascii = query.value(3).toInt() == asciiCharset;
        columns->append({query.value(0).toString(),
                         varchar ? QStringLiteral("VARCHAR(%1)%2").arg(length).arg(ascii ? " CHARACTER SET ASCII" : "")
                                 : QStringLiteral("OTHER"),
                         length});
    }
    return true;
}

} // namespace

// Maps XSD type names without regard to case: integer kinds to INTEGER, long to BIGINT, date and
// datetime to DATE and TIMESTAMP, and anything else to text. Without a length, an unbounded
// maxOccurs (negative) gives 4096 and any other value gives 256 per occurrence, at least one.
// Example: maxOccurs 3 gives VARCHAR(768), and maxOccurs 0 gives VARCHAR(256).
ColumnDefinition ColumnFor(const FieldInfo &field)
{
    const QString type = field.veldType.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int") || type == QLatin1String("short") ||
        type == QLatin1String("nonnegativeinteger") || type == QLatin1String("positiveinteger"))
        return {field.veldNaam, QStringLiteral("INTEGER"), 0};
    if (type == QLatin1String("long"))
        return {field.veldNaam, QStringLiteral("BIGINT"), 0};
    if (type == QLatin1String("date"))
        return {field.veldNaam, QStringLiteral("DATE"), 0};
    if (type == QLatin1String("datetime"))
        return {field.veldNaam, QStringLiteral("TIMESTAMP"), 0};
    int length = field.length;
    if (length <= 0)
        length = field.maxOccurs < 0 ? 4096 : qMax(1, field.maxOccurs) * 256;
    return text(field.veldNaam, length);
}

bool DesignFederationTables(Connection &connection, FederationTableDesign *design, QString *error)
{
    *design = FederationTableDesign();
    QList<int> all;
    QList<int> registrations;
    if (!newestSchemas(connection, &all, &registrations, error))
        return false;
    QList<ColumnDefinition> exchange;
    // BNDLEDEN is built only from the registration schemas through BND_FIELDINFO, and the two
    // exchange tables from all newest schemas through ALL_FIELDINFO.
    if (!readFieldInfo(connection, QStringLiteral("BND_FIELDINFO"), registrations, &design->bndLeden, error) ||
        !readFieldInfo(connection, QStringLiteral("ALL_FIELDINFO"), all, &exchange, error))
        return false;
    for (ColumnDefinition &column : exchange)
        if (const auto own = exchangeColumn(column.name))
            column = *own;
    // Both tables start from the same list and differ only from here on.
    design->teVerzenden = exchange;
    design->ontvangen = exchange;
    // The queue holds the member's values as they are ("1234 AB" where the
    // schema has room for "1234AB"); the message is shaped when it is sent.
    for (ColumnDefinition &column : design->teVerzenden)
        if (column.textLength > 0 && column.textLength < queueTextLength && !exchangeColumn(column.name))
            column = text(column.name, queueTextLength);
    // exchangeColumn returns a value for each of these three names, so the dereference is valid.
    for (const char *name : {"VerzoekID", "Certificaat", "Signature"})
        ensure(design->teVerzenden, *exchangeColumn(QString::fromLatin1(name)));
    ensure(design->ontvangen, *exchangeColumn(QStringLiteral("VerzoekID")));
    for (QList<ColumnDefinition> *columns : {&design->teVerzenden, &design->ontvangen})
        ensure(*columns, text(QStringLiteral("DatumTijdStempel"), 30));
    // The second argument is the bytes counted before the first column; TEVERZENDEN starts with
    // more than the other two.
    fitRow(design->bndLeden, 16);
    fitRow(design->teVerzenden, 64);
    fitRow(design->ontvangen, 16);
    return true;
}

// With no existing columns, this builds one CREATE TABLE. The fixed columns come first for
// BNDLEDEN and last for the others, and the wanted columns that the fixed ones do not define go in
// between. Otherwise it builds one ALTER TABLE with ADD for missing columns, ALTER TYPE to widen
// texts and DROP for columns that are neither wanted nor fixed. It returns an empty list when
// nothing changes, and fixed columns are never added to an existing table.
QStringList FederationTableStatements(const QString &table, const QList<ColumnDefinition> &wanted,
                                      const QList<ColumnDefinition> &existing)
{
    const QList<ColumnDefinition> fixed = fixedColumns(table);
    auto find = [](const QList<ColumnDefinition> &columns, const QString &name) -> const ColumnDefinition * {
        for (const ColumnDefinition &column : columns)
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                return &column;
        return nullptr;
    };
    auto typeOf = [&](const ColumnDefinition &column) {
        // NOT NULL is added only in CREATE TABLE; ADD clauses use the plain sqlType.
        return isKeyOfReceived(table, column.name) ? column.sqlType + QStringLiteral(" NOT NULL") : column.sqlType;
    };

    if (existing.isEmpty()) {
        QStringList lines;
        for (const ColumnDefinition &column : fixed)
            if (table == QLatin1String("BNDLEDEN"))
                lines << QStringLiteral("  %1 %2").arg(quoted(column.name), column.sqlType);
        for (const ColumnDefinition &column : wanted)
            if (!find(fixed, column.name))
                lines << QStringLiteral("  %1 %2").arg(quoted(column.name), typeOf(column));
        for (const ColumnDefinition &column : fixed)
            if (table != QLatin1String("BNDLEDEN"))
                lines << QStringLiteral("  %1 %2").arg(quoted(column.name), column.sqlType);
        lines << QStringLiteral("  ") + primaryKey(table);
        return {QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(quoted(table), lines.join(QStringLiteral(",\n")))};
    }

    QStringList clauses;
    int usedBytes = 0;
    // The budget starts from the columns that stay; columns about to be dropped are not counted.
    for (const ColumnDefinition &column : existing)
        if (find(wanted, column.name) || find(fixed, column.name))
            usedBytes += rowBytes(column);
    for (const ColumnDefinition &column : wanted) {
        if (find(fixed, column.name))
            continue;
        const ColumnDefinition *present = find(existing, column.name);
        if (!present) {
            ColumnDefinition added = column;
            // A new text column that would pass the budget is added as BLOB text.
            if (added.textLength > 0 && usedBytes + rowBytes(added) > rowBudget)
                added = {added.name, blobText, 0};
            usedBytes += rowBytes(added);
            clauses << QStringLiteral("  ADD %1 %2").arg(quoted(added.name), added.sqlType);
        } else if (present->textLength > 0 && column.textLength > present->textLength &&
                   usedBytes + rowBytes(column) - rowBytes(*present) <= rowBudget) {
            usedBytes += rowBytes(column) - rowBytes(*present);
            clauses << QStringLiteral("  ALTER %1 TYPE %2").arg(quoted(present->name), column.sqlType);
        }
    }
    // Dropping a column removes the data it holds.
    for (const ColumnDefinition &column : existing)
        if (!find(wanted, column.name) && !find(fixed, column.name))
            clauses << QStringLiteral("  DROP %1").arg(quoted(column.name));
    if (clauses.isEmpty())
        return {};
    return {QStringLiteral("ALTER TABLE %1\n%2").arg(quoted(table), clauses.join(QStringLiteral(",\n")))};
}

bool BuildFederationTables(Connection &connection, QStringList *executed, QString *error)
{
    FederationTableDesign design;
    if (!DesignFederationTables(connection, &design, error))
        return false;
    const std::pair<QString, const QList<ColumnDefinition> *> tables[] = {
        {QStringLiteral("BNDLEDEN"), &design.bndLeden},
        {QStringLiteral("TEVERZENDEN"), &design.teVerzenden},
        {QStringLiteral("ONTVANGEN"), &design.ontvangen},
    };
    for (const auto &[table, wanted] : tables) {
        QList<ColumnDefinition> existing;
        if (!existingColumns(connection, table, &existing, error))
            return false;
        // Statements are run one by one, and this function does not undo those already run when a
        // later one fails. executed may be null; it gets only the statements that succeeded.
        for (const QString &statement : FederationTableStatements(table, *wanted, existing)) {
            QSqlQuery query = connection.query();
            if (!query.exec(statement)) {
                *error = QStringLiteral("De tabel %1 kon niet worden aangemaakt of bijgewerkt:\n%2")
                             .arg(table, DatabaseErrorText(query.lastError()));
                return false;
            }
            if (executed)
                executed->append(statement);
        }
    }
    return true;
}

// Does nothing when BNDLEDEN does not exist, and added stays false. Otherwise it adds a BNDINST
// row through SP_BNDINST_ADD for each BNDLEDEN column without one, and deletes rows whose VELDNAAM
// names no column. Names are compared exactly after trimming.
bool RefreshFederationFieldSettings(Connection &connection, bool *added, QString *error)
{
    *added = false;
    if (!TableExists(connection, QStringLiteral("BNDLEDEN")))
        return true;
    QList<ColumnDefinition> columns;
    if (!existingColumns(connection, QStringLiteral("BNDLEDEN"), &columns, error))
        return false;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT TRIM(VELDNAAM) FROM BNDINST"))) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    QSet<QString> described;
    while (query.next())
        described.insert(query.value(0).toString());
    // The read is finished before the transaction starts.
    query.finish();

    Transaction transaction(connection);
    QSet<QString> present;
    for (const ColumnDefinition &column : std::as_const(columns)) {
        // RECORD_ID is skipped and also left out of present, so a BNDINST row named RECORD_ID is
        // deleted below.
        if (column.name == QLatin1String("RECORD_ID"))
            continue;
        present.insert(column.name);
        if (described.contains(column.name))
            continue;
        // Columns that are not text get length 10, and the fourth value is capped at 40. Example:
        // VARCHAR(60) passes 40 and 60.
        const int length = column.textLength > 0 ? column.textLength : 10;
        const QVariantList values{
            column.name, column.name.left(50), QStringLiteral("Tekst"), qMin(length, 40), length, 0, 0, 1};
        const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_BNDINST_ADD"), values);
        if (!result.ok) {
            *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
            return false;
        }
        *added = true;
    }
    for (const QString &name : std::as_const(described)) {
        if (present.contains(name))
            continue;
        QSqlQuery remove = connection.query();
        remove.prepare(QStringLiteral("DELETE FROM BNDINST WHERE VELDNAAM = ?"));
        remove.addBindValue(name);
        if (!remove.exec()) {
            *error = DatabaseErrorText(remove.lastError());
            return false;
        }
    }
    // If the commit fails, the comma expression stores the database's last error and returns
    // false.
    return transaction.commit() || (*error = DatabaseErrorText(connection.database().lastError()), false);
}
