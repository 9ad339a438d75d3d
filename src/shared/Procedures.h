#pragma once

#include "Connection.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// One declared parameter of a stored procedure, as the catalogue gives it.
struct ProcedureParameter
{
    QString name;
    bool isOutput = false;
    int fieldType = 0; // RDB$FIELD_TYPE
    int scale = 0;     // negative for NUMERIC/DECIMAL
};

// The outcome of one procedure call: the outputs by name, or what went wrong.
struct ProcedureResult
{
    bool ok = false;
    QVariantMap outputs;
    QString databaseText; // the database's error, its lines joined by " - "
    QString otherError;   // an error that did not come from the database

    bool isDuplicateKey() const;
    // The text shown for a database error: its lines after the first.
    QString shownText() const;
    // What a failed call reports: the stored "BestaatAl" for a duplicate
    // key, else the database's text, else the other error.
    QString errorText() const;
};

// The declared parameters of a procedure, read once per connection from the
// catalogue. Empty when the procedure does not exist.
QList<ProcedureParameter> ProcedureParameters(Connection &connection, const QString &procedure);

bool ProcedureExists(Connection &connection, const QString &procedure);

// Forgets every procedure's parameters read so far: after a restore the
// database may declare others.
void ForgetProcedureParameters();

// Runs a procedure with its input values in declaration order, inside the
// open transaction of connection (or one of its own, committed on success).
// Shows nothing; the caller decides.
ProcedureResult CallProcedure(Connection &connection, const QString &procedure, const QVariantList &inputs);

// Two ways to call a procedure by name. Engines report: CallProcedure and
// RunProcedure show nothing and give the error to their caller, who shows
// it (ShowError in shared/Messages.h) or passes it on. ExecuteProc and
// ExecuteProcValues show the error themselves; they are for the dataset
// hooks, whose post() or remove() has no error text to pass on.

// RunProcedure on the transaction's connection (the default connection
// without one): on failure the transaction is rolled back and error
// (when given) holds what errorText() reports; outputs, when asked for,
// receive the output parameters by name.
bool RunProcedure(const QString &procedure, const QVariantList &values, Transaction *transaction, QString *error,
                  QVariantMap *outputs = nullptr);

// Calls a procedure on the default connection with values as typed texts,
// each converted after the parameter's declared type: whole numbers,
// decimals with "," or ".", dates as "dd-mm-yyyy", booleans "True".
// Errors are shown (a duplicate key as the stored message "BestaatAl") and
// rolled back; the result says whether the call succeeded.
bool ExecuteProc(const QString &procedure, const QStringList &values, Transaction *transaction = nullptr);

// The same with values already of the right type; outputs, when asked for,
// receive the output parameters by name.
bool ExecuteProcValues(const QString &procedure, const QVariantList &values, Transaction *transaction = nullptr,
                       QVariantMap *outputs = nullptr);

// True when the database holds a table or view of exactly that name.
bool TableExists(const QString &name);
bool TableExists(Connection &connection, const QString &name);

// Booleans in database columns: -1 for true, 0 for false; any non-zero reads true.
inline int BoolToDb(bool flag)
{
    return flag ? -1 : 0;
}
inline bool DbToBool(qint64 number)
{
    return number != 0;
}
