/*
 * Decides whether a database may still take a conversion, writes the conversion mark, and names
 * and saves the conversion log. CheckConversionStart counts the INSTALLATIE/CONVERSIE mark rows
 * and the LEDEN rows. If either query fails, readable stays false and the query's error becomes
 * the status text.
 */
#include "DatabaseState.h"

#include "shared/Connection.h"
#include "shared/Procedures.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

QString DatabaseNotEmptyText()
{
    return QStringLiteral("De database is niet leeg, conversie en/of importeren is niet meer mogelijk.");
}

QString ConversionStartState::statusText() const
{
    // An unreadable state is checked first: its error is shown, since marked and members were
    // never filled in.
    if (!readable)
        return error;
    if (mayStart())
        return QStringLiteral("Kies converteren van Quorix 5.0 of het importeren van andere bestanden.");
    return DatabaseNotEmptyText();
}

ConversionStartState CheckConversionStart(Connection &connection)
{
    ConversionStartState state;
    QSqlQuery mark = connection.query();
    if (!mark.exec(QStringLiteral("SELECT COUNT(*) FROM INSTELLINGEN WHERE CATEGORIE = 'INSTALLATIE' "
                                  "AND VELD = 'CONVERSIE' AND WAARDE = '1'")) ||
        !mark.next()) {
        state.error = DatabaseErrorText(mark.lastError());
        return state;
    }
    // Any matching row counts as marked; a missing setting gives 0, so the database is not marked.
    state.marked = mark.value(0).toLongLong() > 0;
    QSqlQuery count = connection.query();
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM LEDEN")) || !count.next()) {
        state.error = DatabaseErrorText(count.lastError());
        return state;
    }
    state.members = count.value(0).toLongLong();
    state.readable = true;
    return state;
}

bool WriteConversionMark(Connection &connection, QString *error)
{
    const ProcedureResult result =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"),
                      {QStringLiteral("INSTALLATIE"), QStringLiteral("CONVERSIE"), QStringLiteral("1")});
    // The procedure's own failure text is preferred; when the database gave none, the other error
    // is reported.
    if (!result.ok && error)
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
    return result.ok;
}

QString ConversionLogFileName(const QString &folder, const QDate &day)
{
    // Only the day goes into the name, so two runs on the same day share one log file and the
    // later one replaces it.
    return QDir(folder).filePath(QStringLiteral("conversielog") + day.toString(QStringLiteral("yyyyMMdd")) +
                                 QStringLiteral(".log"));
}

bool SaveConversionLog(const QString &fileName, const QStringList &lines, QString *error)
{
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier log as it
    // was; the joined lines end with one newline.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error =
                QStringLiteral("Het logboek kan niet worden opgeslagen in %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
