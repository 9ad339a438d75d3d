/*
 * Makes backups of a club's Firebird database and restores them, through the engine's services
 * API, and names the backups of a folder as a dated series that is pruned after each successful
 * backup. ServiceBuffer builds the parameter buffers, ServiceSession attaches to the service
 * manager, starts one action and reads its output lines to the end, and runService ties the two
 * together. A restore first clears what an interrupted restore left behind, then restores into a
 * side database named after the target plus ".restore", checks it with CheckClubDatabase and asks
 * for confirmation. After that it puts the side file in place (a local file) or restores over the
 * database (a server). On a local file the old database is kept under a dated name; on a server a
 * backup of it is kept.
 */
#include "Backup.h"

#include "Connection.h"
#include "DateRules.h"
#include "IniSettings.h"
#include "Progress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QThread>
#include <cstdio>
#include <ibase.h>
#include <optional>

namespace {

// The base name of a new series, used only when the folder has no backup whose name matches the
// series pattern.
const QString newSeriesBaseName = QStringLiteral("Quorix");
// The sequence has three digits, so one base name can have at most 999 backups per day.
constexpr int lastSequenceNumber = 999;
// The page-buffer count set on each restored database.
constexpr int restorePageBuffers = 3000;

// ---------------------------------------------------------------- naming

struct SeriesFile
{
    QString path;
    QString baseName;
    QDate date;
    int sequence = 0;
};

const QRegularExpression &seriesPattern()
{
    // Groups: the base name (any text, possibly empty), eight date digits and a three-digit
    // sequence. "Club" + date + "002.fbk" gives base "Club" and sequence 2. The greedy first group
    // backtracks, leaving exactly 11 digits before ".fbk".
    static const QRegularExpression pattern(QStringLiteral("^(.*)(\\d{8})(\\d{3})\\.fbk$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QFileInfoList fbkFiles(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return {};
    // Sorting by name puts the files of one base name in date and sequence order. That order is
    // what seriesFiles' "oldest first" and the pruning rely on.
    return QDir(folder).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// The backups of our series, oldest first: read-only files are backups the
// user keeps, and names of another form are not ours to remove.
QList<SeriesFile> seriesFiles(const QString &folder)
{
    QList<SeriesFile> files;
    for (const QFileInfo &info : fbkFiles(folder)) {
        const QRegularExpressionMatch match = seriesPattern().match(info.fileName());
        if (!match.hasMatch() || !info.permission(QFile::WriteOwner))
            continue;
        // A name with an impossible date, such as month 13, is skipped rather than treated as part
        // of the series.
        const QDate date = QDate::fromString(match.captured(2), QStringLiteral("yyyyMMdd"));
        if (date.isValid())
            files.append({info.absoluteFilePath(), match.captured(1), date, match.captured(3).toInt()});
    }
    return files;
}

// Only today's files of the same base name count; with none the sequence starts at 1.
int nextSequenceOfToday(const QList<SeriesFile> &files, const QString &baseName)
{
    int highest = 0;
    for (const SeriesFile &file : files)
        if (file.date == Today() && file.baseName == baseName)
            highest = qMax(highest, file.sequence);
    return highest + 1;
}

// ---------------------------------------------------------------- engine

// A relative name means the same to a server on this machine.
QString absolutePath(const QString &file)
{
    // Resolved against the current working directory.
    return QFileInfo(file).absoluteFilePath();
}

ConnectionParams paramsFor(const QString &databaseFile)
{
    ConnectionParams params;
    // An empty argument falls back to the database path from the ini file; the user and password
    // always come from the ini file.
    params.database = databaseFile.trimmed().isEmpty() ? IniDatabasePath() : databaseFile.trimmed();
    params.user = Ini().database.user;
    params.password = Ini().database.password;
    // Local files are made absolute; server names are left as given.
    if (!params.database.isEmpty() && !params.isServer())
        params.database = absolutePath(params.database);
    return params;
}

// The database name on the engine's side and the service manager that serves it.
struct ServiceTarget
{
    QByteArray manager;
    QByteArray database;
};

// "host:" or "host/port:" of a database on a server; empty for the embedded engine.
QString hostPart(const ConnectionParams &params)
{
    // The trimmed database name with the file path's length chopped off its end:
    // "server/3050:/data/club.fdb" with file path "/data/club.fdb" gives "server/3050:".
    return params.database.trimmed().chopped(params.filePath().size());
}

// "host:service_mgr", "host/port:service_mgr" or "inet://host[:port]/service_mgr".
ServiceTarget serviceTargetFor(const ConnectionParams &params)
{
    if (!params.isServer())
        return {QByteArrayLiteral("service_mgr"), QFile::encodeName(params.database)};
    const QString host = hostPart(params);
    const bool url = host.contains(QLatin1String("://"));
    return {(host + (url ? QStringLiteral("/service_mgr") : QStringLiteral("service_mgr"))).toUtf8(),
            params.filePath().toUtf8()};
}

// The same database name with another file, on the same engine.
ConnectionParams withFile(const ConnectionParams &params, const QString &file)
{
    ConnectionParams other = params;
    // Keeps the host part, so the side database and the kept copy live on the same engine as the
    // original.
    other.database = hostPart(params) + file;
    return other;
}

// Builds a services parameter buffer.
class ServiceBuffer
{
public:
    // The first byte is the buffer version for an attach or the action code for a start.
    explicit ServiceBuffer(char first) { bytes.append(first); }
    ServiceBuffer &byte(int value)
    {
        bytes.append(char(value));
        return *this;
    }
    ServiceBuffer &shortText(int tag, const QByteArray &text)
    {
        // The short form has one length byte, so the text is cut to 255 bytes.
        byte(tag).byte(int(qMin<qsizetype>(text.size(), 255)));
        bytes.append(text.left(255));
        return *this;
    }
    ServiceBuffer &text(int tag, const QByteArray &text)
    {
        // The long form has a two-byte length, low byte first.
        byte(tag).byte(int(text.size() & 0xff)).byte(int((text.size() >> 8) & 0xff));
        bytes.append(text);
        return *this;
    }
    ServiceBuffer &number(int tag, quint32 value)
    {
        // Four bytes, low byte first.
        byte(tag);
        for (int shift = 0; shift < 32; shift += 8)
            byte(int((value >> shift) & 0xff));
        return *this;
    }
    const char *data() const { return bytes.constData(); }
    unsigned short size() const { return static_cast<unsigned short>(bytes.size()); }

private:
    QByteArray bytes;
};

QString statusText(const ISC_STATUS *status)
{
    QStringList lines;
    char line[1024];
    const ISC_STATUS *cursor = status;
    // fb_interpret writes one message per call and moves the cursor past it, returning 0 when the
    // status vector is used up.
    while (fb_interpret(line, sizeof line, &cursor) > 0)
        lines.append(QString::fromUtf8(line).trimmed());
    return lines.join(QLatin1Char('\n'));
}

QSet<QString> processThreads()
{
    // Each entry of /proc/self/task names one thread of this process. Where that directory does
    // not exist the set is empty, and waitUntilEnded returns at once.
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// The embedded engine runs a service in a thread that it starts with the
// service and that lives on for a moment after the detach. A process that
// exits then (quorix-cli, a test) crashes or hangs as the engine's library
// is unloaded under that thread, so we wait until it has ended. Threads the
// engine starts otherwise (at the attach, or for its own work) stay.
class ServiceThreadWatch
{
public:
    void beforeStart() { before = processThreads(); }
    // Threads that appeared while the service was being started are taken to be the service's own.
    void afterStart() { serviceThreads = processThreads() - before; }
    void waitUntilEnded() const
    {
        QElapsedTimer timer;
        timer.start();
        // Polls every 2 ms until none of those threads is left, or for at most 5 seconds.
        while (processThreads().intersects(serviceThreads) && timer.elapsed() < maxWaitMilliseconds)
            QThread::msleep(2);
    }

private:
    static constexpr int maxWaitMilliseconds = 5000;
    QSet<QString> before;
    QSet<QString> serviceThreads;
};

// One attachment to a service manager, running one action to its end.
class ServiceSession
{
public:
    ServiceSession(const ConnectionParams &params, QString *error)
        : embedded(!params.isServer())
    {
        ServiceBuffer spb(isc_spb_version);
        spb.byte(isc_spb_current_version).shortText(isc_spb_user_name, params.user.toUtf8());
        // The password is sent only to a server; the embedded engine is attached with the user
        // name alone.
        if (!embedded && !params.password.isEmpty())
            spb.shortText(isc_spb_password, params.password.toUtf8());
        ISC_STATUS_ARRAY status;
        const QByteArray manager = serviceTargetFor(params).manager;
        // On failure the handle is reset to 0, so isAttached is false and the destructor skips the
        // detach. error must not be null.
        if (isc_service_attach(status, static_cast<unsigned short>(manager.size()), manager.constData(), &handle,
                               spb.size(), spb.data())) {
            handle = 0;
            *error = statusText(status);
        }
    }
    ~ServiceSession()
    {
        if (!handle)
            return;
        ISC_STATUS_ARRAY status;
        isc_service_detach(status, &handle);
        // Only the embedded engine runs service threads inside this process.
        if (embedded)
            watch.waitUntilEnded();
    }
    ServiceSession(const ServiceSession &) = delete;
    ServiceSession &operator=(const ServiceSession &) = delete;

    bool isAttached() const { return handle != 0; }

    // Starts the action and reads its output until the engine reports the
    // end; the engine reports a failure of the action with the last read.
    bool run(const ServiceBuffer &request, Progress *progress, QString *error)
    {
        ISC_STATUS_ARRAY status;
        // The thread snapshots are taken around the start call itself. afterStart runs even when
        // the start fails, so the watch never holds a stale set.
        watch.beforeStart();
        const bool started =
            !isc_service_start(status, &handle, nullptr, request.size(), const_cast<char *>(request.data()));
        watch.afterStart();
        if (!started) {
            *error = statusText(status);
            return false;
        }
        return readOutputToEnd(progress, error);
    }

private:
    // The engine reports most failures of a backup or restore (a cut-off
    // backup file: "Backup incomplete") only as lines of its output, and
    // asks for the next volume of a backup that ends too early.
    static bool isFailureLine(const QString &line)
    {
        return line.contains(QLatin1String("ERROR:")) || line.contains(QLatin1String("Press return to reopen")) ||
               line.contains(QLatin1String("Exiting before completion"));
    }

    bool readOutputToEnd(Progress *progress, QString *error)
    {
        QStringList failures;
        // Failure lines outrank the result of the reading: a backup that reports "ERROR:" fails
        // even though the output ended normally.
        const bool ended = readLines(progress, failures, error);
        if (failures.isEmpty())
            return ended;
        *error = failures.join(QLatin1Char('\n'));
        return false;
    }

    bool readLines(Progress *progress, QStringList &failures, QString *error)
    {
        const char items[] = {isc_info_svc_line};
        // One 32 KiB reply buffer is reused for every query; each query asks for the next single
        // output line.
        QByteArray reply(32 * 1024, '\0');
        for (;;) {
            ISC_STATUS_ARRAY status;
            if (isc_service_query(status, &handle, nullptr, 0, nullptr, sizeof items, items,
                                  static_cast<unsigned short>(reply.size()), reply.data())) {
                *error = statusText(status);
                return false;
            }
            const char *cursor = reply.constData();
            // The first byte of the reply is the item tag: isc_info_end, or an output line.
            const char tag = *cursor++;
            if (tag == isc_info_end)
                return true;
            if (tag != isc_info_svc_line) {
                *error = QStringLiteral("Onverwacht antwoord van de database-service (%1).").arg(int(tag));
                return false;
            }
            // The line length is two bytes, low byte first, which isc_vax_integer decodes; a
            // length of 0 marks the end of the output.
            const int length = isc_vax_integer(cursor, 2);
            if (length == 0)
                return true;
            const QString line = QString::fromUtf8(cursor + 2, length).trimmed();
            // Once a failure line has been seen, every later line is collected as well, so the
            // error carries the engine's follow-up lines.
            if (isFailureLine(line) || !failures.isEmpty())
                failures.append(line);
            if (progress)
                progress->SetText(line);
        }
    }

    bool embedded;
    isc_svc_handle handle = 0;
    ServiceThreadWatch watch;
};

bool runService(const ConnectionParams &params, const ServiceBuffer &request, Progress *progress, QString *error)
{
    QString attachError;
    // The session detaches in its destructor when this function returns, after run has read the
    // output to the end.
    ServiceSession session(params, &attachError);
    if (!session.isAttached()) {
        *error = attachError;
        return false;
    }
    return session.run(request, progress, error);
}

ServiceBuffer backupRequest(const ServiceTarget &database, const QByteArray &backupFile)
{
    ServiceBuffer request(isc_action_svc_backup);
    // Verbose output produces the lines that progress shows and that the failure detection reads.
    request.text(isc_spb_dbname, database.database).text(isc_spb_bkp_file, backupFile).byte(isc_spb_verbose);
    return request;
}

// No page size: the backup's own is kept. Firebird 3 makes no page smaller
// than 4096 bytes, and an index on a long UTF8 column needs more than that.
ServiceBuffer restoreRequest(const QByteArray &backupFile, const ServiceTarget &database)
{
    ServiceBuffer request(isc_action_svc_restore);
    request.text(isc_spb_bkp_file, backupFile).text(isc_spb_dbname, database.database).byte(isc_spb_verbose);
    // isc_spb_res_create makes a new database and does not replace an existing one.
    request.number(isc_spb_res_buffers, restorePageBuffers).number(isc_spb_options, isc_spb_res_create);
    return request;
}

// Over an existing database: only for a database on a server, once the
// backup has been restored beside it and checked, and the database shut down.
ServiceBuffer replacingRestoreRequest(const QByteArray &backupFile, const ServiceTarget &database)
{
    ServiceBuffer request(isc_action_svc_restore);
    request.text(isc_spb_bkp_file, backupFile).text(isc_spb_dbname, database.database).byte(isc_spb_verbose);
    // The same as restoreRequest except for isc_spb_res_replace, which writes over the existing
    // database.
    request.number(isc_spb_res_buffers, restorePageBuffers).number(isc_spb_options, isc_spb_res_replace);
    return request;
}

ServiceBuffer onlineRequest(const ServiceTarget &database)
{
    ServiceBuffer request(isc_action_svc_properties);
    request.text(isc_spb_dbname, database.database);
    // Puts a database that was shut down back into normal online mode.
    request.byte(isc_spb_prp_online_mode).byte(isc_spb_prp_sm_normal);
    return request;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// ---------------------------------------------------------------- backup

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// A backup holds personal data and password hashes: a local backup file is
// made readable by its owner only before the engine writes into it.
bool prepareBackupFile(const ConnectionParams &params, QString &backupFile, QString *error)
{
    // The caller's string is made absolute as well, so it gets back the path that was actually
    // written.
    backupFile = absolutePath(backupFile);
    // On a server the engine creates the file itself, so nothing is prepared here.
    if (params.isServer())
        return true;
    const QString folder = QFileInfo(backupFile).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("De backupmap %1 kan niet worden aangemaakt.").arg(folder));
        return false;
    }
    QFile file(backupFile);
    // NewOnly makes an existing file an error instead of reusing it. The file closes at the end of
    // the scope, leaving an empty owner-only file for the engine to write into.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(ownerOnly)) {
        setError(
            error,
            QStringLiteral("Het backupbestand %1 kan niet worden aangemaakt: %2").arg(backupFile, file.errorString()));
        return false;
    }
    return true;
}

QStringList removeFiles(const QStringList &files)
{
    QStringList removed;
    for (const QString &file : files)
        if (QFile::remove(file))
            removed.append(file);
    return removed;
}

// ---------------------------------------------------------------- checks

// Without these a file is no club database of this program, or a cut-off one.
const QStringList requiredTables = {QStringLiteral("INSTELLINGEN"), QStringLiteral("DBFOUTEN"),
                                    QStringLiteral("GEBRUIKERS"),   QStringLiteral("RECHTEN"),
                                    QStringLiteral("LEDEN"),        QStringLiteral("GROEPEN")};
const QStringList requiredProcedures = {QStringLiteral("SP_DBFOUT_ZOEK"), QStringLiteral("SP_INSTELLINGEN_GET"),
                                        QStringLiteral("SP_INSTELLINGEN_UPD"), QStringLiteral("PR_GETRECORDID")};
// Tables that the program fills when it makes a database: empty, they tell of a cut-off backup.
const QStringList filledTables = {QStringLiteral("DBFOUTEN"), QStringLiteral("RECHTEN")};
// The tables whose rows are shown before a restore replaces a database.
const QStringList countedTables = {QStringLiteral("LEDEN"),      QStringLiteral("GROEPEN"),
                                   QStringLiteral("SELECTIE"),   QStringLiteral("LIJSTEN"),
                                   QStringLiteral("GEBRUIKERS"), QStringLiteral("INSTELLINGEN"),
                                   QStringLiteral("DBFOUTEN"),   QStringLiteral("RECHTEN")};

QSet<QString> catalogueNames(Connection &connection, const QString &sql)
{
    QSet<QString> names;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (query.exec(sql))
        while (query.next())
            names.insert(query.value(0).toString().trimmed().toUpper());
    return names;
}

qint64 rowCount(Connection &connection, const QString &table)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

qint64 primaryKeyCount(Connection &connection)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Counts the primary keys of three tables, so any result below 3 means at least one of them
    // has none.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                   "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RDB$RELATION_NAME IN "
                                   "('LEDEN', 'INSTELLINGEN', 'DBFOUTEN')")) ||
        !query.next())
        return -1;
    return query.value(0).toLongLong();
}

