#pragma once

#include <QHash>
#include <QString>

class PrintData;

// The value of a list column or label field, from its stored expression:
//  "Tabel.VELD"        the field as text ("Ja" or nothing for a flag)
//  an amount column    the field after "Tabel." as "1.234,50", empty for 0
//  "\"tekst\""          the text between the quotes
//  "" or "Space(n)"     blanks
//  "GetTeller()"       the number of the member being printed
//  FormatVeld("A".."H") a name, address or Kix format
struct FieldExpression
{
    enum class Kind { Field, Amount, Fixed, Blank, Counter, Format };
    Kind kind = Kind::Blank;
    QString fieldName;
    QString fixedText;
    QChar format;

    static FieldExpression parse(const QString &expression, bool amount);
};

// Evaluates expressions over the rows of one data set; field positions are
// looked up once.
class FieldEvaluator
{
public:
    explicit FieldEvaluator(const PrintData &data);
    // The value of row for the expression; counter is the number of the
    // member printed; narrowLabel cuts the Kix house number to 6.
    QString evaluate(const FieldExpression &expression, int row, int counter, bool narrowLabel = false) const;

private:
    QString text(int row, int field) const;
    QString format(QChar letter, int row, bool narrowLabel) const;

    int fieldOf(const QString &name) const;

    const PrintData &data;
    mutable QHash<QString, int> fieldPositions;
    int naam, voorletters, tussenvoegsel, titel, extranaam, straat, nummer, postcode, plaats;
};

// An amount as the printed lists show it: "1.234,50"; empty for 0 or no value.
QString PrintedAmount(const QVariant &value);
