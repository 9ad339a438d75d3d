#pragma once

#include "FieldInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <optional>
#include <vector>

// The rows of a dataset, held per field in typed vectors so that a row costs
// no allocation beyond its texts and sorting touches only the key columns.
// Rows are numbered 0..rowCount()-1 in the order they were added.
//
// Raw access: Text in text(); Integer, Decimal (units of 10^-scale), Date
// (Julian day), Time (milliseconds of the day), DateTime (milliseconds from
// the Julian epoch, local time as stored) and Boolean (1/0) in number();
// Float in real(); Bytes in bytes().
class RowStore
{
public:
    explicit RowStore(const FieldList &fields = {});

    const FieldList &fields() const { return fieldList; }
    int fieldCount() const { return int(fieldList.size()); }
    int rowCount() const { return rows; }

    void reserve(int rowCount);
    // Appends a row of NULLs and returns its number.
    int appendRow();
    void removeRow(int row);
    void clearRows();
    // Replaces the presentation attributes; the type of a field stays.
    void setFieldInfo(int field, const FieldInfo &info);

    bool isNull(int row, int field) const { return columns[field].nulls[row]; }
    QStringView text(int row, int field) const { return columns[field].texts[row]; }
    qint64 number(int row, int field) const { return columns[field].numbers[row]; }
    double real(int row, int field) const { return columns[field].reals[row]; }
    const QByteArray &bytes(int row, int field) const { return columns[field].bytes[row]; }

    void setNull(int row, int field);
    void setText(int row, int field, const QString &value);
    void setNumber(int row, int field, qint64 value);
    void setReal(int row, int field, double value);
    void setBytes(int row, int field, const QByteArray &value);

    // The value as callers see it: QString, qlonglong, Money for an amount,
    // exact decimal text ("1.2345") for other decimals, double, QDate, QTime,
    // QDateTime, bool, QByteArray; an invalid QVariant for NULL.
    QVariant value(int row, int field) const;
    // Converts and stores a caller's value: an invalid or null QVariant is
    // NULL; decimals take Money, whole numbers or number text (either
    // decimal mark) but never a double; dates take QDate or date text.
    // Returns false, leaving the cell unchanged, when the value does not fit.
    bool setValue(int row, int field, const QVariant &value);
    // Stores a value exactly as the database driver delivered it.
    void setFetchedValue(int row, int field, const QVariant &value);
    // Copies one cell from another store with the same field types.
    void copyCell(int row, int field, const RowStore &source, int sourceRow);

private:
    struct Column
    {
        std::vector<bool> nulls;
        std::vector<QString> texts;
        std::vector<qint64> numbers;
        std::vector<double> reals;
        std::vector<QByteArray> bytes;
    };

    FieldList fieldList;
    std::vector<Column> columns;
    int rows = 0;
};

// The number as a whole count of units of 10^-scale, rounded half to even:
// "1234.5" with scale 2 gives 123450. Reads the plain text the database
// delivers, also when it carries binary noise ("1.1300000000000001") or an
// exponent. Nothing when it is no number or does not fit.
std::optional<qint64> ParseScaledDecimal(QStringView text, int scale);
// "1234.50", "-0.0005": exact decimal text of a scaled number.
QString ScaledDecimalText(qint64 units, int scale);

// Raw encodings of date-time values (see RowStore).
qint64 DateTimeToRaw(const QDateTime &value);
QDateTime DateTimeFromRaw(qint64 raw);

// The one order of index keys, for sorting and for searching: NULL before
// every value, text by code point (or without regard to case), numbers and
// dates by value. Negative, zero or positive as strcmp.
int CompareCells(const RowStore &a, int rowA, const RowStore &b, int rowB, int field, bool caseInsensitive);

// A summary of a row's first index key in 128 bits that sorts as the key
// does: when two summaries differ, the keys differ the same way; when they
// are equal the full comparison decides. Lets a search run over one compact
// array instead of touching every row it passes. Text is summarised by its
// first seven (case-folded) code units; Float and Bytes have no summary.
struct SearchKey
{
    quint64 high = 0;
    quint64 low = 0;
    auto operator<=>(const SearchKey &) const = default;
};

bool HasSearchKey(FieldType type);
SearchKey SearchKeyOf(const RowStore &rows, int row, int field, bool caseInsensitive, bool descending);
