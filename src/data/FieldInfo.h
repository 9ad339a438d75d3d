#pragma once

#include <QList>
#include <QString>

// How a dataset holds the values of one field.
//  Text      QString (CHAR values without their trailing blanks)
//  Integer   whole numbers of every width
//  Decimal   NUMERIC/DECIMAL, held exactly as a whole number of units of
//            10^-scale (an amount, scale 2, is a number of cents)
//  Float     double precision
//  Date, Time, DateTime
//  Boolean   the database's own boolean type; the -1/0 small integers that
//            most tables use are Integer fields flagged as boolean
//  Bytes     binary blobs
enum class FieldType { Text, Integer, Decimal, Float, Date, Time, DateTime, Boolean, Bytes };

// The class a field belongs to when a condition compares it.
enum class FieldClass { Text, Number, Date };

struct FieldInfo
{
    QString name; // upper case, as the database names it
    FieldType type = FieldType::Text;
    int size = 0;  // characters for text, digits of precision for numbers
    int scale = 0; // decimals of a Decimal field

    QString displayLabel;
    int displayWidth = 0; // in characters
    QString editMask;
    QString displayFormat; // of a number: "#,##0.00" (see FormatDisplayPattern)
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    bool amount = false;     // a Decimal of scale 2 shown as "1.234,50"
    bool boolean = false;    // shown as a check mark; non-zero reads true
    bool calculated = false; // computed by the dataset's owner, never in the database

    FieldClass fieldClass() const;
    bool isNumeric() const { return fieldClass() == FieldClass::Number; }
};

using FieldList = QList<FieldInfo>;

// How a data module presents a field of its dataset: shown with a label and a
// width in characters, or hidden.
FieldInfo ShownField(const QString &name, const QString &label, int width);
FieldInfo HiddenField(const QString &name);

// The width in characters a field gets when nobody chose one.
int DefaultDisplayWidth(const FieldInfo &field);

// Index of the field named name (without regard to case), or -1.
int FindField(const FieldList &fields, const QString &name);
