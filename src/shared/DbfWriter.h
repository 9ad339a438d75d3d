#pragma once

#include "CodePages.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <memory>

// One column of a DBF table. Types: 'C' text (width 1..254), 'N' number,
// 'F' floating number, 'D' date (width 8), 'L' logical (width 1), 'M' memo
// (width 10, the text kept in the memo file).
struct DbfColumn
{
    QString name;
    char type = 'C';
    int width = 10;
    int decimals = 0;
};

// Writes a table in the FoxPro form of the DBF format, with its memos in a
// ".fpt" file beside it, text in code page 850. Column names are cut to the
// format's 10 characters and kept unique. Nothing is visible under the file
// names until commit(): a failed or abandoned table leaves no file behind.
//
//   DbfWriter table(path);
//   table.create(columns, &error);
//   table.beginRecord(); table.setText(0, name); ...; table.endRecord(&error);
//   table.commit(&error);
class DbfWriter
{
public:
    explicit DbfWriter(const QString &fileName);
    // The same in another code page ("windows-1252" for an ANSI table).
    DbfWriter(const QString &fileName, const char *codePage);
    ~DbfWriter();

    // The memo file that goes with a table file: "leden.dbf" gives "leden.fpt".
    static QString MemoFileName(const QString &tableFileName);
    // The names the columns get: upper case, at most 10 characters, unique
    // (a clash gets "_1", "_2" at its end), with characters other than
    // letters, digits and "_" as "_".
    static QStringList ColumnNames(const QStringList &names);

    bool create(const QList<DbfColumn> &columns, QString *error);
    const QList<DbfColumn> &columns() const { return tableColumns; }

    void beginRecord();
    // Each returns false (with the reason) when the value does not fit.
    bool setText(int column, QStringView text, QString *error);
    // Numbers as plain text with a decimal point: "1234.50", "-7".
    bool setNumber(int column, const QString &text, QString *error);
    void setDate(int column, const QDate &date);
    void setLogical(int column, bool value);
    bool setMemo(int column, QStringView text, QString *error);
    bool endRecord(QString *error);

    int recordCount() const { return records; }
    bool commit(QString *error);
    // Throws away what was written; no file remains.
    void cancel();

private:
    bool fail(const QString &text, QString *error);
    bool writeHeader();

    QString tableName;
    QList<DbfColumn> tableColumns;
    QList<int> offsets;
    int recordLength = 1;
    int records = 0;
    bool hasMemo = false;
    std::unique_ptr<QSaveFile> table;
    std::unique_ptr<QSaveFile> memo;
    quint32 nextMemoBlock = 0;
    QByteArray record;
    QByteArray buffer;
    CodePageEncoder encoder{"IBM850"};
};
