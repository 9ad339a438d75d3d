/*
 * Gives selection tests the system data module, a member data module and a ScriptedPrompter on a
 * scratch database. That database is either the empty test one or a writable copy of a demo club
 * file. DemoClubFile builds the demo club once, on the first call to path(), and each fixture
 * copies it, so tests can change their copy freely. run and value both go through systeem.dbleden.
 */
#pragma once

#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/DmSysteem.h"
#include "members/DemoClub.h"
#include "members/DmLeden.h"
#include "shared/Procedures.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// The system and member data modules on a scratch database: a clean one, or
// a copy of a demo club.
struct SelectionFixture
{
    explicit SelectionFixture(const QString &demoFile = QString())
    {
        // The TestDatabase's own connection is closed first; its parameters are reused, with only
        // the file swapped for the copy.
        db.close();
        ConnectionParams params = db.params();
        if (!demoFile.isEmpty()) {
            params.database = db.path() + QStringLiteral(".demo.fdb");
            // QFile::copy does not overwrite, so a copy left by an earlier fixture is removed
            // first. The permissions call keeps the copy writable whatever the source allowed.
            QFile::remove(params.database);
            if (!QFile::copy(demoFile, params.database))
                qFatal("cannot copy the demo club");
            QFile::setPermissions(params.database, QFile::ReadOwner | QFile::WriteOwner);
        }
        QString error;
        if (!systeem.dbleden.open(params, &error))
            qFatal("%s", qPrintable(error));
    }

    Connection &connection() { return systeem.dbleden; }

    bool run(const QString &sql, const QVariantList &values = {}) { return RunStatement(connection(), sql, values); }

    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return QueryValue(connection(), sql, values);
    }

    TestDatabase db;
    TdmSysteem systeem;
    ScriptedPrompter prompter;
    TdmLeden leden;
};

// A demo club of 400 members, some in the groups JEU, JEUGD and SEN, kept as
// a file that each fixture copies.
class DemoClubFile
{
public:
    QString path()
    {
        // The club is built on the first call only. The fixed seed and date give the same club on
        // every run, and closing the database lets fixtures copy the file.
        if (!source) {
            source = std::make_unique<TestDatabase>();
            DemoClubOptions options;
            options.members = 400;
            options.seed = 5;
            options.today = QDate(2024, 6, 15);
            QString error;
            if (!FillDemoClub(source->connection(), options, nullptr, &error))
                qFatal("demo club: %s", qPrintable(error));
            fillGroups(source->connection());
            markSomeAndLetSomeOwe(source->connection());
            source->close();
        }
        return source->path();
    }

private:
    static void fillGroups(Connection &connection)
    {
        for (const char *code : {"JEU", "JEUGD", "SEN"})
            if (!ExecuteProcValues(QStringLiteral("SP_GROEPEN_ADD"), {code, "", "", "", "", "", "", "0", "", 0}))
                qFatal("group %s", code);
        QSqlQuery members = connection.query();
        members.exec(QStringLiteral("SELECT RECORD_ID FROM LEDEN ORDER BY RECORD_ID"));
        QList<qint64> ids;
        while (members.next())
            ids << members.value(0).toLongLong();
        // The member query is finished before the inserts, so its result set is no longer open
        // while they run.
        members.finish();
        for (int i = 0; i < ids.size(); ++i) {
            // Some in JEU only, some in JEUGD only, some in both.
            QStringList codes;
            // By index: 0 gets all three groups, 3 gets JEU, 4 JEUGD, 7 SEN, and 12 both JEU and
            // JEUGD.
            if (i % 3 == 0)
                codes << QStringLiteral("JEU");
            if (i % 4 == 0)
                codes << QStringLiteral("JEUGD");
            if (i % 7 == 0)
                codes << QStringLiteral("SEN");
            for (const QString &code : codes)
                if (!ExecuteProcValues(QStringLiteral("SP_GROEPREL_ADD"), {ids.at(i), code}))
                    qFatal("membership");
        }
    }

    static void markSomeAndLetSomeOwe(Connection &connection)
    {
        QSqlQuery update = connection.query();
        // Flags use -1 for set. House number 25 is marked, 7 owes 12.50, and 55, with 55 mod 6 =
        // 1, is both.
        if (!update.exec(QStringLiteral("UPDATE LEDEN SET GEMERKT = IIF(MOD(HUISNUMMER, 5) = 0, -1, 0), "
                                        "DEBET = IIF(MOD(HUISNUMMER, 6) = 1, 12.50, 0)")))
            qFatal("%s", qPrintable(update.lastError().text()));
    }

    std::unique_ptr<TestDatabase> source;
};