QString clubNameIn(Connection &connection)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // The first row of category LICENTIE and field NAAM, compared case-insensitively; empty when
    // there is none.
    if (!query.exec(QStringLiteral("SELECT FIRST 1 WAARDE FROM INSTELLINGEN WHERE UPPER(CATEGORIE) = 'LICENTIE' "
                                   "AND UPPER(VELD) = 'NAAM'")) ||
        !query.next())
        return QString();
    return query.value(0).toString().trimmed();
}

QDateTime localFileTime(const ConnectionParams &params, const QString &file)
{
    // A server's files cannot be inspected from here, so their date is unknown (an invalid
    // QDateTime).
    if (params.isServer())
        return QDateTime();
    return QFileInfo(file).lastModified();
}

std::optional<DatabaseSummary> summaryOf(const ConnectionParams &params)
{
    Connection connection;
    // A missing local file gives no summary, without trying to open it.
    if (!params.isServer() && !QFileInfo::exists(params.filePath()))
        return std::nullopt;
    if (!connection.open(params))
        return std::nullopt;
    DatabaseSummary summary;
    QString error;
    // The outcome of the check is ignored: the summary is filled even for a database that fails
    // the checks.
    CheckClubDatabase(connection, &summary, &error);
    summary.date = localFileTime(params, params.filePath());
    return summary;
}

