/*
 * Stores rows column by column. Each field keeps a null flag per row plus one typed vector chosen
 * by its type: texts for Text, reals for Float, bytes for Bytes, and 64-bit numbers for every
 * other type. The numbers hold decimals as whole units of 10^-scale, dates as Julian days, times
 * as milliseconds of the day, date-times as a raw millisecond count and booleans as 0 or 1.
 * setValue converts edited values into these forms and value converts them back, while
 * setFetchedValue does the same for driver values. CompareCells and SearchKeyOf work on the stored
 * forms directly.
 */
#include "RowStore.h"

#include "shared/DateRules.h"
#include "shared/Money.h"
#include "shared/NumberRules.h"

#include <QDateTime>
#include <array>
#include <cmath>

namespace {

constexpr qint64 msecsPerDay = 86400000;

// These three predicates pick the vector a field uses; a type for which all three are false lives
// in numbers, and every method touching a column must choose the same way.
bool usesTexts(FieldType type)
{
    return type == FieldType::Text;
}

bool usesReals(FieldType type)
{
    return type == FieldType::Float;
}

bool usesBytes(FieldType type)
{
    return type == FieldType::Bytes;
}

// Exponents up to 18 succeed; 19 and above would pass qint64's range and give nullopt.
std::optional<qint64> powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i) {
        if (result > std::numeric_limits<qint64>::max() / 10)
            return std::nullopt;
        result *= 10;
    }
    return result;
}

// Digits after the kept ones decide the rounding: above half rounds away
// from zero, exactly half rounds to the even neighbour.
bool roundsUp(QStringView dropped, qint64 kept)
{
    if (dropped.isEmpty() || dropped[0] < u'5')
        return false;
    if (dropped[0] > u'5')
        return true;
    for (QChar c : dropped.mid(1))
        if (c != u'0')
            return true;
    // A tie rounds to even: 2.345 at scale 2 keeps 234, which is even, and stays 2.34, while 2.355
    // keeps 235 and becomes 2.36.
    return kept % 2 != 0;
}

std::optional<qint64> parsePlainDecimal(QStringView text, int scale)
{
    bool negative = false;
    // One leading sign is allowed, and no other characters besides one point: "1.234,5" at scale 2
    // fails at the comma among the dropped digits.
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    // A bare sign or a lone "." has no digits and is refused; ".5" and "5." are accepted.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    qint64 units = 0;
    auto addDigit = [&units](QChar c) {
        if (c < u'0' || c > u'9')
            return false;
        // The bound is kept low enough that units * 10 + 9 cannot overflow, so a number with too
        // many digits fails instead of wrapping.
        if (units > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        units = units * 10 + (c.unicode() - u'0');
        return true;
    };
    for (QChar c : whole)
        if (!addDigit(c))
            return std::nullopt;
    // The fraction is padded or cut to exactly scale digits: "3.1" at scale 2 adds 3, then 1, then
    // a 0, giving 310 units.
    for (qsizetype i = 0; i < scale; ++i)
        if (!addDigit(i < fraction.size() ? fraction[i] : QChar(u'0')))
            return std::nullopt;
    const QStringView dropped = fraction.size() > scale ? fraction.mid(scale) : QStringView();
    // The dropped digits only decide the rounding, but they must still be digits.
    for (QChar c : dropped)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    if (roundsUp(dropped, units))
        ++units;
    // The sign is applied after rounding the magnitude, so ties round the same way on both sides
    // of zero: -2.355 gives -236.
    return negative ? -units : units;
}

// "1.0000000000000001e-05": the driver's rendering of a small double.
std::optional<qint64> parseExponentDecimal(QStringView text, int scale)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Printing with three decimals more than the scale lets the plain parser do the rounding: the
    // example above at scale 5 prints 0.00001000 and gives 1 unit.
    return parsePlainDecimal(QString::number(value, 'f', scale + 3), scale);
}

std::optional<qint64> rescaled(qint64 units, int fromScale, int toScale)
{
    if (fromScale == toScale)
        return units;
    if (fromScale < toScale) {
        const std::optional<qint64> factor = powerOfTen(toScale - fromScale);
        // Scaling up multiplies with an overflow check. Scaling down goes through text, so the
        // dropped digits round half to even: 12345 moved from scale 2 to scale 1 reads 123.45 and
        // gives 1234.
        if (!factor || std::abs(units) > std::numeric_limits<qint64>::max() / *factor)
            return std::nullopt;
        return units * *factor;
    }
    return ParseScaledDecimal(ScaledDecimalText(units, fromScale), toScale);
}

