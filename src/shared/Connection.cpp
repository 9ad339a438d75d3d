/*
 * Wraps named Qt QIBASE connections with transaction state, a per-transaction cache of prepared
 * statements and a time limit on statements. The limit is enforced by one watchdog thread that
 * cancels a Firebird operation once its deadline passes. Transaction guards nest on one
 * Connection: the outer guard owns the real transaction, and a failing inner guard marks it
 * rollback-only, so the owner's commit becomes a rollback. Error helpers turn a cancelled or
 * conflicting statement into one fixed Dutch text and other Firebird errors into lines.
 */
#include "Connection.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <condition_variable>
#include <ibase.h>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {
// Not owned. A Connection's destructor clears it when it points at that connection.
Connection *defaultConn = nullptr;
QAtomicInt connectionCounter;

QString uniqueConnectionName()
{
    // fetchAndAddRelaxed returns the old value, so names run "quorix-0", "quorix-1" and so on.
    // Connections made on different threads still get different names.
    return QStringLiteral("quorix-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

// "host:/path", "host/port:/path" and "inet://host/path" name a server.
const QRegularExpression &serverPattern()
{
    // Group 1 is the host with an optional "/port", group 3 the path: "server/3051:/data/club.fdb"
    // gives "server/3051" and "/data/club.fdb".
    static const QRegularExpression pattern(QStringLiteral("^([^:/\\\\]+(/[0-9]+)?):(.+)$"));
    return pattern;
}
constexpr std::chrono::milliseconds defaultLockTimeout{5000};
// Kept as an atomic count of milliseconds, so a SetLockTimeout on one thread is read safely by
// runWatched on another; it starts at 5000.
std::atomic<std::chrono::milliseconds::rep> lockTimeoutMilliseconds{defaultLockTimeout.count()};

// Stops statements that run past their deadline. The driver gives no way to
// start a transaction with a lock timeout, so a statement that waits for a
// row is cancelled through its attachment from this one thread.
class LockWatchdog
{
public:
    static LockWatchdog &instance()
    {
        // Built on first use and destroyed at program exit, when its destructor stops and joins
        // the thread.
        static LockWatchdog watchdog;
        return watchdog;
    }

    quint64 arm(isc_db_handle handle, std::chrono::steady_clock::time_point deadline)
    {
        std::lock_guard lock(mutex);
        // The thread is started lazily and under the mutex, so at most one is ever started. It
        // blocks on the mutex until this arm returns, then scans the new entry.
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        // Ids start at 1 and only grow, so a finished statement's id is never reused for another.
        const quint64 id = ++lastId;
        watched.emplace(id, Watched{handle, deadline, false});
        // Woken only when this deadline comes before the one it sleeps until:
        // waking it for every statement costs two thread switches each.
        if (deadline < sleepingUntil)
            wake.notify_all();
        return id;
    }

    // Whether the statement was cancelled. A cancel that came too late to
    // stop it must not stop the next statement of the attachment.
    bool disarm(quint64 id)
    {
        std::lock_guard lock(mutex);
        const auto found = watched.find(id);
        if (found == watched.end())
            return false;
        // The entry is copied before erase, because the iterator and its element are gone
        // afterwards.
        const Watched entry = found->second;
        watched.erase(found);
        // A raised cancel may still be pending on the attachment. Disabling and then re-enabling
        // cancellation is the step meant to drop it before the next statement runs. The status of
        // both calls is not checked.
        if (entry.cancelled) {
            ISC_STATUS_ARRAY status;
            isc_db_handle handle = entry.handle;
            fb_cancel_operation(status, &handle, fb_cancel_disable);
            fb_cancel_operation(status, &handle, fb_cancel_enable);
        }
        return entry.cancelled;
    }

    ~LockWatchdog()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            wake.notify_all();
        }
        // The join happens after the lock is released, because the thread needs the mutex to
        // return from its wait and leave the loop.
        if (thread.joinable())
            thread.join();
    }

private:
    struct Watched
    {
        isc_db_handle handle;
        std::chrono::steady_clock::time_point deadline;
        bool cancelled;
    };

    void run()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            // next stays max() when nothing is left to watch, and the thread then waits with no
            // deadline until arm or the destructor wakes it.
            auto next = std::chrono::steady_clock::time_point::max();
            const auto now = std::chrono::steady_clock::now();
            for (auto &[id, entry] : watched) {
                // An entry is cancelled at most once. It stays in the map, flagged, until disarm
                // removes it.
                if (entry.cancelled)
                    continue;
                if (entry.deadline <= now) {
                    ISC_STATUS_ARRAY status;
                    // Example: with a 5000 ms timeout, a statement armed at t=0 gets a deadline of
                    // t=5000. The thread sleeps until then; if the statement is still listed, it
                    // is cancelled here, and its exec fails.
                    fb_cancel_operation(status, &entry.handle, fb_cancel_raise);
                    entry.cancelled = true;
                } else {
                    next = std::min(next, entry.deadline);
                }
            }
            // arm compares against this value. While the thread waits for next, only an earlier
            // deadline wakes it; a wait that ends early or spuriously just rescans the list.
            sleepingUntil = next;
            if (next == std::chrono::steady_clock::time_point::max())
                wake.wait(lock);
            else
                wake.wait_until(lock, next);
            sleepingUntil = std::chrono::steady_clock::time_point::min();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    std::map<quint64, Watched> watched;
    quint64 lastId = 0;
    bool stopping = false;
    // The deadline the thread waits for; min() while it looks at the list.
    std::chrono::steady_clock::time_point sleepingUntil = std::chrono::steady_clock::time_point::min();
};