bool checkRestoredDatabase(const ConnectionParams &params, DatabaseSummary *summary, QString *error)
{
    Connection connection;
    QString openError;
    if (!connection.open(params, &openError)) {
        setError(error, QStringLiteral("De teruggezette database kan niet worden geopend: %1").arg(openError));
        return false;
    }
    return CheckClubDatabase(connection, summary, error);
}

// ---------------------------------------------------------------- restore

const QString restoreSuffix = QStringLiteral(".restore");
// Marks kept copies in a name; removeOlderCopies finds them by this mark.
const QString keptCopyMark = QStringLiteral("-vervangen-");
// A restore file that has not been written for this long belongs to a
// restore that was interrupted.
constexpr int staleRestoreSeconds = 10 * 60;

QString sideFileFor(const QString &databaseFile)
{
    // "club.fdb" gives "club.fdb.restore".
    return databaseFile + restoreSuffix;
}

// "club.fdb" is kept as "club-vervangen-20240315-101500.fdb" (".fbk" on a
// server, where the copy is a backup).
QString keptCopyName(const QString &databaseFile, const QString &suffix)
{
    const QFileInfo info(databaseFile);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The folder part keeps the separator as written: "/data/club.fdb" gives "/data/". The stamp
    // has a resolution of one second.
    const QString folder = databaseFile.left(databaseFile.size() - info.fileName().size());
    return folder + info.completeBaseName() + keptCopyMark + stamp + suffix;
}

