#pragma once

#include "data/FieldInfo.h"
#include "data/MemberFieldSource.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

class Connection;

// The three independent choices of member fields: the columns of the member
// list window, the fields printed on registration and authorisation forms,
// and the fields of the exchange export.
enum class ColumnChoice { ListWindow = 0, Forms = 1, Export = 2 };

// One member field with its three choices (chosen, position).
struct ColumnChoiceRow
{
    QString veldnaam;
    int veldnummer = 0;
    QString leesbareVeldnaam; // the field's display label; empty when the member view lacks it
    bool zichtbaar = true;
    std::array<bool, 3> chosen{};
    std::array<int, 3> position{};
};

// The column choices (view V_INSTELKOLOM) held in memory while a choice is
// edited; nothing is written until save().
class ColumnChoices
{
public:
    // The fields chosen by "Standaard", in the order the choice lists them.
    static QStringList DefaultFields(ColumnChoice choice);

    // Reads every row, adds a row for each member field that has none yet
    // (numbered after the last), takes the readable names from the member
    // fields and the visibility from the extra-field definitions, and gives
    // rows without a position their rank in field-number order.
    bool load(Connection &connection, const FieldList &memberFields);

    const QList<ColumnChoiceRow> &rows() const { return allRows; }
    // The visible rows of a choice in their order: by position, then field
    // number. Indexes into rows().
    QList<int> shownRows(ColumnChoice choice) const;

    void toggle(int row, ColumnChoice choice);
    // Swaps the position of a chosen field with the shown row before or after
    // it. False when the field is not chosen or has no neighbour there.
    bool moveUp(int row, ColumnChoice choice);
    bool moveDown(int row, ColumnChoice choice);
    // Positions by field number; exactly the default fields chosen.
    void restoreDefaults(ColumnChoice choice);

    // Writes every row through SP_INSTELKOLOM_UPD in one unit of work; a
    // failure is shown and nothing is written.
    bool save(Connection &connection);

private:
    bool swapWithNeighbour(int row, ColumnChoice choice, int step);
    void rankUnpositioned();
    QList<int> byFieldNumber() const;

    QList<ColumnChoiceRow> allRows;
};