std::optional<isc_db_handle> attachmentOf(const QSqlQuery &query)
{
    if (!query.driver())
        return std::nullopt;
    const QVariant handle = query.driver()->handle();
    // The size check guards against a handle of another type. In that case the statement runs with
    // no time limit.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        return std::nullopt;
    return *static_cast<const isc_db_handle *>(handle.constData());
}

template <typename Run> bool runWatched(QSqlQuery &query, Run run)
{
    const std::optional<isc_db_handle> handle = attachmentOf(query);
    // A missing or zero attachment handle means there is nothing to cancel through, so the
    // statement runs unwatched.
    if (!handle || !*handle)
        return run();
    // The deadline counts from the start of the statement. It therefore limits the whole run, not
    // only the time spent waiting for a lock.
    const quint64 id = LockWatchdog::instance().arm(*handle, std::chrono::steady_clock::now() + LockTimeout());
    const bool ok = run();
    // disarm's result is not used; a cancelled statement shows up as a false ok and the query's
    // error.
    LockWatchdog::instance().disarm(id);
    return ok;
}

} // namespace

std::chrono::milliseconds LockTimeout()
{
    return std::chrono::milliseconds(lockTimeoutMilliseconds.load());
}

void SetLockTimeout(std::chrono::milliseconds timeout)
{
    lockTimeoutMilliseconds = timeout.count();
}

bool ExecWithLockTimeout(QSqlQuery &query)
{
    return runWatched(query, [&query] { return query.exec(); });
}

bool ExecWithLockTimeout(QSqlQuery &query, const QString &sql)
{
    return runWatched(query, [&query, &sql] { return query.exec(sql); });
}

bool IsLockConflict(const QSqlError &error)
{
    // Both the driver text and Firebird's text are searched, lower-cased. A statement the watchdog
    // cancelled therefore counts as a lock conflict too.
    const QString text = (error.databaseText() + QLatin1Char(' ') + error.text()).toLower();
    return text.contains(QLatin1String("operation was cancelled")) || text.contains(QLatin1String("lock conflict")) ||
           text.contains(QLatin1String("deadlock")) ||
           text.contains(QLatin1String("update conflicts with concurrent update"));
}

QString LockConflictText()
{
    return QStringLiteral("Een ander werkstation wijzigt deze gegevens op dit moment; er is niets opgeslagen. "
                          "Probeer het over enkele ogenblikken opnieuw.");
}

bool ConnectionParams::isServer() const
{
    const QString name = database.trimmed();
    // Names with these protocol prefixes are servers without being parsed any further.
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
    // A name that matches no server form is a local path and is returned whole (trimmed).
    return match.hasMatch() ? match.captured(3) : name;
}