void removeOlderCopies(const QString &databaseFile, const QString &keep)
{
    const QFileInfo info(databaseFile);
    // Matches every file that begins with the base name and the mark, whatever its suffix, so
    // every copy except keep is removed.
    const QString pattern = info.completeBaseName() + keptCopyMark + QStringLiteral("*");
    for (const QFileInfo &copy : QDir(info.absolutePath()).entryInfoList({pattern}, QDir::Files))
        if (copy.absoluteFilePath() != QFileInfo(keep).absoluteFilePath())
            QFile::remove(copy.absoluteFilePath());
}

bool renameFile(const QString &from, const QString &to)
{
    // A single rename call: unlike QFile::rename it never falls back to copying the file.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Drops a database on a server through the engine, as its files cannot be
// reached from here. True when it is gone or was never there.
bool dropDatabase(const ConnectionParams &params)
{
    // A local file that was never there counts as dropped.
    if (!params.isServer())
        return !QFileInfo::exists(params.filePath()) || QFile::remove(params.filePath());
    const QByteArray name = params.database.trimmed().toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    for (const auto &[tag, text] :
         {std::pair{isc_dpb_user_name, params.user.toUtf8()}, std::pair{isc_dpb_password, params.password.toUtf8()}}) {
        // Each entry of the database parameter buffer is a tag, one length byte and at most 255
        // bytes of text.
        dpb.append(char(tag)).append(char(qMin<qsizetype>(text.size(), 255))).append(text.left(255));
    }
    ISC_STATUS_ARRAY status = {};
    isc_db_handle handle = 0;
    if (isc_attach_database(status, 0, name.constData(), &handle, static_cast<short>(dpb.size()), dpb.constData()))
        return false;
    // A successful drop also ends the attachment; after a failed one the attachment is ended
    // separately.
    if (isc_drop_database(status, &handle)) {
        isc_detach_database(status, &handle);
        return false;
    }
    return true;
}

bool isShutDown(const ConnectionParams &params)
{
    Connection connection;
    QString error;
    // A shutdown is recognised only by "shutdown" in the open error. A successful open, or any
    // other failure, counts as not shut down.
    return !connection.open(params, &error) && error.contains(QLatin1String("shutdown"), Qt::CaseInsensitive);
}

void removeStaleRestoreFiles(const ConnectionParams &params)
{
    if (params.isServer()) {
        // One that a restore still writes is in use and stays.
        dropDatabase(withFile(params, sideFileFor(params.filePath())));
        return;
    }
    const QFileInfo info(params.filePath());
    // Local side files, including ones with anything after ".restore", are removed only when they
    // were last written more than ten minutes ago.
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-staleRestoreSeconds);
    for (const QFileInfo &file :
         QDir(info.absolutePath()).entryInfoList({info.fileName() + restoreSuffix + QStringLiteral("*")}, QDir::Files))
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
}

