#pragma once

#include "shared/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A clean club database for one test. The database definition is applied
// once per test program to a template file; every TestDatabase is a copy of
// that file, opened and installed as the default connection.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    Connection &connection() { return *conn; }
    QString path() const { return filePath; }
    ConnectionParams params() const;
    // Closes the connection, e.g. before a second process opens the file.
    void close();
    bool reopen();

    // A copy of the template database at a path of the caller's choosing.
    static QString copyTemplateTo(const QString &path);
    static QString scratchFolder();

private:
    QString filePath;
    std::unique_ptr<Connection> conn;
};

// The value of a single-value query, for checks on database rows.
QVariant QueryValue(Connection &connection, const QString &sql, const QVariantList &values = {});
// Runs a statement that sets up a case; false, with a warning, when it fails.
bool RunStatement(Connection &connection, const QString &sql, const QVariantList &values = {});
