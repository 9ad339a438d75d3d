/*
 * Creates a club database in two steps. First an empty file is made through the Firebird client
 * API; then each ".sql" resource under ":/db" is applied, in name order, through a Connection.
 * Scripts are split into statements by a small scanner that follows SET TERM, skips comments and
 * keeps quoted text whole. When a script fails, a local database file is removed again.
 */
#include "DatabaseCreator.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace {

bool startsWithSetTerm(const QString &statement, QString *newTerminator)
{
    static const QString setTerm = QStringLiteral("SET TERM");
    const QString trimmed = statement.trimmed();
    if (!trimmed.startsWith(setTerm, Qt::CaseInsensitive))
        return false;
    *newTerminator = trimmed.mid(setTerm.size()).trimmed();
    return true;
}

QString firebirdStatusText(const ISC_STATUS *status)
{
    QStringList lines;
    char buffer[512];
    const ISC_STATUS *vector = status;
    // Each fb_interpret call moves vector on to the next message, giving one line per call until
    // it returns 0.
    while (fb_interpret(buffer, sizeof buffer, &vector))
        lines << QString::fromLocal8Bit(buffer);
    return lines.join(QLatin1Char('\n'));
}

QString quotedSqlText(const QString &text)
{
    QString quoted = text;
    // Doubling quotes keeps the text literal: O'Brien becomes 'O''Brien'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QStringList SplitSqlScript(const QString &script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    int i = 0;
    const int n = script.size();
    // A SET TERM statement only changes the terminator and is not returned; blank statements are
    // dropped.
    auto flush = [&]() {
        QString newTerminator;
        if (startsWithSetTerm(current, &newTerminator))
            terminator = newTerminator;
        else if (!current.trimmed().isEmpty())
            statements << current.trimmed();
        current.clear();
    };
    while (i < n) {
        const QChar c = script.at(i);
        // The comment runs up to, but not including, the newline, which is then added to the
        // statement as ordinary text.
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            // An unclosed block comment swallows the rest of the script.
            const int end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote character stays inside the text, so a terminator inside a string or
            // a quoted name never splits a statement. An unclosed quote takes the rest of the
            // script.
            int end = i + 1;
            while (end < n) {
                if (script.at(end) == c) {
                    if (end + 1 < n && script.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            current += script.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        // The terminator may be several characters long and is matched at any position outside
        // quotes and comments.
        if (script.mid(i, terminator.size()) == terminator) {
            flush();
            i += terminator.size();
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement is kept even when no terminator follows it.
    flush();
    return statements;
}

QStringList DatabaseScriptNames()
{
    // Sorted by file name, which is the order CreateClubDatabase applies the scripts.
    QStringList names = QDir(QStringLiteral(":/db")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    return names;
}

QString DatabaseScriptText(const QString &name)
{
    QFile file(QStringLiteral(":/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A resource that does not open gives empty text, which RunSqlScript runs as no statements,
    // successfully.
    return QString::fromUtf8(file.readAll());
}

bool RunSqlScript(Connection &connection, const QString &script, QString *error)
{
    for (const QString &statement : SplitSqlScript(script)) {
        QSqlQuery query = connection.query();
        if (!query.exec(statement)) {
            if (error)
                *error = query.lastError().databaseText() + QStringLiteral("\n") + statement.left(200);
            return false;
        }
    }
    return true;
}

bool CreateEmptyDatabase(const ConnectionParams &params, QString *error)
{
    // Only a local file is checked for; on a server the engine itself decides.
    if (!params.isServer() && QFileInfo::exists(params.filePath())) {
        if (error)
            *error = QStringLiteral("Het bestand %1 bestaat al; het wordt niet overschreven.").arg(params.filePath());
        return false;
    }
    // The page size is fixed at 16384, and the name is the trimmed database text, host included.
    const QString sql =
        QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8")
            .arg(quotedSqlText(params.database.trimmed()), quotedSqlText(params.user), quotedSqlText(params.password));
    const QByteArray statement = sql.toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // With zero handles, executing CREATE DATABASE attaches the new database to db, which is why
    // it is detached afterwards. The detach status is not checked.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, statement.constData(), SQL_DIALECT_V6, nullptr)) {
        if (error)
            *error = firebirdStatusText(status);
        return false;
    }
    isc_detach_database(status, &db);
    return true;
}

bool CreateClubDatabase(const ConnectionParams &params, QString *error)
{
    if (!CreateEmptyDatabase(params, error))
        return false;
    Connection connection;
    if (!connection.open(params, error))
        return false;
    for (const QString &name : DatabaseScriptNames()) {
        QString scriptError;
        if (!RunSqlScript(connection, DatabaseScriptText(name), &scriptError)) {
            if (error)
                *error = name + QStringLiteral(": ") + scriptError;
            // The connection is closed before the file is removed, so no attachment holds it. A
            // server database is left as it is.
            connection.close();
            if (!params.isServer())
                QFile::remove(params.filePath());
            return false;
        }
    }
    return true;
}