bool shutDown(const ConnectionParams &params, bool singleUser, QString *error)
{
    const ServiceTarget target = serviceTargetFor(params);
    ServiceBuffer request(isc_action_svc_properties);
    request.text(isc_spb_dbname, target.database);
    // Single-user mode or a full shutdown. The attachment timeout of 0 seconds makes the call fail
    // at once while other connections are open.
    request.byte(isc_spb_prp_shutdown_mode).byte(singleUser ? isc_spb_prp_sm_single : isc_spb_prp_sm_full);
    request.number(isc_spb_prp_attachments_shutdown, 0);
    QString engineError;
    if (runService(params, request, nullptr, &engineError))
        return true;
    setError(error, QStringLiteral("De database is nog in gebruik door andere verbindingen en is niet "
                                   "teruggezet.\n%1")
                        .arg(engineError));
    return false;
}

void bringOnline(const ConnectionParams &params)
{
    QString engineError;
    // The outcome is ignored; RecoverInterruptedRestore checks afterwards whether the database
    // came back.
    runService(params, onlineRequest(serviceTargetFor(params)), nullptr, &engineError);
}

bool canReplaceLocally(const QString &databaseFile, QString *error)
{
    const QFileInfo folder(QFileInfo(databaseFile).absolutePath());
    // Checked before a restore starts, because replaceLocally has to rename files in that folder.
    if (folder.isDir() && folder.isWritable())
        return true;
    setError(error, QStringLiteral("De map %1 is op deze computer niet te beschrijven.").arg(folder.filePath()));
    return false;
}

