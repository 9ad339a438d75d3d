/*
 * Test helpers that write member rows straight into the LEDEN table. A TestMember holds the
 * columns a run reads, and addMember turns it into one INSERT. Any column the helper leaves unset
 * gets a fixed stand-by value, so each row is complete.
 */
#pragma once

#include "../bookkeeping/BookkeepingFixture.h"

#include <QDate>
#include <QString>

// A member row written straight into LEDEN with what a run reads.
struct TestMember
{
    // Only id, name and period are required. The defaults are a birth date in 1980, joining in
    // 2000, and empty strings that addMember replaces or stores as NULL.
    TestMember(int id, const QString &name, const QString &period, const QString &personal = QString(),
               const QString &code = QString(), const QDate &born = QDate(1980, 6, 1),
               const QDate &joined = QDate(2000, 1, 1), const QString &postcode = QString(), int house = 0,
               const QString &account = QString(), int head = -1)
        : id(id)
        , name(name)
        , period(period)
        , personal(personal)
        , code(code)
        , born(born)
        , joined(joined)
        , postcode(postcode)
        , house(house)
        , account(account)
        , head(head)
    {}
    int id;
    QString name;
    QString period;
    QString personal; // CONTRIBUTIE, empty for NULL
    QString code;
    QDate born;
    QDate joined;
    QString postcode;
    int house;
    QString account;
    // Written to HOOFDBEW as given. MEDEBEW gets -1 when head is 0 and 0 otherwise, so the default
    // -1 gives MEDEBEW 0.
    int head;
};

inline bool addMember(Connection &connection, const TestMember &member)
{
    // An empty postcode becomes 1000AA.
    const QString postcode = member.postcode.isEmpty() ? QStringLiteral("1000AA") : member.postcode;
    // A house number of 0 or less falls back to the member id. NUMMER gets the same number as
    // text.
    const int house = member.house > 0 ? member.house : member.id;
    // LIDNR is the id right-aligned in 10 characters, so id 7 gives nine spaces and "7". Empty
    // personal, code and account strings are bound as typed null QStrings, so those columns are
    // NULL. VOORLETTERS and BETAALWIJZE are fixed literals.
    return RunStatement(
        connection,
        QStringLiteral("INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, VOORLETTERS, POSTCODE, HUISNUMMER, "
                       "NUMMER, BETAALPER, BETAALWIJZE, CONTRIBUTIE, BEDRAGCODE, GEBOREN, LID_SINDS, "
                       "BGNUMMER, HOOFDBEW, MEDEBEW) VALUES (?, ?, ?, 'A.', ?, ?, ?, ?, 'A', ?, ?, ?, "
                       "?, ?, ?, ?)"),
        {member.id, QString::number(member.id).rightJustified(10), member.name, postcode, house, QString::number(house),
         member.period,
         member.personal.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(member.personal),
         member.code.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(member.code), member.born,
         member.joined, member.account.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(member.account),
         member.head, member.head == 0 ? -1 : 0});
}
