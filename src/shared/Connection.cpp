#include "Connection.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>

namespace {
Connection *defaultConn = nullptr;
QAtomicInt connectionCounter;

QString uniqueConnectionName()
{
    return QStringLiteral("quorix-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

// "host:/path", "host/port:/path" and "inet://host/path" name a server.
const QRegularExpression &serverPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([^:/\\\\]+(/[0-9]+)?):(.+)$"));
    return pattern;
}
} // namespace

bool ConnectionParams::isServer() const
{
    const QString name = database.trimmed();
    if (name.startsWith(QLatin1String("inet://")) || name.startsWith(QLatin1String("xnet://")))
        return true;
    return serverPattern().match(name).hasMatch();
}

QString ConnectionParams::filePath() const
{
    const QString name = database.trimmed();
    for (const QLatin1String protocol : {QLatin1String("inet://"), QLatin1String("xnet://")}) {
        if (name.startsWith(protocol)) {
            // "inet://host[:port]/path": the path keeps its leading slash.
            const qsizetype slash = name.indexOf(QLatin1Char('/'), protocol.size());
            return slash < 0 ? QString() : name.mid(slash);
        }
    }
    const QRegularExpressionMatch match = serverPattern().match(name);
    return match.hasMatch() ? match.captured(3) : name;
}

Connection::Connection(const QString &name)
    : connectionName(name.isEmpty() ? uniqueConnectionName() : name)
{}

Connection::~Connection()
{
    close();
    if (defaultConn == this)
        defaultConn = nullptr;
}

bool Connection::open(const ConnectionParams &params, QString *error)
{
    close();
    connectionParams = params;
    if (params.database.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Geen database opgegeven.");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(params.database.trimmed());
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=%1").arg(params.charset));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return false;
    }
    return true;
}

void Connection::close()
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (transactionOpen)
            db.rollback();
        db.close();
    }
    transactionOpen = false;
    QSqlDatabase::removeDatabase(connectionName);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(connectionName) && database().isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(connectionName, false);
}

QSqlQuery Connection::query() const
{
    QSqlQuery q(database());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return q;
}

bool Connection::beginTransaction()
{
    if (transactionOpen)
        return true;
    transactionOpen = database().transaction();
    rollbackOnly = false;
    return transactionOpen;
}

bool Connection::commit()
{
    if (!transactionOpen)
        return true;
    if (rollbackOnly) {
        rollback();
        return false;
    }
    const bool ok = database().commit();
    if (ok)
        transactionOpen = false;
    return ok;
}

bool Connection::rollback()
{
    if (!transactionOpen)
        return true;
    const bool ok = database().rollback();
    transactionOpen = false;
    rollbackOnly = false;
    return ok;
}

Connection *Connection::defaultConnection()
{
    return defaultConn;
}

void Connection::setDefault(Connection *connection)
{
    defaultConn = connection;
}

Transaction::Transaction(Connection &connection)
    : conn(connection)
{
    if (conn.inTransaction()) {
        active = true;
        return;
    }
    owner = conn.beginTransaction();
    active = owner;
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!active)
        return false;
    active = false;
    if (!owner)
        return true;
    if (!conn.commit()) {
        conn.rollback();
        return false;
    }
    return true;
}

void Transaction::rollback()
{
    if (active)
        owner ? (void)conn.rollback() : conn.markRollbackOnly();
    active = false;
}

QStringList FirebirdErrorLines(const QString &databaseText)
{
    // The Qt driver joins the lines of Firebird's status vector with " - ".
    return databaseText.split(QStringLiteral(" - "), Qt::SkipEmptyParts);
}

QString DatabaseErrorText(const QSqlError &error)
{
    return FirebirdErrorLines(error.databaseText().isEmpty() ? error.text() : error.databaseText())
        .join(u'\n')
        .trimmed();
}
