/*
 * Writes the rows of a ClientDataset to a CSV, fixed-width text, XML or DBF file, and turns single
 * field values into the text used by the three text formats. ExportDataset saves the dataset's
 * state in a DatasetStateGuard, applies the export's filter and index, and opens the dataset if it
 * is closed. It then hands the dataset to a Writer, whose run picks a writer by format. The text
 * writers collect output in a byte buffer that goes to a QSaveFile in 65536-byte chunks and is
 * committed only at the end. DBF output goes through DbfWriter's create, record and commit calls.
 * Each row steps the progress, which can cancel the run.
 */
#include "ExportDataset.h"

#include "data/ClientDataset.h"
#include "shared/CodePages.h"
#include "shared/DbfWriter.h"
#include "shared/DecimalText.h"
#include "shared/Money.h"
#include "shared/Progress.h"

#include <QDate>
#include <QLocale>
#include <QSaveFile>
#include <QStringEncoder>
#include <cmath>

namespace {

// The one code page for CSV and fixed-width output; the same name is passed into the message about
// refused characters.
const char *const ansiCodePage = "windows-1252";
// Flush threshold of 65536. In flush it counts encoded bytes; in writeXml it counts UTF-16 code
// units of pending text before encoding.
constexpr qsizetype flushSize = 1 << 16;

// Upper-cases the name first, so "Bedrag" and "bedrag" both count as amount fields.
bool isAmountFieldName(const QString &name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("BEDRAG") || upper == QLatin1String("BTW") || upper == QLatin1String("BETAALD") ||
           upper == QLatin1String("CONTRIBUTIE");
}

// "12.50" with a decimal comma and without trailing zeros: "12,5".
QString plainDecimalText(const QString &exact)
{
    QString text = exact;
    // Zeros are stripped only after a point, so "1200" keeps its zeros while "12.500" becomes
    // "12,5" and "3.00" becomes "3".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    text.replace(u'.', u',');
    return text;
}

// Rounds half-to-even to two places, so "2.345" rounds to 2.34. Text that DecimalText cannot parse
// is returned unchanged.
QString amountText(const QString &exactNumber)
{
    const std::optional<DecimalText> number = DecimalText::parse(exactNumber);
    if (!number)
        return exactNumber;
    return number->roundedHalfToEven(2).toText(u',', u'.');
}

// NaN and infinity give empty text. Other values take the shortest round-trip 'g' form with a
// comma, so 0.1 gives "0,1" and 1e20 gives "1e+20".
QString floatText(double value)
{
    if (!std::isfinite(value))
        return QString();
    return QString::number(value, 'g', QLocale::FloatingPointShortest).replace(u'.', u',');
}

QString dateText(const QDate &date)
{
    // An invalid date, such as one from an out-of-range Julian day, gives empty text.
    return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// Written as a fixed-width line, a line break would start a new row.
QString withoutLineBreaks(QString text)
{
    // CRLF is replaced before the single characters, so a Windows line break becomes one space
    // instead of two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Commas need no quotes because the separator is ";".
bool needsCsvQuotes(const QString &text)
{
    for (const QChar c : text)
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

bool isXmlCharacter(char32_t c)
{
    // These are the ranges of the XML 1.0 Char production. The surrogate block and U+FFFE/U+FFFF
    // fall outside them.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends the text as XML character data; returns how many characters XML
// cannot hold were left out.
int appendXmlText(QString &out, QStringView text)
{
    int dropped = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Quotes and apostrophes are not escaped because the text is only ever written as element
        // content.
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            continue;
        case u'<':
            out += QLatin1String("&lt;");
            continue;
        case u'>':
            out += QLatin1String("&gt;");
            continue;
        case u'\r':
            // A reader turns a bare carriage return into a line feed.
            out += QLatin1String("&#13;");
            continue;
        default:
            break;
        }
        // A well-formed surrogate pair is copied whole and the index skips its low half. The pair
        // never reaches isXmlCharacter.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        // A lone surrogate or a control character such as U+0001 is counted and skipped, so it
        // does not end up in the file.
        if (c.isSurrogate() || !isXmlCharacter(c.unicode())) {
            ++dropped;
            continue;
        }
        out += c;
    }
    return dropped;
}

// Remembers the state of a dataset and puts it back.
class DatasetStateGuard
{
public:
    // The bookmark is taken only from an open dataset, with -1 meaning no place. Controls are
    // disabled only when the dataset was open, and the destructor re-enables them only in that
    // case, so the two calls pair up.
    explicit DatasetStateGuard(ClientDataset &dataset)
        : dataset(dataset)
        , wasOpen(dataset.isOpen())
        , place(dataset.isOpen() ? dataset.bookmark() : -1)
        , filter(dataset.filter())
        , filtered(dataset.isFiltered())
        , index(dataset.indexFieldNames())
    {
        if (wasOpen)
            dataset.disableControls();
    }
    ~DatasetStateGuard()
    {
        // The index and filter are restored before the bookmark is used, so the saved place is
        // found in the dataset's own order and filter. A dataset that ExportDataset opened is
        // closed again.
        dataset.setIndexFieldNames(index);
        dataset.setFilter(filter);
        dataset.setFiltered(filtered);
        if (wasOpen) {
            if (place >= 0)
                dataset.gotoBookmark(place);
            dataset.enableControls();
        } else {
            dataset.close();
        }
    }

private:
    ClientDataset &dataset;
    bool wasOpen;
    ClientDataset::Bookmark place;
    QString filter;
    bool filtered;
    QString index;
};

// Holds references to the dataset, options and row store for one run. The exported column list is
// computed once, at construction. Text formats write through file and buffer; DBF writes through
// its own DbfWriter.
class Writer
{
public:
    Writer(ClientDataset &dataset, const ExportOptions &options, Progress *progress)
        : dataset(dataset)
        , options(options)
        , progress(progress)
        , rows(dataset.rows())
        , fields(dataset.fields())
        , exported(ExportedFields(dataset.fields(), options.fieldNames))
    {}

    ExportResult run()
    {
        switch (options.format) {
        // Both formats share writeAnsiLines, which tells them apart by options.format.
        case ExportFormat::Csv:
        case ExportFormat::FixedWidth:
            return writeAnsiLines();
        case ExportFormat::Xml:
            return writeXml();
        case ExportFormat::Dbf:
            return writeDbf();
        }
        // Reached only for a format value outside the enum's four.
        return failed(QStringLiteral("Onbekend bestandsformaat."));
    }

private:
    // Cancels the save file if one was opened, so an existing target file is left untouched. rows
    // keeps ExportResult's default of -1.
    ExportResult failed(const QString &text)
    {
        if (file)
            file->cancelWriting();
        ExportResult result;
        result.error = text;
        return result;
    }

    bool openFile()
    {
        file = std::make_unique<QSaveFile>(options.fileName);
        if (file->open(QIODevice::WriteOnly))
            return true;
        // The message is kept in openError so that each writer can pass it to failed().
        openError = QStringLiteral("Kan het bestand %1 niet aanmaken: %2").arg(options.fileName, file->errorString());
        return false;
    }

    bool flush(bool always)
    {
        // With always false, nothing is written until the buffer reaches 65536 bytes. With always
        // true, the remainder is written. A short write reports failure, and the buffer is cleared
        // either way.
        if (buffer.isEmpty() || (!always && buffer.size() < flushSize))
            return true;
        const bool ok = file->write(buffer) == buffer.size();
        buffer.clear();
        return ok;
    }

    // False when the user stopped the run.
    bool step()
    {
        if (!progress)
            return true;
        progress->Step();
        return !progress->Cancelled();
    }

    ExportResult finish(int written)
    {
        // Only a successful commit makes the file appear under the target name.
        if (!flush(true) || !file->commit())
            return failed(
                QStringLiteral("Kan het bestand %1 niet schrijven: %2").arg(options.fileName, file->errorString()));
        ExportResult result;
        result.rows = written;
        result.warnings = warnings;
        return result;
    }

    ExportResult writeAnsiLines()
    {
        CodePageEncoder encoder(ansiCodePage);
        // The code page is checked before the file is opened, so no file is started when the
        // encoding is missing.
        if (!encoder.isValid())
            return failed(QStringLiteral("De tekenset windows-1252 is op dit systeem niet beschikbaar."));
        if (!openFile())
            return failed(openError);
        const bool csv = options.format == ExportFormat::Csv;
        QString refused;
        const int count = dataset.recordCount();
        for (int position = 0; position < count; ++position) {
            // Each position in the dataset's current order is mapped to its row in the store,
            // which is what ExportValueText reads.
            const int row = dataset.physicalRow(position);
            bool firstField = true;
            for (const int column : exported) {
                const FieldInfo &field = fields[column];
                QString text = ExportValueText(field, rows, row, column);
                if (csv) {
                    // The separator goes before every field but the first, so lines have no
                    // trailing ";".
                    if (!firstField)
                        buffer += ';';
                    // Embedded quotes are doubled, so a"b is written as "a""b".
                    if (needsCsvQuotes(text))
                        text = u'"' + text.replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
                } else {
                    text = withoutLineBreaks(text);
                    // Shorter values are padded, so width 5 turns "ab" into "ab   ". Longer values
                    // are not cut, which shifts the rest of that line.
                    if (text.size() < field.displayWidth)
                        text += QString(field.displayWidth - text.size(), u' ');
                }
                firstField = false;
                // The first character outside windows-1252 stops the export; refused collects it
                // for the message that names the field.
                if (!encoder.encode(text, &buffer, &refused))
                    return failed(RefusedCharacterText(refused, field.name, QString::fromLatin1(ansiCodePage)));
            }
            // CRLF ends every row, the last one included.
            buffer += "\r\n";
            if (!flush(false))
                return failed(file->errorString());
            if (!step())
                return failed(ExportCancelledText);
        }
        return finish(count);
    }

    ExportResult writeXml()
    {
        if (!openFile())
            return failed(openError);
        // The same stateful encoder is reused for every chunk, so the byte-order mark is written
        // only once, at the start.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QString text;
        text += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-16\"?><LEDEN><RECORDCOUNT>");
        const int count = dataset.recordCount();
        // FIELDCOUNT is the number of exported columns, not the dataset's field count.
        text += QString::number(count) + QLatin1String("</RECORDCOUNT><FIELDCOUNT>") +
                QString::number(exported.size()) + QLatin1String("</FIELDCOUNT>");
        QHash<QString, int> droppedPerField;
        for (int position = 0; position < count; ++position) {
            const int row = dataset.physicalRow(position);
            text += QLatin1String("<LEDENREGEL>");
            for (const int column : exported) {
                const FieldInfo &field = fields[column];
                text += u'<' + field.name + u'>';
                // Dropped characters are tallied per field name so that each field gets at most
                // one warning.
                const int dropped = appendXmlText(text, ExportValueText(field, rows, row, column));
                if (dropped > 0)
                    droppedPerField[field.name] += dropped;
                text += QLatin1String("</") + field.name + u'>';
            }
            text += QLatin1String("</LEDENREGEL>");
            // Pending text is encoded once it reaches 65536 code units. That is about 131072
            // bytes, so flush(false) writes it at once.
            if (text.size() >= flushSize) {
                buffer += encoder.encode(text);
                text.clear();
                if (!flush(false))
                    return failed(file->errorString());
            }
            if (!step())
                return failed(ExportCancelledText);
        }
        text += QLatin1String("</LEDEN>");
        buffer += encoder.encode(text);
        // The warnings are sorted afterwards because QHash iteration order is unspecified.
        for (auto field = droppedPerField.cbegin(); field != droppedPerField.cend(); ++field)
            warnings << QStringLiteral(
                            "%1 teken(s) in veld %2 kunnen niet in XML worden opgeslagen en zijn weggelaten.")
                            .arg(field.value())
                            .arg(field.key());
        warnings.sort();
        return finish(count);
    }

    // The DBF column of a field; nothing for a type the table cannot hold.
    std::optional<DbfColumn> dbfColumn(int column) const
    {
        const FieldInfo &field = fields[column];
        DbfColumn result;
        result.name = field.name;
        switch (field.type) {
        case FieldType::Text:
            // A text size of 1 to 254 becomes a 'C' column of that width. A size of 0 or above 254
            // becomes an 'M' memo column of width 10.
            if (field.size >= 1 && field.size <= 254)
                result.type = 'C', result.width = field.size;
            else
                result.type = 'M', result.width = 10;
            return result;
        case FieldType::Integer:
            result.type = 'N';
            // A size up to 4 gives width 6, up to 9 gives width 11, and anything larger gives 20.
            result.width = field.size <= 4 ? 6 : (field.size <= 9 ? 11 : 20);
            return result;
        case FieldType::Decimal:
            // The column keeps the field's scale, matching ScaledDecimalText in writeDbf.
            result.type = 'N', result.width = 20, result.decimals = field.scale;
            return result;
        case FieldType::Float:
            result.type = 'F', result.width = 20, result.decimals = floatDecimals(column);
            return result;
        case FieldType::Date:
        case FieldType::DateTime:
            result.type = 'D', result.width = 8;
            return result;
        case FieldType::Boolean:
            result.type = 'L', result.width = 1;
            return result;
        // Time, Bytes and any other type get no column, and writeDbf silently leaves those fields
        // out.
        default:
            return std::nullopt;
        }
    }

    // Enough decimals for every value of a floating column, within 20 positions.
    int floatDecimals(int column) const
    {
        // Scans every row in the current order. For 12.5 and 1234.125, decimals is 3 and
        // integerDigits is 4, so the cap is 20-4-1=15 and the result is 3. A minus sign counts as
        // an integer digit.
        int decimals = 0;
        int integerDigits = 1;
        for (int position = 0; position < dataset.recordCount(); ++position) {
            const int row = dataset.physicalRow(position);
            if (rows.isNull(row, column) || !std::isfinite(rows.real(row, column)))
                continue;
            const QString text = QString::number(rows.real(row, column), 'f', QLocale::FloatingPointShortest);
            const qsizetype point = text.indexOf(u'.');
            decimals = qMax(decimals, point < 0 ? 0 : int(text.size() - point - 1));
            integerDigits = qMax(integerDigits, int(point < 0 ? text.size() : point));
        }
        // The cap leaves room for the integer digits and the point. qMax(0, …) keeps it
        // non-negative when integer parts reach 20 digits.
        return qBound(0, decimals, qMax(0, 20 - integerDigits - 1));
    }

    ExportResult writeDbf()
    {
        QList<DbfColumn> columns;
        // sources maps DBF column i back to its dataset column, since skipped types make the two
        // lists differ in length.
        QList<int> sources;
        for (const int column : exported)
            if (const std::optional<DbfColumn> dbf = dbfColumn(column)) {
                columns << *dbf;
                sources << column;
            }
        DbfWriter table(options.fileName);
        QString error;
        // Here rows is set to 0 instead of the default -1, and the error is DbfCreateFailedText
        // followed by the writer's detail on a new line.
        if (!table.create(columns, &error)) {
            ExportResult result;
            result.rows = 0;
            result.error = DbfCreateFailedText + u'\n' + error;
            return result;
        }
        const int count = dataset.recordCount();
        for (int position = 0; position < count; ++position) {
            const int row = dataset.physicalRow(position);
            table.beginRecord();
            for (int i = 0; i < sources.size(); ++i) {
                const int column = sources[i];
                // A null value gets no set call for that column.
                if (rows.isNull(row, column))
                    continue;
                const FieldInfo &field = fields[column];
                bool ok = true;
                switch (table.columns()[i].type) {
                case 'C':
                    ok = table.setText(i, rows.text(row, column), &error);
                    break;
                case 'M':
                    ok = table.setMemo(i, rows.text(row, column), &error);
                    break;
                case 'N':
                    // Decimals are written as exact scaled text; integers as plain numbers.
                    ok = table.setNumber(i,
                                         field.type == FieldType::Decimal
                                             ? ScaledDecimalText(rows.number(row, column), field.scale)
                                             : QString::number(rows.number(row, column)),
                                         &error);
                    break;
                case 'F':
                    // A non-finite float is left unset.
                    if (std::isfinite(rows.real(row, column)))
                        ok = table.setNumber(
                            i, QString::number(rows.real(row, column), 'f', table.columns()[i].decimals), &error);
                    break;
                case 'D':
                    // A Date field holds a Julian day number; a DateTime holds a raw value that
                    // DateTimeFromRaw converts.
                    table.setDate(i, field.type == FieldType::Date ? QDate::fromJulianDay(rows.number(row, column))
                                                                   : DateTimeFromRaw(rows.number(row, column)).date());
                    break;
                case 'L':
                    table.setLogical(i, rows.number(row, column) != 0);
                    break;
                default:
                    break;
                }
                // No save file exists on the DBF path, so failed() only builds the result with
                // rows -1.
                if (!ok)
                    return failed(error);
            }
            if (!table.endRecord(&error))
                return failed(error);
            if (!step())
                return failed(ExportCancelledText);
        }
        if (!table.commit(&error))
            return failed(QStringLiteral("Kan het bestand %1 niet schrijven: %2").arg(options.fileName, error));
        ExportResult result;
        result.rows = count;
        // DBF results carry no warnings.
        return result;
    }

    ClientDataset &dataset;
    const ExportOptions &options;
    Progress *progress;
    const RowStore &rows;
    const FieldList &fields;
    const QList<int> exported;
    std::unique_ptr<QSaveFile> file;
    QString openError;
    QByteArray buffer;
    QStringList warnings;
};

} // namespace

// Items 0 and 1 do not match the enum's numbers (Csv is 0, Xml is 1). Any index outside 1 to 3
// gives XML.
ExportFormat ExportFormatOfChoice(int itemIndex)
{
    switch (itemIndex) {
    case 1:
        return ExportFormat::Csv;
    case 2:
        return ExportFormat::FixedWidth;
    case 3:
        return ExportFormat::Dbf;
    default:
        return ExportFormat::Xml;
    }
}

// Xml breaks out of the switch, so ".xml" is also the fallback after it.
QString ExportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral(".csv");
    case ExportFormat::FixedWidth:
        return QStringLiteral(".txt");
    case ExportFormat::Dbf:
        return QStringLiteral(".dbf");
    case ExportFormat::Xml:
        break;
    }
    return QStringLiteral(".xml");
}

