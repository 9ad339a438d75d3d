#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <memory>
#include <optional>

// One field of a DBF table as its header describes it.
struct DbfField
{
    QString name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    int offset = 0; // from the start of the record, the deletion flag at 0
};

// Reads a table in the dBase III, dBase IV or FoxPro form of the DBF format,
// with its memos from the ".dbt" or ".fpt" file beside it. Field types C, N,
// F, D, L, M, I (and the FoxPro currency Y) are read; records marked as
// deleted are reported by isDeleted(). Field names are matched without
// regard to case.
//
// Text is decoded from the code page given ("IBM850" or "IBM437" for the OEM
// tables of DOS-era programs, "windows-1252" for ANSI ones). Without one the
// table's language byte decides, and a table without it is read as
// windows-1252.
//
//   DbfReader table("IBM850");
//   table.open(path, &error);
//   for (int i = 0; i < table.recordCount(); ++i) {
//       table.readRecord(i, &error);
//       if (!table.isDeleted()) use(table.text("NAAM"));
//   }
class DbfReader
{
public:
    explicit DbfReader(const char *codePage = nullptr);
    ~DbfReader();
    DbfReader(const DbfReader &) = delete;
    DbfReader &operator=(const DbfReader &) = delete;

    // The file of that name in folder, its name matched without regard to
    // case ("Groepen.dbf" finds "GROEPEN.DBF"); empty when there is none.
    static QString FindFile(const QString &folder, const QString &name);

    bool open(const QString &fileName, QString *error);
    void close();
    bool isOpen() const { return tableMap != nullptr; }
    QString fileName() const { return tableFile.fileName(); }
    QString codePage() const { return codePageName; }

    const QList<DbfField> &fields() const { return tableFields; }
    // The field of that name (without regard to case), or -1.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    bool hasMemoFile() const { return memoMap != nullptr; }

    int recordCount() const { return records; }
    // Makes record index (from 0, in file order) the current one.
    bool readRecord(int index, QString *error = nullptr);
    bool isDeleted() const;
    // The current record's bytes as stored, without the deletion flag.
    QByteArray rawRecord() const;
    // The same decoded, for a log line.
    QString rawText() const;

    // Values of the current record by field index; an unknown index or a
    // field of another type gives the empty value.
    // The text as stored (padding included) for C; the stored digits for
    // N and F; "yyyyMMdd" for D; "T"/"F" for L; the memo's text for M.
    QString text(int field) const;
    // A number as exact decimal text ("-12.50", "7"); empty when blank or not
    // a number. For N, F, I and Y.
    QString decimalText(int field) const;
    // A whole number (N without decimals, I, or a number rounded toward
    // zero); nothing when blank.
    std::optional<qint64> integer(int field) const;
    // An invalid date when blank or not a date.
    QDate date(int field) const;
    bool logical(int field) const;
    // The memo's text; false in ok when it cannot be read (no memo file, a
    // block past its end). An empty memo reads as "" with ok true.
    QString memo(int field, bool *ok = nullptr) const;

    // The same by field name; a field the table lacks reads empty.
    QString text(const QString &name) const { return text(fieldIndex(name)); }
    QString decimalText(const QString &name) const { return decimalText(fieldIndex(name)); }
    std::optional<qint64> integer(const QString &name) const { return integer(fieldIndex(name)); }
    QDate date(const QString &name) const { return date(fieldIndex(name)); }
    bool logical(const QString &name) const { return logical(fieldIndex(name)); }
    QString memo(const QString &name, bool *ok = nullptr) const { return memo(fieldIndex(name), ok); }

private:
    bool fail(const QString &text, QString *error);
    bool readHeader(QString *error);
    bool openMemo(QString *error);
    QByteArray fieldBytes(int field) const;
    QString decode(const QByteArray &bytes) const;
    std::optional<quint32> memoBlock(int field) const;

    QFile tableFile;
    QFile memoFile;
    const uchar *tableMap = nullptr;
    qint64 tableSize = 0;
    const uchar *memoMap = nullptr;
    qint64 memoSize = 0;
    bool foxProMemo = false;
    int memoBlockSize = 512;
    QString codePageName;
    QByteArray requestedCodePage;
    std::unique_ptr<QStringDecoder> decoder;
    QList<DbfField> tableFields;
    int records = 0;
    int headerLength = 0;
    int recordLength = 0;
    int current = -1;
};
