#pragma once

#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "bookkeeping/BookkeepingSettings.h"
#include "bookkeeping/ClubBookkeeping.h"
#include "bookkeeping/Invoices.h"
#include "bookkeeping/Journal.h"
#include "bookkeeping/TrialBalance.h"
#include "shared/Money.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

// A club database as quorix-cli create-database leaves it: the chart of
// accounts with its standard accounts, bookkeeping on, VAT off.
class BookkeepingDatabase : public TestDatabase
{
public:
    BookkeepingDatabase()
    {
        QString error;
        if (!SeedClubBookkeeping(connection(), &error))
            qWarning("%s", qPrintable(error));
    }
};

// The journal lines of the database, one text per line:
// "account|side|amount|counter|description|document|invoice", in the order
// they were written.
inline QStringList JournalLines(Connection &connection)
{
    QSqlQuery query = connection.query();
    query.exec(QStringLiteral("SELECT GRBKNR, DEB_KRED, BEDRAG, TGRBKNR, MUTOMSCHR, BKSTKNR, NOTAOMSCHR FROM DEBIMUT "
                              "ORDER BY MUT_ID"));
    QStringList lines;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values << (i == 2 ? DbAmount(query.value(i)).toString() : query.value(i).toString().trimmed());
        lines << values.join(u'|');
    }
    return lines;
}

// DEBET and KREDIT of an account as "debit/credit".
inline QString AccountTotals(Connection &connection, const QString &account)
{
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT DEBET, KREDIT FROM DEBIBOEK WHERE REKNR = ?"));
    query.addBindValue(account);
    if (!query.exec() || !query.next())
        return QStringLiteral("<none>");
    return DbAmount(query.value(0)).toString() + u'/' + DbAmount(query.value(1)).toString();
}

// Empty when the journal balances and every account's totals equal its
// lines; otherwise what is wrong.
inline QString LedgerProblems(Connection &connection)
{
    QString error;
    const std::optional<TrialBalance> balance = ComputeTrialBalance(connection, std::nullopt, &error);
    if (!balance)
        return error;
    if (!balance->balances())
        return QStringLiteral("debit %1 credit %2")
            .arg(balance->totalDebit.toString(), balance->totalCredit.toString());
    const std::optional<QList<TotalsMismatch>> mismatches = AccountsOutOfStep(connection, &error);
    if (!mismatches)
        return error;
    QStringList accounts;
    for (const TotalsMismatch &row : *mismatches)
        accounts << row.account;
    return accounts.isEmpty() ? QString() : QStringLiteral("totals out of step: ") + accounts.join(u',');
}

inline Money Amount(const char *text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

// VAT switched on; VAT code 1: 21 % on top, booked on 160, on contribution account 800;
// code 2: 21 % included, on 160, on registration fee account 810.
inline void SetUpVat(Connection &connection)
{
    QVERIFY(RunStatement(connection, QStringLiteral("EXECUTE PROCEDURE SP_INSTELLINGEN_UPD('Basis', 'BTW', '1')")));
    QVERIFY(RunStatement(connection, QStringLiteral("INSERT INTO BTWCODES (CODE, OMSCHR, INCL_EXCL, PERC, OMZ_REKNR) "
                                                    "VALUES (1, 'Hoog excl', 'E', 21, '160')")));
    QVERIFY(RunStatement(connection, QStringLiteral("INSERT INTO BTWCODES (CODE, OMSCHR, INCL_EXCL, PERC, OMZ_REKNR) "
                                                    "VALUES (2, 'Hoog incl', 'I', 21, '160')")));
    QVERIFY(RunStatement(connection, QStringLiteral("UPDATE DEBIBOEK SET BTW_CODE = 1 WHERE REKNR = '800'")));
    QVERIFY(RunStatement(connection, QStringLiteral("UPDATE DEBIBOEK SET BTW_CODE = 2 WHERE REKNR = '810'")));
}