QString ExportFilterEntry(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral("CSV bestanden|*.csv");
    case ExportFormat::FixedWidth:
        return QStringLiteral("Tekst bestanden|*.txt");
    case ExportFormat::Dbf:
        return QStringLiteral("DBase bestanden|*.dbf");
    case ExportFormat::Xml:
        break;
    }
    return QStringLiteral("XML bestanden|*.xml");
}

std::optional<ExportFormat> ExportFormatByName(const QString &name)
{
    // The name is trimmed and lower-cased, so " CSV " is accepted. "ascii" is a second name for
    // fixed-width.
    const QString lower = name.trimmed().toLower();
    if (lower == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (lower == QLatin1String("xml"))
        return ExportFormat::Xml;
    if (lower == QLatin1String("txt") || lower == QLatin1String("ascii"))
        return ExportFormat::FixedWidth;
    if (lower == QLatin1String("dbf"))
        return ExportFormat::Dbf;
    return std::nullopt;
}

QString ExportValueText(const FieldInfo &field, const RowStore &rows, int row, int column)
{
    if (rows.isNull(row, column))
        return QString();
    // The amount rule applies only to Text, Integer, Decimal and Float fields.
    const bool amount = isAmountFieldName(field.name);
    switch (field.type) {
    case FieldType::Text: {
        const QString text = rows.text(row, column).trimmed().toString();
        // Amount text that Money parses is reformatted; any other text is returned trimmed as it
        // was.
        if (amount && !text.isEmpty())
            if (const std::optional<Money> money = Money::parse(text))
                return money->toDisplayString();
        return text;
    }
    case FieldType::Integer:
        // An integer amount counts whole units, so 12 becomes fromCents(1200).
        return amount ? Money::fromCents(rows.number(row, column) * 100).toDisplayString()
                      : QString::number(rows.number(row, column));
    case FieldType::Decimal: {
        // ScaledDecimalText builds exact text from the stored number and the scale. Amounts are
        // then rounded to two places; other decimals lose their trailing zeros.
        const QString exact = ScaledDecimalText(rows.number(row, column), field.scale);
        return amount ? amountText(exact) : plainDecimalText(exact);
    }
    case FieldType::Float:
        return amount ? RoundTo2(rows.real(row, column)).toDisplayString() : floatText(rows.real(row, column));
    case FieldType::Date:
        return dateText(QDate::fromJulianDay(rows.number(row, column)));
    case FieldType::DateTime:
        return dateText(DateTimeFromRaw(rows.number(row, column)).date());
    case FieldType::Time:
        // The value counts milliseconds since midnight, so 3723000 gives "01:02:03".
        return QTime::fromMSecsSinceStartOfDay(int(rows.number(row, column))).toString(QStringLiteral("hh:mm:ss"));
    case FieldType::Boolean:
        return rows.number(row, column) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Bytes:
        break;
    }
    return QString();
}

QString ExportValueText(const FieldInfo &field, const QVariant &value)
{
    // Builds a one-field, one-row store so that a loose value goes through the same conversion. A
    // value the store will not take falls back to its trimmed QVariant text.
    RowStore store({field});
    const int row = store.appendRow();
    if (!store.setValue(row, 0, value))
        return value.toString().trimmed();
    return ExportValueText(field, store, row, 0);
}

QList<int> ExportedFields(const FieldList &fields, const std::optional<QStringList> &fieldNames)
{
    QList<int> result;
    // The loop runs over the field list, so output follows field order, not the order of the
    // names. A name repeated in the list never yields a column twice.
    for (int i = 0; i < fields.size(); ++i) {
        if (!fields[i].visible)
            continue;
        // A field matches on its name or on its display label.
        if (fieldNames && !fieldNames->contains(fields[i].name, Qt::CaseInsensitive) &&
            !fieldNames->contains(fields[i].displayLabel, Qt::CaseInsensitive))
            continue;
        result << i;
    }
    return result;
}

ExportResult ExportDataset(ClientDataset &dataset, const ExportOptions &options, Progress *progress)
{
    ExportResult result;
    {
        // The guard lives in an inner block, so the dataset is restored before the progress
        // finishes.
        DatasetStateGuard guard(dataset);
        QString error;
        // options.filter replaces the dataset's own filter, even when it is empty, and filtering
        // is then switched on.
        if (!dataset.setFilter(options.filter, &error)) {
            result.error = QStringLiteral("Het filter kan niet worden gebruikt: %1").arg(error);
        } else if (!dataset.setIndexFieldNames(options.indexFieldNames)) {
            result.error = QStringLiteral("De volgorde %1 kan niet worden gebruikt.").arg(options.indexFieldNames);
        } else {
            dataset.setFiltered(true);
            // The dataset is opened only when it is closed; the guard closes it again afterwards.
            if (!dataset.isOpen() && !dataset.open())
                result.error = dataset.lastError();
            else
                result = Writer(dataset, options, progress).run();
        }
    }
    if (progress)
        progress->Finish();
    return result;
}