// The checked file beside the database takes its place; the database is
// kept under a dated name, and the copy of the restore before goes.
bool replaceLocally(const ConnectionParams &params, const QString &sideFile, RestoreOutcome &outcome)
{
    const QString databaseFile = params.filePath();
    if (!QFileInfo::exists(databaseFile)) {
        // With no database in place, the side file simply takes its name, with no shutdown and no
        // kept copy.
        if (renameFile(sideFile, databaseFile))
            return true;
        outcome.error = QStringLiteral("De teruggezette database kan niet als %1 worden opgeslagen.").arg(databaseFile);
        return false;
    }
    // The old database is shut down before being renamed, so no connection still works on it once
    // it has been moved away.
    if (!shutDown(params, false, &outcome.error))
        return false;
    // The restored file gets the permissions of the database it replaces.
    QFile::setPermissions(sideFile, QFile::permissions(databaseFile));
    const QString copy = keptCopyName(databaseFile, QStringLiteral(".") + QFileInfo(databaseFile).suffix());
    if (!renameFile(databaseFile, copy)) {
        bringOnline(params);
        outcome.error = QStringLiteral("De database %1 kan niet opzij worden gezet.").arg(databaseFile);
        return false;
    }
    if (!renameFile(sideFile, databaseFile)) {
        // The old database is moved back before it is brought online again.
        renameFile(copy, databaseFile);
        bringOnline(params);
        outcome.error =
            QStringLiteral("De teruggezette database kan niet op de plaats van %1 worden gezet.").arg(databaseFile);
        return false;
    }
    // The copy may be opened later on, when the user needs it.
    bringOnline(withFile(params, copy));
    // Only the newest kept copy remains beside the database.
    removeOlderCopies(databaseFile, copy);
    outcome.keptCopy = copy;
    return true;
}

// On a server the files cannot be moved from here: the database is kept as
// a backup beside it, shut down for everyone else and restored over.
bool replaceOnServer(const ConnectionParams &params, const QByteArray &backup, const RestoreOptions &options,
                     RestoreOutcome &outcome)
{
    const ServiceTarget target = serviceTargetFor(params);
    // Built from the server-side file path, so the copy is written next to the database on the
    // server.
    const QString copy = keptCopyName(params.filePath(), QStringLiteral(".fbk"));
    QString engineError;
    // The kept backup is made first; when that fails, nothing has been changed.
    if (!runService(params, backupRequest(target, copy.toUtf8()), nullptr, &engineError)) {
        outcome.error =
            QStringLiteral("Van de huidige database kon geen kopie worden bewaard; er is niets teruggezet.\n%1")
                .arg(engineError);
        return false;
    }
    if (!shutDown(params, true, &outcome.error))
        return false;
    // The database is shut down in single-user mode before the engine restores the backup over it.
    if (!runService(params, replacingRestoreRequest(backup, target), options.progress, &engineError)) {
        QString putBackError;
        // When the restore over the database fails, the kept backup is restored over it in the
        // same way.
        const bool putBack = runService(params, replacingRestoreRequest(copy.toUtf8(), target), nullptr, &putBackError);
        bringOnline(params);
        outcome.error = QStringLiteral("De backup kon de database niet vervangen.\n%1").arg(engineError);
        if (!putBack)
            outcome.error += QStringLiteral("\nDe vorige database staat als backup in %1 op de server.").arg(copy);
        return false;
    }
    outcome.keptCopy = copy;
    return true;
}

} // namespace

NextBackup NextBackupFileName(const QString &folder)
{
    const QList<SeriesFile> files = seriesFiles(folder);
    // The series continues the base name of the file last in name order.
    const QString baseName = files.isEmpty() ? newSeriesBaseName : files.last().baseName;
    const int sequence = nextSequenceOfToday(files, baseName);
    NextBackup next;
    // On this error the path stays empty, which BackupDatabase treats as failure.
    if (sequence > lastSequenceNumber) {
        next.error = QStringLiteral("Vandaag zijn er al %1 backups gemaakt in %2.").arg(lastSequenceNumber).arg(folder);
        return next;
    }
    // Base "Club" and sequence 7 give "Club", today's eight date digits, then "007.fbk".
    const QString name = baseName + Today().toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0')) + QStringLiteral(".fbk");
    next.path = QDir(folder).absoluteFilePath(name);
    // Only the series being written is pruned: other series (a year-end
    // backup, another club's) are not ours to remove.
    QStringList series;
    for (const SeriesFile &file : files)
        if (file.baseName == baseName)
            series.append(file.path);
    // Keeps BackupsKept files including the new one: with 5 in the series and BackupsKept 3, the
    // oldest 5+1−3 = 3 are listed for removal. BackupDatabase removes them only after the backup
    // succeeded.
    next.filesToRemove = series.mid(0, qMax<qsizetype>(0, series.size() + 1 - BackupsKept));
    return next;
}

