/*
 * Keeps the member-field rows of V_INSTELKOLOM in memory. Each row has a chosen flag and a
 * position for each of the three column choices, stored in arrays indexed by the ColumnChoice
 * value. load reads the rows, adds rows for member fields the view lacks, sets visibility and
 * ranks rows that have no position. toggle, moveUp, moveDown and restoreDefaults change only these
 * in-memory rows. save writes every row through SP_INSTELKOLOM_UPD in one transaction and signals
 * the notifier after it commits. The row numbers the editing methods take are indexes into
 * allRows, as shownRows returns them.
 */
#include "ColumnChoices.h"

#include "shared/Connection.h"
#include "shared/Procedures.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace {

int indexOf(ColumnChoice choice)
{
    // The enumerators 0 to 2 serve directly as indexes into the chosen and position arrays.
    return int(choice);
}

// Field names of the extra fields the club has hidden.
QStringList hiddenExtraFields(Connection &connection)
{
    // A missing EXTINST table or a failed query gives an empty list, so no field is hidden for
    // that reason.
    QStringList hidden;
    if (!TableExists(connection, QStringLiteral("EXTINST")))
        return hidden;
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT VELDNAAM FROM EXTINST WHERE VELDVISIBLE = 0")))
        return hidden;
    while (query.next())
        hidden << query.value(0).toString().trimmed().toUpper();
    return hidden;
}

ColumnChoiceRow rowFromQuery(const QSqlQuery &query)
{
    ColumnChoiceRow row;
    row.veldnaam = query.value(0).toString().trimmed();
    row.veldnummer = query.value(1).toInt();
    // Columns come in pairs after the name and number: choice 0 reads columns 2 and 3, choice 1
    // reads 4 and 5, choice 2 reads 6 and 7, matching the select in load.
    for (int choice = 0; choice < 3; ++choice) {
        row.chosen[choice] = DbToBool(query.value(2 + 2 * choice).toLongLong());
        row.position[choice] = query.value(3 + 2 * choice).toInt();
    }
    return row;
}

} // namespace

QStringList ColumnChoices::DefaultFields(ColumnChoice choice)
{
    // The names are upper case because restoreDefaults compares them with upper-cased field names.
    // For Forms this gives 9 address fields, 4 personal fields and CATEGORIE, 14 in all.
    const QStringList address{
        QStringLiteral("LIDNR"),    QStringLiteral("VOORLETTERS"), QStringLiteral("TUSSENVOEGSEL"),
        QStringLiteral("NAAM"),     QStringLiteral("STRAAT"),      QStringLiteral("NUMMER"),
        QStringLiteral("POSTCODE"), QStringLiteral("PLAATS"),      QStringLiteral("LAND")};
    const QStringList personal{QStringLiteral("TELEFOON"), QStringLiteral("EXTRANAAM"), QStringLiteral("GESLACHT"),
                               QStringLiteral("GEBOREN")};
    switch (choice) {
    case ColumnChoice::ListWindow:
        return address + QStringList{QStringLiteral("GEBOREN")};
    case ColumnChoice::Forms:
        return address + personal + QStringList{QStringLiteral("CATEGORIE")};
    case ColumnChoice::Export:
        return address + personal +
               QStringList{QStringLiteral("LID_SINDS"), QStringLiteral("OPZEGDATUM"), QStringLiteral("TITEL")};
    }
    return {};
}

bool ColumnChoices::load(Connection &connection, const FieldList &memberFields)
{
    // The rows are cleared first, so a failed query leaves the object with no rows.
    allRows.clear();
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("select VELDNAAM, VELDNUMMER, OPLIJST, SORTLIJST, OPFORMULIER, SORTFORMULIER, "
                                   "VOOREXPORT, SORTEXPORT from V_INSTELKOLOM order by VELDNUMMER")))
        return false;
    QHash<QString, int> rowByName;
    int lastNumber = 0;
    while (query.next()) {
        const ColumnChoiceRow row = rowFromQuery(query);
        // Names are keyed in upper case; if the view held the same name twice, the later row's
        // index would replace the earlier one.
        rowByName.insert(row.veldnaam.toUpper(), int(allRows.size()));
        lastNumber = std::max(lastNumber, row.veldnummer);
        allRows << row;
    }
    // The query is released before hiddenExtraFields opens another query on the same connection.
    query.finish();
    for (const FieldInfo &field : memberFields) {
        if (rowByName.contains(field.name.toUpper()))
            continue;
        ColumnChoiceRow row;
        row.veldnaam = field.name;
        // New rows are numbered after the highest number read, so with a highest of 42 two missing
        // fields get 43 and 44. They start unchosen with position 0 in every choice.
        row.veldnummer = ++lastNumber;
        rowByName.insert(field.name.toUpper(), int(allRows.size()));
        allRows << row;
    }
    const QStringList hidden = hiddenExtraFields(connection);
    for (ColumnChoiceRow &row : allRows) {
        const int field = FindField(memberFields, row.veldnaam);
        row.leesbareVeldnaam = field >= 0 ? memberFields[field].displayLabel : QString();
        // A row is hidden when it is an extra field marked invisible or a member field that is not
        // visible; rows without a member field stay visible unless EXTINST hides them.
        row.zichtbaar = !hidden.contains(row.veldnaam.toUpper()) && (field < 0 || memberFields[field].visible);
    }
    rankUnpositioned();
    return true;
}