Connection::Connection(const QString &name)
    : connectionName(name.isEmpty() ? uniqueConnectionName() : name)
{}

Connection::~Connection()
{
    close();
    // Clearing the pointer here keeps defaultConnection from ever returning a destroyed
    // connection.
    if (defaultConn == this)
        defaultConn = nullptr;
}

bool Connection::open(const ConnectionParams &params, QString *error)
{
    // Reopening first closes whatever this name held, which rolls back any open transaction.
    close();
    // The params are kept even when opening fails, so params() reports the last attempt.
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
    // The character set becomes the attachment's LC_CTYPE, UTF8 unless the params say otherwise.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=%1").arg(params.charset));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        // The local handle is released before removeDatabase, because Qt removes a connection
        // cleanly only when no QSqlDatabase copy of it is still alive.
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
        // The scope ends the db copy before removeDatabase. The cached statements are dropped
        // first because they hold queries on this connection.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        transactionStatements.clear();
        // An open transaction is rolled back on close, never committed.
        if (transactionOpen)
            db.rollback();
        db.close();
    }
    transactionOpen = false;
    QSqlDatabase::removeDatabase(connectionName);
}

bool Connection::isOpen() const
{
    // Checking contains first lets an unregistered name answer false without looking it up in Qt.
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

std::shared_ptr<QSqlQuery> Connection::preparedQuery(const QString &sql, QSqlError *error)
{
    // The cache is keyed by SQL text, so within one transaction every caller of the same text gets
    // the same query object.
    if (transactionOpen)
        if (const auto kept = transactionStatements.constFind(sql); kept != transactionStatements.cend())
            return *kept;
    auto prepared = std::make_shared<QSqlQuery>(query());
    prepared->setForwardOnly(true);
    if (!prepared->prepare(sql)) {
        if (error)
            *error = prepared->lastError();
        return nullptr;
    }
    // Statements are cached only inside a transaction. commit, rollback and close empty the cache,
    // so no cached statement outlives its transaction.
    if (transactionOpen)
        transactionStatements.insert(sql, prepared);
    return prepared;
}

bool Connection::beginTransaction()
{
    // A second begin joins silently and keeps any rollback-only mark already set.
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
    // A nested unit failed, so the commit becomes a rollback and reports false.
    if (rollbackOnly) {
        rollback();
        return false;
    }
    transactionStatements.clear();
    const bool ok = database().commit();
    // After a failed commit the transaction stays open, so the caller can still roll it back;
    // Transaction::commit does exactly that.
    if (ok)
        transactionOpen = false;
    return ok;
}

bool Connection::rollback()
{
    if (!transactionOpen)
        return true;
    transactionStatements.clear();
    const bool ok = database().rollback();
    // The state is cleared even when the rollback fails, so the connection never stays marked as
    // being in a transaction.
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
    // A guard made inside an open transaction joins it: active, but not the owner.
    if (conn.inTransaction()) {
        active = true;
        return;
    }
    // A failed begin leaves the guard inactive, so its commit returns false.
    owner = conn.beginTransaction();
    active = owner;
}

Transaction::~Transaction()
{
    // After a successful commit active is false, and this does nothing.
    rollback();
}

bool Transaction::commit()
{
    if (!active)
        return false;
    // active is cleared first, so a second commit or the destructor does nothing.
    active = false;
    if (!owner)
        return true;
    if (!conn.commit()) {
        // Example: outer guard t1 begins and inner guard t2 joins. t2 leaves its scope, which
        // marks the connection rollback-only. t1.commit then sees conn.commit roll back and return
        // false. The rollback here finds nothing open and returns true, and t1.commit returns
        // false.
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
    // A lock conflict is replaced by the fixed Dutch text, and Firebird's own lines are not shown.
    if (IsLockConflict(error))
        return LockConflictText();
    return FirebirdErrorLines(error.databaseText().isEmpty() ? error.text() : error.databaseText())
        .join(u'\n')
        .trimmed();
}
