/*
 * Creates a table with columns of many SQL types and fills one complete row and one row with only
 * ID. It then selects the table with a null cast, a concatenation and a product added, and prints
 * each field's metadata and each value with its type through qDebug. Only the statements
 * themselves are checked.
 */
#include "TestDatabase.h"
#include <QTest>
#include <QSqlRecord>
#include <QSqlField>
#include <QSqlError>
#include <QSqlDriver>
class Probe : public QObject { Q_OBJECT
private slots:
void probe() {
    TestDatabase db;
    QSqlQuery q = db.connection().query();
    QVERIFY2(q.exec("create table T (ID integer not null, NAAM varchar(40), LIDNR char(10), BEDRAG numeric(15,2), PRIJS numeric(9,4), D date, TS timestamp, TM time, S smallint, B bigint, F double precision, BL blob sub_type text, BO boolean, DECI decimal(18,3))"), qPrintable(q.lastError().text()));
    QVERIFY(q.exec("insert into T values (1, 'Jansen', '        12', 1234.5, 1.2345, '2024-01-02', '2024-01-02 10:11:12', '10:11:12', -1, 123456789012, 1.5, 'memo text', true, -12.345)"));
    // Leaves every column but ID null, so the printout shows how nulls come back for each type.
    QVERIFY(q.exec("insert into T (ID) values (2)"));
    QVERIFY(q.exec("select T.*, cast(null as varchar(5)) X, 'a' || NAAM Y, BEDRAG * 2 Z from T"));
    QSqlRecord r = q.record();
    for (int i=0;i<r.count();++i){ QSqlField f=r.field(i); qDebug() << f.name() << f.metaType().name() << f.length() << f.precision() << f.requiredStatus() << f.isReadOnly() << f.isAutoValue() << f.typeID() << f.tableName(); }
    while (q.next()) { for (int i=0;i<r.count();++i) qDebug() << r.fieldName(i) << q.value(i) << q.value(i).metaType().name() << q.isNull(i); }
}
};
QTEST_GUILESS_MAIN(Probe)
#include "tst_probe.moc"