QStringList BackupFileNames(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &info : fbkFiles(folder))
        names.append(info.fileName());
    return names;
}

bool BackupDatabase(const QString &databaseFile, QString &backupFile, QStringList *removedFiles, QString *error,
                    Progress *progress)
{
    // Cleared first, so after any failure the list is empty.
    if (removedFiles)
        removedFiles->clear();
    const ConnectionParams params = paramsFor(databaseFile);
    if (params.database.isEmpty()) {
        setError(error, QStringLiteral("Er is geen database opgegeven."));
        return false;
    }
    QStringList filesToRemove;
    // Without a name, the next name of the series in the configured backup folder is used, and
    // older files of that series are pruned.
    if (backupFile.trimmed().isEmpty()) {
        const QString folder = Ini().database.backupMap.trimmed();
        if (folder.isEmpty()) {
            setError(error, QStringLiteral("Er is geen backupmap ingesteld ([Database] BackupMap)."));
            return false;
        }
        const NextBackup next = NextBackupFileName(folder);
        if (next.path.isEmpty()) {
            setError(error, next.error);
            return false;
        }
        backupFile = next.path;
        filesToRemove = next.filesToRemove;
    }
    // An existing file is never overwritten, whether it was given or generated.
    if (QFileInfo::exists(absolutePath(backupFile))) {
        setError(error, QStringLiteral("Het backupbestand %1 bestaat al en wordt niet overschreven.")
                            .arg(absolutePath(backupFile)));
        return false;
    }
    if (!prepareBackupFile(params, backupFile, error))
        return false;
    QString engineError;
    if (!runService(params, backupRequest(serviceTargetFor(params), QFile::encodeName(backupFile)), progress,
                    &engineError)) {
        // The unfinished backup file is removed.
        QFile::remove(backupFile);
        setError(error, QStringLiteral("De backup van %1 is niet gelukt.\n%2").arg(params.database, engineError));
        return false;
    }
    // Written by a server: closed to others when this computer can reach it.
    if (params.isServer() && QFileInfo::exists(backupFile))
        QFile::setPermissions(backupFile, ownerOnly);
    // Pruning happens only after a successful backup.
    const QStringList removed = removeFiles(filesToRemove);
    if (removedFiles)
        *removedFiles = removed;
    return true;
}