std::optional<qint64> wholeNumberOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Only whole doubles below 9e15 in magnitude are taken, a range in which a double holds
        // every integer exactly.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return qint64(number);
        return std::nullopt;
    }
    case QMetaType::QString: {
        QString text = value.toString();
        // Text must pass CheckInteger first, and toLongLong's ok flag then refuses values outside
        // qint64.
        if (!CheckInteger(text, false))
            return std::nullopt;
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> decimalOf(const QVariant &value, int scale)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return rescaled(value.value<Money>().cents(), 2, scale);
    if (value.metaType().id() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        // Plain text with a point is tried first; only when that fails is the text passed through
        // NormaliseNumberText and parsed again.
        if (const std::optional<qint64> plain = ParseScaledDecimal(text, scale))
            return plain;
        if (!NormaliseNumberText(text, false, false))
            return std::nullopt;
        return ParseScaledDecimal(text, scale);
    }
    if (value.metaType().id() == QMetaType::Double)
        return std::nullopt; // amounts never pass through binary floating point
    // Any other accepted whole number becomes units by scaling up from scale 0: 7 at scale 2 is
    // 700.
    if (const std::optional<qint64> whole = wholeNumberOf(value))
        return rescaled(*whole, 0, scale);
    return std::nullopt;
}

QDate dateOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString:
        return DateFromText(value.toString());
    default:
        return QDate();
    }
}

} // namespace

// One empty Column per field; the vectors grow through appendRow.
RowStore::RowStore(const FieldList &fields)
    : fieldList(fields)
    , columns(fields.size())
{}

void RowStore::reserve(int rowCount)
{
    // Reserves room in the null flags and in the one vector the field's type uses.
    for (qsizetype field = 0; field < fieldList.size(); ++field) {
        Column &column = columns[field];
        const FieldType type = fieldList[field].type;
        column.nulls.reserve(rowCount);
        if (usesTexts(type))
            column.texts.reserve(rowCount);
        else if (usesReals(type))
            column.reals.reserve(rowCount);
        else if (usesBytes(type))
            column.bytes.reserve(rowCount);
        else
            column.numbers.reserve(rowCount);
    }
}

int RowStore::appendRow()
{
    for (qsizetype field = 0; field < fieldList.size(); ++field) {
        Column &column = columns[field];
        const FieldType type = fieldList[field].type;
        // A new row starts null in every field, with a placeholder in the typed vector, so every
        // vector of a field stays as long as the row count.
        column.nulls.push_back(true);
        if (usesTexts(type))
            column.texts.emplace_back();
        else if (usesReals(type))
            column.reals.push_back(0.0);
        else if (usesBytes(type))
            column.bytes.emplace_back();
        else
            column.numbers.push_back(0);
    }
    // Returns the index of the new row, which is the old row count.
    return rows++;
}

void RowStore::removeRow(int row)
{
    for (qsizetype field = 0; field < fieldList.size(); ++field) {
        Column &column = columns[field];
        const FieldType type = fieldList[field].type;
        // The entry goes out of every vector, so later rows shift up by one and the vectors stay
        // aligned.
        column.nulls.erase(column.nulls.begin() + row);
        if (usesTexts(type))
            column.texts.erase(column.texts.begin() + row);
        else if (usesReals(type))
            column.reals.erase(column.reals.begin() + row);
        else if (usesBytes(type))
            column.bytes.erase(column.bytes.begin() + row);
        else
            column.numbers.erase(column.numbers.begin() + row);
    }
    --rows;
}

void RowStore::clearRows()
{
    // Assigning empty Columns drops the stored values as well as the row count.
    for (Column &column : columns)
        column = Column();
    rows = 0;
}

void RowStore::setFieldInfo(int field, const FieldInfo &info)
{
    // Type, size and scale decide which vector holds the values and how numbers are scaled, so
    // they are kept; only the other parts of info are taken over.
    const FieldType type = fieldList[field].type;
    const int size = fieldList[field].size;
    const int scale = fieldList[field].scale;
    fieldList[field] = info;
    fieldList[field].type = type;
    fieldList[field].size = size;
    fieldList[field].scale = scale;
}

void RowStore::setNull(int row, int field)
{
    Column &column = columns[field];
    column.nulls[row] = true;
    const FieldType type = fieldList[field].type;
    // Texts and bytes are cleared so a null cell holds no data; numbers and reals keep their old
    // value, which value never reads because it checks the null flag first.
    if (usesTexts(type))
        column.texts[row].clear();
    else if (usesBytes(type))
        column.bytes[row].clear();
}

// Each setter marks the cell present and writes into one vector, so the caller must pick the
// setter that matches the field's type.
void RowStore::setText(int row, int field, const QString &value)
{
    columns[field].nulls[row] = false;
    columns[field].texts[row] = value;
}

void RowStore::setNumber(int row, int field, qint64 value)
{
    columns[field].nulls[row] = false;
    columns[field].numbers[row] = value;
}

void RowStore::setReal(int row, int field, double value)
{
    columns[field].nulls[row] = false;
    columns[field].reals[row] = value;
}

