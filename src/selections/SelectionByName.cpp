/*
 * Finds a stored member selection by its number or by its description, ignoring case and
 * surrounding spaces, and resolves it for use with no typed answers and the value rules from the
 * settings. A selection that is missing, asks for a value or cannot be resolved gives nothing,
 * with the reason written to error.
 */
#include "SelectionByName.h"

#include "SelectionStore.h"

#include "shared/Connection.h"

#include <QSqlQuery>

std::optional<SelectionResult> MemberSelectionByNameOrNumber(Connection &connection, const QString &nameOrNumber,
                                                             QString *error)
{
    bool isNumber = false;
    // A text that reads as an integer once trimmed is taken as the selection number; anything else
    // is looked up as a description.
    int id = nameOrNumber.trimmed().toInt(&isNumber);
    if (!isNumber) {
        QSqlQuery query = connection.query();
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT SEL_ID FROM V_SELECTIE WHERE UPPER(TRIM(OMSCHR)) = ? AND BESTAND = ?"));
        query.addBindValue(nameOrNumber.trimmed().toUpper());
        query.addBindValue(KindFileName(SelectionKind::Members));
        // When the query fails or finds no description, id becomes -1 before the read, and the "no
        // member selection" message follows if ReadSelection finds nothing.
        if (query.exec() && query.next())
            id = query.value(0).toInt();
        else
            id = -1;
    }
    const std::optional<StoredSelection> stored = ReadSelection(connection, id, SelectionKind::Members);
    if (!stored) {
        *error = QStringLiteral("Er is geen ledenselectie %1.").arg(nameOrNumber);
        return std::nullopt;
    }
    // Any non-blank prompt means the selection needs a value when it runs, which this path cannot
    // supply because it resolves with an empty answer list.
    for (const QString &prompt : stored->prompts)
        if (!prompt.trimmed().isEmpty()) {
            *error = QStringLiteral("De selectie %1 vraagt om een waarde en kan hier niet worden gebruikt.")
                         .arg(stored->description);
            return std::nullopt;
        }
    std::optional<SelectionResult> result =
        ResolveSelection(*stored, {}, SelectionFields(SelectionKind::Members), ValueRules::fromSettings());
    if (!result)
        *error = QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(stored->description);
    return result;
}
