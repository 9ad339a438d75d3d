#pragma once

#include "selections/SelectionTypes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Progress;
class TdmLeden;

// --- Writing -------------------------------------------------------------------------

struct ChangedRecordsWriteOptions
{
    QString folder;
    // The file to write instead of "yyyymmddhhnn.xml" in the folder.
    QString fileName;
    // All members of the set the history switch selects, or only the changed
    // members of the selection.
    bool allRecords = false;
    std::optional<SelectionResult> selection;
    // RECORD_ID and the fields chosen for the exchange export only.
    bool personalFieldsOnly = false;
    QDateTime moment = QDateTime::currentDateTime();
};

struct ChangedRecordsWriteResult
{
    int count = -1;
    QString fileName;
    QString error;
    QStringList warnings;

    bool ok() const { return error.isEmpty() && count >= 0; }
};

inline const QString FolderMissingText = QStringLiteral("Directory bestaat niet.");

// "yyyymmddhhnn.xml" of the moment.
QString ChangedRecordsFileName(const QDateTime &moment);

// Writes the members to a new changes file in the folder, in the export
// writer's XML form, in name order.
ChangedRecordsWriteResult WriteChangedRecordsFile(TdmLeden &data, const ChangedRecordsWriteOptions &options,
                                                  Progress *progress = nullptr);

// --- Reading -------------------------------------------------------------------------

// One member row of a changes file: element name in upper case to its text,
// an invalid QVariant for an element without text.
using ChangedRecordRow = QHash<QString, QVariant>;

inline const QString InvalidImportFileText = QStringLiteral("Ongeldig import-bestand, \nimporteren wordt afgebroken");

// The member rows of a changes file; nothing, with the reason, when the file
// cannot be read as one.
std::optional<QList<ChangedRecordRow>> LoadChangedRecordsFile(const QString &fileName, QString *error);

// The elements of a member row that a reading run copies, in order; the
// print of a file shows those from RECORD_ID to EXTRA20.
QStringList ChangedRecordElements(const QString &federationName);
QStringList ChangedRecordPrintElements();

// A member row that could not be processed.
struct ChangedRecordError
{
    QString recnr;
    QString naam;
    QString veld;
    QString omschr;
};

struct ChangedRecordsReadResult
{
    bool ok = false; // the file could be read
    QString error;
    int processed = 0;
    QList<ChangedRecordError> errors;
};

// Brings the members up to date from the file: a known RECORD_ID is
// changed, an unknown one added with that identifier; only the elements
// present are copied; missing titles, categories and amount codes are added
// to their tables. A row that fails is listed and the others go on. The
// record-id generator is moved past every identifier read, so that members
// added later never meet one. Afterwards MutatieLeden is open on the members
// of the history switch, in the stored member order.
ChangedRecordsReadResult ApplyChangedRecordsFile(TdmLeden &data, const QString &fileName, Progress *progress = nullptr);