void RowStore::setBytes(int row, int field, const QByteArray &value)
{
    columns[field].nulls[row] = false;
    columns[field].bytes[row] = value;
}

QVariant RowStore::value(int row, int field) const
{
    if (isNull(row, field))
        return QVariant();
    const FieldInfo &info = fieldList[field];
    switch (info.type) {
    case FieldType::Text:
        return columns[field].texts[row];
    case FieldType::Integer:
        return number(row, field);
    case FieldType::Decimal:
        // Scale-2 decimals come back as Money built from the stored cents; other scales come back
        // as text, such as "12.345" for 12345 units at scale 3.
        if (info.scale == 2)
            return QVariant::fromValue(Money::fromCents(number(row, field)));
        return ScaledDecimalText(number(row, field), info.scale);
    case FieldType::Float:
        return real(row, field);
    case FieldType::Date:
        return QDate::fromJulianDay(number(row, field));
    case FieldType::Time:
        return QTime::fromMSecsSinceStartOfDay(int(number(row, field)));
    case FieldType::DateTime:
        return DateTimeFromRaw(number(row, field));
    case FieldType::Boolean:
        return number(row, field) != 0;
    case FieldType::Bytes:
        return bytes(row, field);
    }
    return QVariant();
}

bool RowStore::setValue(int row, int field, const QVariant &value)
{
    // An invalid or null value always succeeds and makes the cell null; any other value returns
    // false when it cannot be converted, leaving the cell as it was.
    if (!value.isValid() || value.isNull()) {
        setNull(row, field);
        return true;
    }
    const FieldInfo &info = fieldList[field];
    switch (info.type) {
    case FieldType::Text:
        setText(row, field, value.toString());
        return true;
    case FieldType::Integer:
    case FieldType::Boolean: {
        const std::optional<qint64> number = wholeNumberOf(value);
        if (!number)
            return false;
        // A Boolean field stores 1 for any non-zero number, so -1 reads back as true.
        setNumber(row, field, info.type == FieldType::Boolean ? qint64(*number != 0) : *number);
        return true;
    }
    case FieldType::Decimal: {
        const std::optional<qint64> units = decimalOf(value, info.scale);
        if (!units)
            return false;
        setNumber(row, field, *units);
        return true;
    }
    case FieldType::Float: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return false;
        setReal(row, field, number);
        return true;
    }
    case FieldType::Date: {
        const QDate date = dateOf(value);
        if (!date.isValid())
            return false;
        setNumber(row, field, date.toJulianDay());
        return true;
    }
    case FieldType::Time: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return false;
        setNumber(row, field, time.msecsSinceStartOfDay());
        return true;
    }
    case FieldType::DateTime: {
        // A plain date becomes a date-time at the start of that day.
        const QDateTime moment =
            value.metaType().id() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!moment.isValid())
            return false;
        setNumber(row, field, DateTimeToRaw(moment));
        return true;
    }
    case FieldType::Bytes:
        setBytes(row, field, value.toByteArray());
        return true;
    }
    return false;
}

void RowStore::setFetchedValue(int row, int field, const QVariant &value)
{
    if (value.isNull()) {
        setNull(row, field);
        return;
    }
    const FieldInfo &info = fieldList[field];
    switch (info.type) {
    case FieldType::Text: {
        QString text = value.toString();
        // CHAR values arrive padded; their trailing blanks carry no meaning.
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == u' ')
            --end;
        if (end != text.size())
            text.truncate(end);
        setText(row, field, text);
        return;
    }
    case FieldType::Decimal: {
        // Decimals arrive as text and are parsed at the field's scale; text that does not parse
        // makes the cell null instead of failing.
        const std::optional<qint64> units = ParseScaledDecimal(value.toString(), info.scale);
        if (units)
            setNumber(row, field, *units);
        else
            setNull(row, field);
        return;
    }
    case FieldType::Integer:
        setNumber(row, field, value.toLongLong());
        return;
    default:
        // Other types go through setValue's conversions; a value it refuses leaves the cell as it
        // was.
        setValue(row, field, value);
    }
}

void RowStore::copyCell(int row, int field, const RowStore &source, int sourceRow)
{
    // Copies the stored form without any conversion, so both stores must have the same field, of
    // the same type, at this index.
    if (source.isNull(sourceRow, field)) {
        setNull(row, field);
        return;
    }
    const FieldType type = fieldList[field].type;
    if (usesTexts(type))
        setText(row, field, source.columns[field].texts[sourceRow]);
    else if (usesReals(type))
        setReal(row, field, source.real(sourceRow, field));
    else if (usesBytes(type))
        setBytes(row, field, source.bytes(sourceRow, field));
    else
        setNumber(row, field, source.number(sourceRow, field));
}

