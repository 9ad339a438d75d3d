#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class QSqlError;

// Where the database is and who opens it. A name without a host
// ("/home/club/club.fdb") is opened in-process by the embedded engine; a name
// with one ("server:/data/club.fdb", "server/3051:/data/club.fdb") reaches a
// Firebird server with the user and password from the INI file.
struct ConnectionParams
{
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("UTF8");

    bool isServer() const;
    // The file part of the name, without the host.
    QString filePath() const;
};

// One named Qt SQL connection to a Firebird database, with the transaction
// state the rest of the program asks about.
class Connection
{
public:
    explicit Connection(const QString &name = QString());
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool open(const ConnectionParams &params, QString *error = nullptr);
    void close();
    bool isOpen() const;
    QString name() const { return connectionName; }
    const ConnectionParams &params() const { return connectionParams; }

    QSqlDatabase database() const;
    // A query on this connection that delivers NUMERIC values as exact text.
    QSqlQuery query() const;
    // A query prepared once per transaction: a statement run for every member
    // of a bulk operation is prepared for the first and reused for the rest.
    // Outside a transaction each call prepares anew. The caller finishes the
    // query when done with its rows, and runs no other statement of the same
    // text while it still reads them. Null when the text does not prepare,
    // with the reason in error.
    std::shared_ptr<QSqlQuery> preparedQuery(const QString &sql, QSqlError *error = nullptr);

    bool inTransaction() const { return transactionOpen; }
    bool beginTransaction();
    bool commit();
    bool rollback();
    // A unit of work nested in the open transaction failed: the transaction
    // may no longer be committed.
    void markRollbackOnly() { rollbackOnly = transactionOpen; }

    // The connection of the main data module, used by the shared helpers.
    static Connection *defaultConnection();
    static void setDefault(Connection *connection);

private:
    QString connectionName;
    ConnectionParams connectionParams;
    bool transactionOpen = false;
    bool rollbackOnly = false;
    QHash<QString, std::shared_ptr<QSqlQuery>> transactionStatements;
};

// A unit of work: begins a transaction, or joins the one already open.
// The owner commits with commit(); leaving the scope without it rolls back.
// A joined guard leaves commit and rollback to the owner.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return active; }
    bool ownsTransaction() const { return owner; }
    bool commit();
    void rollback();
    Connection &connection() const { return conn; }

private:
    Connection &conn;
    bool owner = false;
    bool active = false;
};

// The lines of a Firebird error as the client library reports them.
QStringList FirebirdErrorLines(const QString &databaseText);
// A failed statement's error as the user is shown it: Firebird's lines, one
// per line (the driver's own text when Firebird gave none); a lock conflict
// in plain words.
QString DatabaseErrorText(const QSqlError &error);

// Several workstations share the database: a write that meets a row another
// workstation holds waits at most this long, then fails with
// LockConflictText() instead of freezing the program.
std::chrono::milliseconds LockTimeout();
void SetLockTimeout(std::chrono::milliseconds timeout);

// Executes a statement; once it has run for LockTimeout() (waiting for a row
// another transaction holds) the engine is told to stop it, and it fails.
// Every statement that writes runs through here.
bool ExecWithLockTimeout(QSqlQuery &query);
bool ExecWithLockTimeout(QSqlQuery &query, const QString &sql);

// Whether a statement failed on a row another workstation holds or changed.
bool IsLockConflict(const QSqlError &error);
QString LockConflictText();
