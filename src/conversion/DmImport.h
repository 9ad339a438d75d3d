#pragma once

#include "shared/DbfReader.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Connection;
class Progress;

// The kind of a member field as the catalogue declares it, for the type test
// of a mapping.
enum class ImportFieldKind { Text, Memo, Blob, SmallInt, Integer, LargeInt, Decimal, Float, Date, Timestamp, Other };

// One member field a DBF field can be mapped onto.
struct ImportTarget
{
    QString name;
    ImportFieldKind kind = ImportFieldKind::Other;
};

// The member fields in the order of the member insert: the LEDEN columns an
// import may fill, then the club's extra columns the database has.
QList<ImportTarget> ImportTargets(Connection &connection, QString *error = nullptr);

// Whether a DBF field of that type letter may fill a field of that kind.
bool ImportTypeFits(char dbfType, ImportFieldKind kind);

// "De veldtytes van de velden ..." as the program has always shown it.
QString ImportTypeMismatchText();

// DBF field name -> member field name, in the order the user made them.
using ImportMapping = QList<QPair<QString, QString>>;

// Whether the mapping fills NAAM, POSTCODE, STRAAT, PLAATS and NUMMER or
// HUISNUMMER: the least a member needs.
bool ImportMappingComplete(const ImportMapping &mapping);

// Reads a mapping file: one "dbffield=MEMBERFIELD" per line; blank lines and
// lines starting with "#" or ";" are skipped. False with the line at fault.
bool ReadImportMappingFile(const QString &fileName, ImportMapping *mapping, QString *error);

// Checks a mapping against a table and the member fields: every DBF field
// exists and is used once, every target exists, is used once and takes the
// field's type, and the mapping is complete. False with the reason.
bool CheckImportMapping(const DbfReader &table, const QList<ImportTarget> &targets, const ImportMapping &mapping,
                        QString *error);

struct ImportResult
{
    bool ok = false;
    int imported = 0;
    QString error;
};

// The dBase import: every record of one DBF file becomes an active member,
// through a mapping of its fields onto the member fields. The file is read
// as it is stored (ANSI text, no translation). All records are written in
// one transaction: an error leaves the member table as it was, so the
// import can be run again.
class TdmImport
{
public:
    explicit TdmImport(Connection &connection);

    // The field names of a DBF file in file order, with their type letters.
    bool readFields(const QString &fileName, QList<DbfField> *fields, QString *error);

    // The question asked before the import runs.
    static QString ConfirmationText(const QString &fileName);
    // "Er zijn N records overgenomen."
    static QString DoneText(int count);

    ImportResult run(const QString &fileName, const ImportMapping &mapping, Progress *progress = nullptr);

private:
    Connection &connection;
};
