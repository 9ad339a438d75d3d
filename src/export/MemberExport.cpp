/*
 * Exports members by reading a list definition's field names, opening a fresh member dataset,
 * applying an optional selection, and handing the selection's filter on to ExportDataset.
 */
#include "MemberExport.h"

#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "reports/DmReport.h"
#include "selections/ApplySelection.h"
#include "selections/SelectionStore.h"
#include "shared/Connection.h"
#include "shared/Progress.h"

#include <QSqlError>
#include <QSqlQuery>

std::optional<QStringList> ListDefinitionFields(Connection &connection, const QString &name, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Takes the field names in VOLGNR order for the normalised report name.
    query.prepare(QStringLiteral("SELECT VELDNAAM FROM V_LIJSTEN WHERE REPORT = ? ORDER BY VOLGNR"));
    query.addBindValue(NormaliseReportName(name));
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    QStringList fields;
    bool found = false;
    while (query.next()) {
        found = true;
        const QString field = query.value(0).toString().trimmed();
        if (!field.isEmpty())
            fields << field;
    }
    // No rows at all is an error. If every row has a blank name, the list comes back empty, and
    // ExportedFields then matches no field.
    if (!found) {
        *error = QStringLiteral("Er is geen lijstdefinitie met de naam %1.").arg(NormaliseReportName(name));
        return std::nullopt;
    }
    return fields;
}

ExportResult ExportMembers(TdmLeden &data, const MemberExportOptions &options, Progress *progress)
{
    ExportResult failed;
    Connection *connection = Connection::defaultConnection();
    if (!connection) {
        failed.error = QStringLiteral("Er is geen verbinding met de database.");
        return failed;
    }
    ExportOptions exportOptions;
    exportOptions.fileName = options.fileName;
    exportOptions.format = options.format;
    exportOptions.indexFieldNames = options.indexFieldNames;
    // A blank definition leaves fieldNames unset, which exports every visible field.
    if (!options.definition.trimmed().isEmpty()) {
        exportOptions.fieldNames = ListDefinitionFields(*connection, options.definition, &failed.error);
        if (!exportOptions.fieldNames)
            return failed;
    }
    ClientDataset members(QStringLiteral("ExportLeden"));
    if (!data.OpenMemberDataset(members, data.BuildMemberQuery(true))) {
        failed.error = members.lastError();
        return failed;
    }
    // A selection is applied only when it has a non-blank condition or is a group selection.
    if (options.selection &&
        (!options.selection->condition.trimmed().isEmpty() || options.selection->isGroupSelection()))
        if (!ApplySelection(members, *options.selection)) {
            failed.error =
                QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(options.selection->description);
            return failed;
        }
    // ExportDataset replaces the dataset's filter with exportOptions.filter, so the selection's
    // filter is copied here or it would be lost.
    exportOptions.filter = members.isFiltered() ? members.filter() : QString();
    if (progress)
        progress->Start(QStringLiteral("Exporteren bestand"), true, members.recordCount(), false);
    return ExportDataset(members, exportOptions, progress);
}
