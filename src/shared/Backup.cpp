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

namespace {

const QString newSeriesBaseName = QStringLiteral("Quorix");
constexpr int lastSequenceNumber = 999;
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
    static const QRegularExpression pattern(QStringLiteral("^(.*)(\\d{8})(\\d{3})\\.fbk$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QFileInfoList fbkFiles(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return {};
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
        const QDate date = QDate::fromString(match.captured(2), QStringLiteral("yyyyMMdd"));
        if (date.isValid())
            files.append({info.absoluteFilePath(), match.captured(1), date, match.captured(3).toInt()});
    }
    return files;
}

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
    return QFileInfo(file).absoluteFilePath();
}

ConnectionParams paramsFor(const QString &databaseFile)
{
    ConnectionParams params;
    params.database = databaseFile.trimmed().isEmpty() ? Ini().database.database.trimmed() : databaseFile.trimmed();
    params.user = Ini().database.user;
    params.password = Ini().database.password;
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
    return params.database.trimmed().chopped(params.filePath().size());
}

ServiceTarget serviceTargetFor(const ConnectionParams &params)
{
    if (!params.isServer())
        return {QByteArrayLiteral("service_mgr"), QFile::encodeName(params.database)};
    return {hostPart(params).toUtf8() + "service_mgr", params.filePath().toUtf8()};
}

// The same database name with another file, on the same engine.
ConnectionParams withFile(const ConnectionParams &params, const QString &file)
{
    ConnectionParams other = params;
    other.database = hostPart(params) + file;
    return other;
}

