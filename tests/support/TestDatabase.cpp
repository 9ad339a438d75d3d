/*
 * Gives each test a fresh club database. A template is created once per process with
 * CreateClubDatabase in a process-wide temporary folder. Each TestDatabase takes a numbered copy,
 * opens it and installs its connection as the default. close uninstalls the connection before
 * destroying it, and the destructor also removes the file. QueryValue and RunStatement prepare SQL
 * with positional bind values on a given connection.
 */
#include "TestDatabase.h"

#include "shared/DatabaseCreator.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QTest>

namespace {

QTemporaryDir &scratch()
{
    // A function-local static, made on first use; the folder and everything in it are removed at
    // program exit.
    static QTemporaryDir dir;
    return dir;
}

ConnectionParams paramsFor(const QString &path)
{
    ConnectionParams params;
    params.database = path;
    return params;
}

const QString &templatePath()
{
    // The lambda runs only on the first call; qFatal ends the program, since no test can go on
    // without a template.
    static const QString path = [] {
        const QString file = scratch().filePath(QStringLiteral("template.fdb"));
        QString error;
        if (!CreateClubDatabase(paramsFor(file), &error))
            qFatal("Cannot create the template database: %s", qPrintable(error));
        return file;
    }();
    return path;
}

// Numbers the copies test-1.fdb, test-2.fdb and so on, so databases of one program never share a
// file.
int testCounter = 0;

} // namespace

QString TestDatabase::scratchFolder()
{
    return scratch().path();
}

QString TestDatabase::copyTemplateTo(const QString &path)
{
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::copy(templatePath(), path))
        qFatal("Cannot copy the template database to %s", qPrintable(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

TestDatabase::TestDatabase()
    : filePath(copyTemplateTo(scratch().filePath(QStringLiteral("test-%1.fdb").arg(++testCounter))))
{
    if (!reopen())
        qFatal("Cannot open the test database %s", qPrintable(filePath));
}

TestDatabase::~TestDatabase()
{
    close();
    QFile::remove(filePath);
}

ConnectionParams TestDatabase::params() const
{
    return paramsFor(filePath);
}

void TestDatabase::close()
{
    if (!conn)
        return;
    // The default is cleared only when it is this connection, so the default is never left
    // pointing at a deleted object.
    if (Connection::defaultConnection() == conn.get())
        Connection::setDefault(nullptr);
    conn.reset();
}

bool TestDatabase::reopen()
{
    close();
    conn = std::make_unique<Connection>();
    QString error;
    if (!conn->open(params(), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    Connection::setDefault(conn.get());
    return true;
}

QVariant QueryValue(Connection &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = connection.query();
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // A failed exec or an empty result gives an invalid QVariant with a warning; only column 0 of
    // the first row is read.
    if (!query.exec() || !query.next()) {
        qWarning("QueryValue failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return QVariant();
    }
    return query.value(0);
}

bool RunStatement(Connection &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = connection.query();
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}
