#pragma once

#include "DmConversie.h"

#include "members/MemberColumns.h"
#include "shared/Procedures.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QSqlQuery>
#include <functional>
#include <optional>

// What one run of the conversion keeps between its steps: the mapping lists
// of the old program (member, creditor, account, invoice and purchase
// invoice keys, compared trimmed and in upper case) and the step at work.
struct ConversionContext
{
    ConversionOptions options;
    ConversionOutcome outcome;

    QHash<QString, qint64> memberMap;
    QHash<QString, qint64> creditorMap;
    QSet<QString> accounts;
    QSet<QString> invoices;
    QSet<QString> purchaseInvoices;
    // groeprel.dbf read once: old member id -> group code, and each row's raw text.
    QMultiHash<QString, QString> groupRelations;
    QHash<QString, QString> groupRelationRaw;
    // The highest numeric invoice and purchase-invoice ids taken over.
    qint64 highestKeptId = 0;

    const DbfReader *table = nullptr;
    std::optional<QSqlQuery> statement;
    QList<ProcedureParameter> parameters;
    bool hasOutputs = false;
    int stepRelationErrors = 0;
};

// One step of the conversion: one old table into one procedure (or table).
struct ConversionStep
{
    int number = 0;
    QString title;  // the log's title line
    QString result; // the log's result line, the count follows
    QString file;   // the old table, found without regard to case
    QString procedure;
    QString insertTable;             // instead of a procedure: rows inserted into this table
    QStringList columns;             // ... in these columns
    QString emptied;                 // a table emptied before the step
    QHash<QString, QString> fieldOf; // parameter -> old field, where the names differ
    bool textsAsStored = false;      // texts keep their leading blanks
    bool logFailures = true;
    bool financial = false;
    QString relationPhrase; // the question's phrase after relation errors; empty: no question
    // Which records the step takes (all when unset).
    std::function<bool(ConversionContext &, const DbfReader &)> include;
    // Checks the record's relations (false: a relation error) and sets the
    // parameters whose value is not the old field's.
    std::function<bool(ConversionContext &, const DbfReader &, QVariantHash &)> prepare;
    // After the record was written, with the procedure's outputs.
    std::function<void(ConversionContext &, const DbfReader &, const QVariantMap &)> after;
};

// The steps in the order they run. Member step 2 is run by the engine itself.
QList<ConversionStep> ConversionSteps();

// The old field a parameter takes: the one the step names, else the field
// of the same name, else the name without its "V" or "P_" prefix; -1 when
// the table has none.
int OldFieldFor(const ConversionStep &step, const DbfReader &table, const QString &parameter);

// An old field's value as the parameter's type takes it: dates (null when
// empty), whole numbers (booleans -1/0), exact decimals, texts trimmed (or
// without their padding only), memos. A missing field gives null.
QVariant OldValue(const DbfReader &table, int field, const ProcedureParameter &parameter, bool asStored);

// The member of an old member record, as the member writer takes it.
MemberRow OldMember(const DbfReader &table);

// Prepares the step's statement within the open transaction.
bool PrepareStepStatement(Connection &connection, const ConversionStep &step, ConversionContext &context,
                          QString *error);

// Reads groeprel.dbf into the context, once.
bool ReadGroupRelations(ConversionContext &context, QString *error);

// A backup of the database before anything is written, checked to exist
// and hold data.
bool MakeVerifiedBackup(const ConversionOptions &options, QString *backupFile, QString *error);

// Moves GEN_RECORD_ID past the invoice and purchase-invoice ids taken over.
void AdvanceRecordIdGenerator(Connection &connection, const ConversionContext &context);

// A savepoint within the open transaction.
class RecordSavepoint
{
public:
    explicit RecordSavepoint(Connection &connection, const QString &name = QStringLiteral("CONVERSIE_RECORD"),
                             bool create = true);
    bool isActive() const { return active; }
    bool keep();
    bool undo();

private:
    QSqlQuery query;
    QString name;
    bool active = false;
};
