#pragma once

#include "data/FieldInfo.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class ClientDataset;
class Progress;
class RowStore;

// The formats of the export writer, by their stored numbers.
enum class ExportFormat { Csv = 0, Xml = 1, FixedWidth = 2, Dbf = 3 };

// The format of an item of the radio group "Bestandsformaat" (XML, CSV,
// ASCII, DBF): 0 gives XML, 1 CSV, 2 fixed-width text, 3 DBF, any other XML.
ExportFormat ExportFormatOfChoice(int itemIndex);
// ".csv", ".xml", ".txt", ".dbf".
QString ExportExtension(ExportFormat format);
// The save dialog's entry: "XML bestanden|*.xml" and the like.
QString ExportFilterEntry(ExportFormat format);
// "csv", "xml", "txt", "dbf" as quorix-cli names them; nothing for another text.
std::optional<ExportFormat> ExportFormatByName(const QString &name);

// The text of a value in the three text formats: empty for a null or empty
// value, dates as dd-mm-yyyy, the amount fields BEDRAG, BTW, BETAALD and
// CONTRIBUTIE as 1.234,50, other decimals with a decimal comma, everything
// else as its plain text, trimmed.
QString ExportValueText(const FieldInfo &field, const RowStore &rows, int row, int column);
QString ExportValueText(const FieldInfo &field, const QVariant &value);

struct ExportOptions
{
    QString fileName;
    ExportFormat format = ExportFormat::Xml;
    // Only the visible fields whose names occur here (without regard to
    // case); every visible field when not given.
    std::optional<QStringList> fieldNames;
    QString indexFieldNames;
    QString filter;
};

struct ExportResult
{
    // The rows written; 0 when a DBF table could not be made; -1 on any other failure.
    int rows = -1;
    QString error;
    // What the file could not hold as it was (characters left out of XML text).
    QStringList warnings;

    bool ok() const { return error.isEmpty() && rows >= 0; }
};

// The message of a DBF table that could not be made.
inline const QString DbfCreateFailedText = QStringLiteral("Kan het DBF bestand niet aanmaken.");
// Said when the user stopped the export.
inline const QString ExportCancelledText = QStringLiteral("Het exporteren is afgebroken.");

// Writes the rows of the dataset that pass the filter, in the order of the
// index, to the file in the format: CSV (";", ANSI, values with a ";", a quote
// or a line break between quotes), XML (UTF-16 with byte-order mark, the
// elements LEDEN, RECORDCOUNT, FIELDCOUNT and LEDENREGEL), fixed-width ANSI
// text (each value padded to the field's display width, never cut) or a DBF
// table with its memo file. The file appears only when everything was
// written: a failure or a cancel through the progress leaves no file and no
// partial file. The dataset is left as it was found: open or closed, on the
// same row, with its own filter and index. The progress is stepped once per
// row and finished at the end.
ExportResult ExportDataset(ClientDataset &dataset, const ExportOptions &options, Progress *progress = nullptr);

// The fields the export writes: the visible fields of the list, in field order.
QList<int> ExportedFields(const FieldList &fields, const std::optional<QStringList> &fieldNames);