std::optional<qint64> ParseScaledDecimal(QStringView text, int scale)
{
    text = text.trimmed();
    // Text with an exponent is read through a double; everything else is parsed digit by digit.
    if (text.contains(u'e') || text.contains(u'E'))
        return parseExponentDecimal(text, scale);
    return parsePlainDecimal(text, scale);
}

QString ScaledDecimalText(qint64 units, int scale)
{
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 does not
    // overflow. Padding to scale + 1 digits keeps a leading zero: 5 units at scale 2 is "0.05",
    // and -5 is "-0.05".
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    QString digits = QString::number(magnitude).rightJustified(scale + 1, u'0');
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    return units < 0 ? u'-' + digits : digits;
}

qint64 DateTimeToRaw(const QDateTime &value)
{
    // The day number times 86,400,000, plus the milliseconds into the day.
    return value.date().toJulianDay() * msecsPerDay + value.time().msecsSinceStartOfDay();
}

QDateTime DateTimeFromRaw(qint64 raw)
{
    // Negative counts need floor division: raw -1 gives day -1 and time 86,399,999 ms, the last
    // millisecond of the day before day 0.
    const qint64 day = raw >= 0 ? raw / msecsPerDay : (raw - msecsPerDay + 1) / msecsPerDay;
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(raw - day * msecsPerDay)));
}

int CompareCells(const RowStore &a, int rowA, const RowStore &b, int rowB, int field, bool caseInsensitive)
{
    const bool nullA = a.isNull(rowA, field);
    const bool nullB = b.isNull(rowB, field);
    // A null sorts before any value and equals another null: a null against a value gives -1.
    if (nullA || nullB)
        return int(nullB) - int(nullA);
    // Texts compare as strings, and floats and bytes by their own order; every other type compares
    // its stored number, which follows date, time and decimal order because units share the
    // field's scale.
    switch (a.fields()[field].type) {
    case FieldType::Text:
        return a.text(rowA, field)
            .compare(b.text(rowB, field), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case FieldType::Float: {
        const double x = a.real(rowA, field);
        const double y = b.real(rowB, field);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Bytes: {
        const QByteArray &x = a.bytes(rowA, field);
        const QByteArray &y = b.bytes(rowB, field);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
        const qint64 x = a.number(rowA, field);
        const qint64 y = b.number(rowB, field);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

bool HasSearchKey(FieldType type)
{
    // Float and Bytes are left out because SearchKeyOf keys non-text fields on their stored
    // number, which those types do not have.
    return type != FieldType::Float && type != FieldType::Bytes;
}

namespace {

// The first units of the text as the comparison sees them: folded per code
// point when case does not count, as Qt's case-insensitive comparison does.
std::array<quint64, 7> leadingUnits(QStringView text, bool caseInsensitive)
{
    std::array<quint64, 7> units{};
    size_t used = 0;
    for (qsizetype at = 0; at < text.size() && used < units.size(); ++at) {
        const QChar c = text[at];
        if (!caseInsensitive) {
            // Without case folding, each UTF-16 unit is taken as it is.
            units[used++] = c.unicode();
        } else if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[at + 1]));
            units[used++] = QChar::highSurrogate(folded);
            if (used < units.size())
                units[used++] = QChar::lowSurrogate(folded);
            ++at;
        } else if (c.unicode() < 0x80) {
            const char16_t ascii = c.unicode();
            units[used++] = ascii >= u'A' && ascii <= u'Z' ? ascii + (u'a' - u'A') : ascii;
        } else {
            units[used++] = QChar::toCaseFolded(char32_t(c.unicode()));
        }
    }
    return units;
}

} // namespace

SearchKey SearchKeyOf(const RowStore &rows, int row, int field, bool caseInsensitive, bool descending)
{
    // Bit 63 is set only for non-null cells, which sets a present value apart from a null.
    constexpr quint64 present = quint64(1) << 63;
    SearchKey key;
    if (!rows.isNull(row, field)) {
        if (rows.fields()[field].type == FieldType::Text) {
            const std::array<quint64, 7> u = leadingUnits(rows.text(row, field), caseInsensitive);
            // Text packs seven 16-bit units, three below the marker bit in high and four in low,
            // so keys follow the order of those leading units. Shorter texts are padded with zero
            // units, and texts sharing the first seven units get equal keys.
            key.high = present | u[0] << 32 | u[1] << 16 | u[2];
            key.low = u[3] << 48 | u[4] << 32 | u[5] << 16 | u[6];
        } else {
            key.high = present;
            // Flipping the sign bit makes unsigned order match signed order: -1 becomes 2^63 - 1
            // and 0 becomes 2^63.
            key.low = quint64(rows.number(row, field)) ^ present;
        }
    }
    if (descending) {
        // Inverting every bit reverses the order for descending sorts.
        key.high = ~key.high;
        key.low = ~key.low;
    }
    return key;
}