QString DatabaseSummary::describe() const
{
    QStringList lines;
    lines << QStringLiteral("Vereniging: %1").arg(clubName.isEmpty() ? QStringLiteral("(geen naam)") : clubName);
    lines << QStringLiteral("Leden: %1").arg(members);
    lines << QStringLiteral("Datum: %1")
                 .arg(date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy HH:mm")) : QStringLiteral("onbekend"));
    QStringList counts;
    for (const auto &[table, rows] : rowCounts)
        counts << QStringLiteral("%1 %2").arg(table).arg(rows);
    lines << QStringLiteral("Rijen: %1").arg(counts.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

bool CheckClubDatabase(Connection &connection, DatabaseSummary *summary, QString *error)
{
    // User tables only; system tables have RDB$SYSTEM_FLAG set.
    const QSet<QString> tables = catalogueNames(
        connection,
        QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    const QSet<QString> procedures =
        catalogueNames(connection, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES"));
    // The summary is reset and filled before any check can fail, so a caller can still show a
    // database that fails the checks.
    if (summary) {
        *summary = DatabaseSummary();
        for (const QString &table : countedTables)
            if (tables.contains(table))
                summary->rowCounts.append({table, rowCount(connection, table)});
        if (tables.contains(QStringLiteral("LEDEN")))
            summary->members = rowCount(connection, QStringLiteral("LEDEN"));
        if (tables.contains(QStringLiteral("INSTELLINGEN")))
            summary->clubName = clubNameIn(connection);
    }
    // The two defining tables are tested first, with their own message, before the lists of
    // required tables and procedures.
    if (!tables.contains(QStringLiteral("LEDEN")) || !tables.contains(QStringLiteral("INSTELLINGEN"))) {
        setError(error, QStringLiteral("Dit is geen clubdatabase van Quorix: de tabellen LEDEN en INSTELLINGEN "
                                       "ontbreken."));
        return false;
    }
    QStringList missing;
    for (const QString &table : requiredTables)
        if (!tables.contains(table))
            missing << table;
    for (const QString &procedure : requiredProcedures)
        if (!procedures.contains(procedure))
            missing << procedure;
    if (!missing.isEmpty()) {
        setError(error, QStringLiteral("De database is onvolledig; er ontbreken: %1.").arg(missing.join(u", ")));
        return false;
    }
    for (const QString &table : filledTables)
        if (rowCount(connection, table) <= 0) {
            setError(error, QStringLiteral("De database is onvolledig: de tabel %1 is leeg.").arg(table));
            return false;
        }
    if (primaryKeyCount(connection) < 3) {
        setError(error, QStringLiteral("De database is onvolledig: sleutels van de tabellen ontbreken."));
        return false;
    }
    return true;
}

RestoreOutcome RestoreDatabase(const QString &backupFile, const QString &databaseFile, const RestoreOptions &options)
{
    RestoreOutcome outcome;
    const ConnectionParams params = paramsFor(databaseFile);
    if (params.database.isEmpty()) {
        outcome.error = QStringLiteral("Er is geen database opgegeven.");
        return outcome;
    }
    // A backup on a server is named as the server sees it.
    const QString backup = params.isServer() ? backupFile.trimmed() : absolutePath(backupFile);
    if (!params.isServer() && !QFileInfo(backup).isFile()) {
        outcome.error = QStringLiteral("Het backupbestand %1 bestaat niet.").arg(backup);
        return outcome;
    }
    // These local checks come before anything is written.
    if (!params.isServer() && !canReplaceLocally(params.filePath(), &outcome.error))
        return outcome;
    // Clears stale side files and brings a database back that an interrupted restore left shut
    // down.
    if (!RecoverInterruptedRestore(params.database, &outcome.error))
        return outcome;
    const ConnectionParams sideParams = withFile(params, sideFileFor(params.filePath()));
    // A recent side file is left alone; it may belong to a restore still running, and the
    // ten-minute rule removes it later.
    if (!params.isServer() && QFileInfo::exists(sideParams.filePath())) {
        outcome.error = QStringLiteral("Er wordt al een backup teruggezet als %1 (%2 bestaat); is dat een afgebroken "
                                       "restore, dan wordt het bestand na tien minuten opgeruimd.")
                            .arg(params.filePath(), sideParams.filePath());
        return outcome;
    }
    const QByteArray backupName = params.isServer() ? backup.toUtf8() : QFile::encodeName(backup);
    QString engineError;
    // Always restored into the side database, so the real database stays untouched until the check
    // and the confirmation have passed.
    if (!runService(params, restoreRequest(backupName, serviceTargetFor(sideParams)), options.progress, &engineError)) {
        // A failed restore leaves a partial side database, which is dropped.
        dropDatabase(sideParams);
        outcome.error = QStringLiteral("De backup %1 kan niet worden teruggezet.\n%2").arg(backup, engineError);
        return outcome;
    }
    QString checkError;
    if (!checkRestoredDatabase(sideParams, &outcome.restored, &checkError)) {
        dropDatabase(sideParams);
        outcome.error = QStringLiteral("De backup %1 wordt niet teruggezet.\n%2").arg(backup, checkError);
        return outcome;
    }
    // The date of a local backup file; on a server it stays unknown.
    outcome.restored.date = localFileTime(params, backup);
    if (options.confirm) {
        const std::optional<DatabaseSummary> current = summaryOf(params);
        // current is null when the target has no database yet or cannot be opened. When the user
        // declines, outcome.ok stays false and declined tells the two apart.
        if (!options.confirm(outcome.restored, current ? &*current : nullptr)) {
            dropDatabase(sideParams);
            outcome.declined = true;
            return outcome;
        }
    }
    const bool replaced = params.isServer() ? replaceOnServer(params, backupName, options, outcome)
                                            : replaceLocally(params, sideParams.filePath(), outcome);
    // After a local replacement the side file has become the database, so it is dropped only on
    // failure. On a server the database was restored from the backup itself, so the side database
    // is always dropped.
    if (params.isServer() || !replaced)
        dropDatabase(sideParams);
    outcome.ok = replaced;
    return outcome;
}

bool RestoreDatabase(const QString &backupFile, const QString &databaseFile, QString *error, Progress *progress)
{
    // No confirm callback, so the restore replaces the database without asking.
    RestoreOptions options;
    options.progress = progress;
    const RestoreOutcome outcome = RestoreDatabase(backupFile, databaseFile, options);
    setError(error, outcome.error);
    return outcome.ok;
}

bool RecoverInterruptedRestore(const QString &databaseFile, QString *error)
{
    const ConnectionParams params = paramsFor(databaseFile);
    // With no database there is nothing to recover, which counts as success.
    if (params.database.isEmpty())
        return true;
    removeStaleRestoreFiles(params);
    if (!params.isServer() && !QFileInfo::exists(params.filePath()))
        return true;
    // A database that can be opened, or does not report a shutdown, needs nothing.
    if (!isShutDown(params))
        return true;
    bringOnline(params);
    // Asked again after bringOnline, because bringOnline reports no outcome.
    if (!isShutDown(params))
        return true;
    setError(error, QStringLiteral("De database %1 is afgesloten en kan niet weer in gebruik worden genomen.")
                        .arg(params.database));
    return false;
}