QList<int> ColumnChoices::byFieldNumber() const
{
    QList<int> order;
    for (int i = 0; i < allRows.size(); ++i)
        order << i;
    // The stable sort keeps the load order for rows with equal field numbers.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return allRows[a].veldnummer < allRows[b].veldnummer; });
    return order;
}

void ColumnChoices::rankUnpositioned()
{
    const QList<int> order = byFieldNumber();
    // Ranks count every row, hidden ones included, so a row third by field number with position 0
    // gets 3. That rank can equal a stored position; shownRows then breaks the tie by field
    // number.
    for (int choice = 0; choice < 3; ++choice)
        for (int rank = 0; rank < order.size(); ++rank)
            if (allRows[order[rank]].position[choice] <= 0)
                allRows[order[rank]].position[choice] = rank + 1;
}

QList<int> ColumnChoices::shownRows(ColumnChoice choice) const
{
    const int c = indexOf(choice);
    QList<int> shown;
    // Hidden rows are left out but keep their positions for when they become visible again.
    for (int i = 0; i < allRows.size(); ++i)
        if (allRows[i].zichtbaar)
            shown << i;
    std::stable_sort(shown.begin(), shown.end(), [this, c](int a, int b) {
        const ColumnChoiceRow &x = allRows[a];
        const ColumnChoiceRow &y = allRows[b];
        return x.position[c] != y.position[c] ? x.position[c] < y.position[c] : x.veldnummer < y.veldnummer;
    });
    return shown;
}

void ColumnChoices::toggle(int row, ColumnChoice choice)
{
    if (row < 0 || row >= allRows.size())
        return;
    bool &chosen = allRows[row].chosen[indexOf(choice)];
    chosen = !chosen;
}

bool ColumnChoices::swapWithNeighbour(int row, ColumnChoice choice, int step)
{
    const int c = indexOf(choice);
    // Only a chosen row can move, but the row it swaps with may be unchosen.
    if (row < 0 || row >= allRows.size() || !allRows[row].chosen[c])
        return false;
    const QList<int> shown = shownRows(choice);
    const int at = int(shown.indexOf(row));
    const int neighbourAt = at + step;
    // at is negative when the row is hidden, so a hidden row cannot move.
    if (at < 0 || neighbourAt < 0 || neighbourAt >= shown.size())
        return false;
    ColumnChoiceRow &current = allRows[row];
    ColumnChoiceRow &neighbour = allRows[shown[neighbourAt]];
    // Swapping equal positions would change nothing: number the shown rows
    // in their order first.
    if (current.position[c] == neighbour.position[c])
        for (int rank = 0; rank < shown.size(); ++rank)
            allRows[shown[rank]].position[c] = rank + 1;
    std::swap(current.position[c], neighbour.position[c]);
    return true;
}

bool ColumnChoices::moveUp(int row, ColumnChoice choice)
{
    return swapWithNeighbour(row, choice, -1);
}

bool ColumnChoices::moveDown(int row, ColumnChoice choice)
{
    return swapWithNeighbour(row, choice, 1);
}

void ColumnChoices::restoreDefaults(ColumnChoice choice)
{
    const int c = indexOf(choice);
    const QStringList defaults = DefaultFields(choice);
    const QList<int> order = byFieldNumber();
    // Every row, hidden or not, is renumbered from 1 by field number, and only names in the
    // default list stay chosen.
    for (int rank = 0; rank < order.size(); ++rank) {
        ColumnChoiceRow &row = allRows[order[rank]];
        row.position[c] = rank + 1;
        row.chosen[c] = defaults.contains(row.veldnaam.toUpper());
    }
}

bool ColumnChoices::save(Connection &connection)
{
    Transaction transaction(connection);
    for (const ColumnChoiceRow &row : allRows) {
        // Each call passes the name followed by the chosen flag and position of choices 0, 1 and
        // 2, in that order.
        QVariantList values{row.veldnaam};
        for (int choice = 0; choice < 3; ++choice)
            values << BoolToDb(row.chosen[choice]) << row.position[choice];
        if (!ExecuteProcValues(QStringLiteral("SP_INSTELKOLOM_UPD"), values, &transaction))
            return false;
    }
    if (!transaction.commit())
        return false;
    // Listeners are told only after the commit has succeeded.
    emit ColumnChoicesNotifier::instance().saved();
    return true;
}

