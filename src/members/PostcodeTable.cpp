/*
 * Looks up a postcode's place in PCTABEL through the default connection; any failure along the way
 * gives an empty string.
 */
#include "PostcodeTable.h"

#include "shared/Connection.h"

#include <QSqlQuery>

QString CityForPostcode(const QString &postcode)
{
    bool isNumber = false;
    const int number = postcode.left(4).toInt(&isNumber);
    Connection *connection = Connection::defaultConnection();
    if (!isNumber || !connection || !connection->isOpen())
        return QString();
    QSqlQuery query = connection->query();
    query.setForwardOnly(true);
    // The lowest ITEM at or above the number wins: for 1234AB the number is 1234, so an ITEM of
    // 1299 is chosen before one of 1400.
    query.prepare(QStringLiteral("SELECT FIRST 1 NAAM FROM PCTABEL WHERE ITEM >= ? ORDER BY ITEM"));
    query.addBindValue(number);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}