// Builds a services parameter buffer.
class ServiceBuffer
{
public:
    explicit ServiceBuffer(char first) { bytes.append(first); }
    ServiceBuffer &byte(int value)
    {
        bytes.append(char(value));
        return *this;
    }
    ServiceBuffer &shortText(int tag, const QByteArray &text)
    {
        byte(tag).byte(int(qMin<qsizetype>(text.size(), 255)));
        bytes.append(text.left(255));
        return *this;
    }
    ServiceBuffer &text(int tag, const QByteArray &text)
    {
        byte(tag).byte(int(text.size() & 0xff)).byte(int((text.size() >> 8) & 0xff));
        bytes.append(text);
        return *this;
    }
    ServiceBuffer &number(int tag, quint32 value)
    {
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
    while (fb_interpret(line, sizeof line, &cursor) > 0)
        lines.append(QString::fromUtf8(line).trimmed());
    return lines.join(QLatin1Char('\n'));
}

QSet<QString> processThreads()
{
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
    void afterStart() { serviceThreads = processThreads() - before; }
    void waitUntilEnded() const
    {
        QElapsedTimer timer;
        timer.start();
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
        if (!embedded && !params.password.isEmpty())
            spb.shortText(isc_spb_password, params.password.toUtf8());
        ISC_STATUS_ARRAY status;
        const QByteArray manager = serviceTargetFor(params).manager;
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
    bool readOutputToEnd(Progress *progress, QString *error)
    {
        const char items[] = {isc_info_svc_line};
        QByteArray reply(32 * 1024, '\0');
        for (;;) {
            ISC_STATUS_ARRAY status;
            if (isc_service_query(status, &handle, nullptr, 0, nullptr, sizeof items, items,
                                  static_cast<unsigned short>(reply.size()), reply.data())) {
                *error = statusText(status);
                return false;
            }
            const char *cursor = reply.constData();
            const char tag = *cursor++;
            if (tag == isc_info_end)
                return true;
            if (tag != isc_info_svc_line) {
                *error = QStringLiteral("Onverwacht antwoord van de database-service (%1).").arg(int(tag));
                return false;
            }
            const int length = isc_vax_integer(cursor, 2);
            if (length == 0)
                return true;
            const QString line = QString::fromUtf8(cursor + 2, length).trimmed();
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
    request.text(isc_spb_dbname, database.database).text(isc_spb_bkp_file, backupFile).byte(isc_spb_verbose);
    return request;
}

// No page size: the backup's own is kept. Firebird 3 makes no page smaller
// than 4096 bytes, and an index on a long UTF8 column needs more than that.
ServiceBuffer restoreRequest(const QByteArray &backupFile, const ServiceTarget &database)
{
    ServiceBuffer request(isc_action_svc_restore);
    request.text(isc_spb_bkp_file, backupFile).text(isc_spb_dbname, database.database).byte(isc_spb_verbose);
    request.number(isc_spb_res_buffers, restorePageBuffers).number(isc_spb_options, isc_spb_res_create);
    return request;
}

// Full shutdown that fails at once when any connection is attached.
ServiceBuffer shutdownRequest(const ServiceTarget &database)
{
    ServiceBuffer request(isc_action_svc_properties);
    request.text(isc_spb_dbname, database.database);
    request.byte(isc_spb_prp_shutdown_mode).byte(isc_spb_prp_sm_full).number(isc_spb_prp_attachments_shutdown, 0);
    return request;
}

ServiceBuffer onlineRequest(const ServiceTarget &database)
{
    ServiceBuffer request(isc_action_svc_properties);
    request.text(isc_spb_dbname, database.database);
    request.byte(isc_spb_prp_online_mode).byte(isc_spb_prp_sm_normal);
    return request;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// ---------------------------------------------------------------- backup

bool prepareBackupFile(const ConnectionParams &params, QString &backupFile, QString *error)
{
    backupFile = absolutePath(backupFile);
    if (params.isServer())
        return true;
    const QString folder = QFileInfo(backupFile).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("De backupmap %1 kan niet worden aangemaakt.").arg(folder));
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

// ---------------------------------------------------------------- restore

QString sideFileFor(const QString &databaseFile)
{
    QString side = databaseFile + QStringLiteral(".restore");
    for (int attempt = 2; QFileInfo::exists(side); ++attempt)
        side = databaseFile + QStringLiteral(".restore%1").arg(attempt);
    return side;
}

bool checkRestoredDatabase(const ConnectionParams &params, QString *error)
{
    Connection connection;
    QString openError;
    if (!connection.open(params, &openError)) {
        setError(error, QStringLiteral("De teruggezette database kan niet worden geopend: %1").arg(openError));
        return false;
    }
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS")) || !query.next()) {
        setError(error, QStringLiteral("De teruggezette database is niet leesbaar: %1").arg(query.lastError().text()));
        return false;
    }
    return true;
}

bool canReplaceLocally(const QString &databaseFile, QString *error)
{
    const QFileInfo folder(QFileInfo(databaseFile).absolutePath());
    if (folder.isDir() && folder.isWritable())
        return true;
    setError(error, QStringLiteral("De map %1 is op deze computer niet te beschrijven; zet de backup terug op de "
                                   "computer waar de database staat.")
                        .arg(folder.filePath()));
    return false;
}

bool replaceDatabase(const ConnectionParams &params, const QString &sideFile, QString *error)
{
    const QString databaseFile = params.filePath();
    const bool replacing = QFileInfo::exists(databaseFile);
    const ServiceTarget target = serviceTargetFor(params);
    QString engineError;
    if (replacing && !runService(params, shutdownRequest(target), nullptr, &engineError)) {
        setError(error, QStringLiteral("De database is nog in gebruik door andere verbindingen en is niet "
                                       "teruggezet.\n%1")
                            .arg(engineError));
        return false;
    }
    if (replacing)
        QFile::setPermissions(sideFile, QFile::permissions(databaseFile));
    if (std::rename(QFile::encodeName(sideFile).constData(), QFile::encodeName(databaseFile).constData()) == 0)
        return true;
    setError(error,
             QStringLiteral("De teruggezette database kan niet op de plaats van %1 worden gezet.").arg(databaseFile));
    if (replacing)
        runService(params, onlineRequest(target), nullptr, &engineError);
    return false;
}

} // namespace

NextBackup NextBackupFileName(const QString &folder)
{
    const QList<SeriesFile> files = seriesFiles(folder);
    const QString baseName = files.isEmpty() ? newSeriesBaseName : files.last().baseName;
    const int sequence = nextSequenceOfToday(files, baseName);
    NextBackup next;
    if (sequence > lastSequenceNumber) {
        next.error = QStringLiteral("Vandaag zijn er al %1 backups gemaakt in %2.").arg(lastSequenceNumber).arg(folder);
        return next;
    }
    const QString name = baseName + Today().toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0')) + QStringLiteral(".fbk");
    next.path = QDir(folder).absoluteFilePath(name);
    for (qsizetype i = 0; i < files.size() + 1 - BackupsKept; ++i)
        next.filesToRemove.append(files.at(i).path);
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
    if (removedFiles)
        removedFiles->clear();
    const ConnectionParams params = paramsFor(databaseFile);
    if (params.database.isEmpty()) {
        setError(error, QStringLiteral("Er is geen database opgegeven."));
        return false;
    }
    QStringList filesToRemove;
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
    if (!prepareBackupFile(params, backupFile, error))
        return false;
    if (QFileInfo::exists(backupFile)) {
        setError(error, QStringLiteral("Het backupbestand %1 bestaat al en wordt niet overschreven.").arg(backupFile));
        return false;
    }
    QString engineError;
    if (!runService(params, backupRequest(serviceTargetFor(params), QFile::encodeName(backupFile)), progress,
                    &engineError)) {
        QFile::remove(backupFile);
        setError(error, QStringLiteral("De backup van %1 is niet gelukt.\n%2").arg(params.database, engineError));
        return false;
    }
    const QStringList removed = removeFiles(filesToRemove);
    if (removedFiles)
        *removedFiles = removed;
    return true;
}

bool RestoreDatabase(const QString &backupFile, const QString &databaseFile, QString *error, Progress *progress)
{
    const ConnectionParams params = paramsFor(databaseFile);
    if (params.database.isEmpty()) {
        setError(error, QStringLiteral("Er is geen database opgegeven."));
        return false;
    }
    const QString backup = absolutePath(backupFile);
    if (!params.isServer() && !QFileInfo(backup).isFile()) {
        setError(error, QStringLiteral("Het backupbestand %1 bestaat niet.").arg(backup));
        return false;
    }
    if (!canReplaceLocally(params.filePath(), error))
        return false;
    const QString sideFile = sideFileFor(params.filePath());
    const ConnectionParams sideParams = withFile(params, sideFile);
    QString engineError;
    if (!runService(params, restoreRequest(QFile::encodeName(backup), serviceTargetFor(sideParams)), progress,
                    &engineError)) {
        QFile::remove(sideFile);
        setError(error, QStringLiteral("De backup %1 kan niet worden teruggezet.\n%2").arg(backup, engineError));
        return false;
    }
    if (!checkRestoredDatabase(sideParams, error) || !replaceDatabase(params, sideFile, error)) {
        QFile::remove(sideFile);
        return false;
    }
    return true;
}
