/*
 * Writes a file of the members that a member selection picks, or of their invoices, further
 * narrowed by an invoice selection. ExportSelection opens either the invoice join or the member
 * query, applies the member selection, and for invoices adds the invoice condition to the
 * dataset's filter. Member rows go straight to ExportDataset. Invoice rows are first copied into a
 * dataset that holds only the computed columns. In both cases the sort order comes from
 * SelectionExportOrder, and NAAM is used when the dataset will not take that order.
 */
#include "SelectionExport.h"

#include "core/QrxSysteemVar.h"
#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "selections/ApplySelection.h"
#include "shared/Progress.h"

// Built once, on the first call; the returned reference stays valid for later calls. "Vrw" differs
// in case from the query's VRW alias, and is matched case-insensitively where it is used.
const QStringList &InvoiceExportFields()
{
    static const QStringList fields = {
        QStringLiteral("NAAM"),   QStringLiteral("ADRES"),     QStringLiteral("TELEFOON"),   QStringLiteral("OMSCHR"),
        QStringLiteral("REKNR"),  QStringLiteral("NOTADATUM"), QStringLiteral("KENMERK"),    QStringLiteral("Vrw"),
        QStringLiteral("BEDRAG"), QStringLiteral("BETAALD"),   QStringLiteral("OPENSTAAND"),
    };
    return fields;
}

QString InvoiceExportQuery()
{
    // Order matters: the invoice export copies the leading computed items by position. That is the
    // eleven written columns plus SORTEERNAAM, before L.*. Adding or moving an item here shifts
    // which columns are copied.
    const QStringList items = {
        QStringLiteral("L.\"NAAM\"||', '||L.\"VOORLETTERS\"||' '||L.\"TUSSENVOEGSEL\" AS NAAM"),
        QStringLiteral("L.\"STRAAT\"||' '||L.\"NUMMER\" AS ADRES"),
        QStringLiteral("L.\"NAAM\"||', '||L.\"VOORLETTERS\"||' '||L.\"TUSSENVOEGSEL\" AS SORTEERNAAM"),
        QStringLiteral("L.\"TELEFOON\" AS TELEFOON"),
        QStringLiteral("N.\"NOTAOMSCHR\" AS OMSCHR"),
        QStringLiteral("N.\"REKNR1\" AS REKNR"),
        QStringLiteral("N.\"NOTADATUM\" AS NOTADATUM"),
        QStringLiteral("K.\"BETKENMERK\" AS KENMERK"),
        QStringLiteral("CAST(N.\"UITDRAAI\" AS VARCHAR(1)) AS VRW"),
        QStringLiteral("N.\"NOTABEDR\" AS BEDRAG"),
        QStringLiteral("N.\"BETAALD\" AS BETAALD"),
        QStringLiteral("N.\"NOTABEDR\" - N.\"BETAALD\" AS OPENSTAAND"),
        QStringLiteral("L.*, N.*, K.*, E.*"),
    };
    // The inner join keeps only members with at least one invoice. The left joins keep invoices
    // that have no KENMERK or EXTLEDEN row, with nulls in those columns.
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ( (\"LEDEN\" L INNER JOIN \"NOTA\" N ON L.\"RECORD_ID\" = N.\"LID_RECID\" "
                          "LEFT JOIN \"KENMERK\" K ON N.\"NOTA_RECID\" = K.\"NOTA_RECID\") "
                          "LEFT JOIN \"EXTLEDEN\" E ON L.\"RECORD_ID\" = E.\"RECORD_ID\")");
}

QString SelectionExportOrder()
{
    const QString order =
        SysVars().GetString(QStringLiteral("Index"), QStringLiteral("laatsteledensortering"), QString());
    // Trimmed and case-insensitive: " ireknr " also gives NAAM, and so does an unset variable.
    if (order.trimmed().isEmpty() || order.trimmed().compare(QLatin1String("IREKNR"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NAAM");
    return order.trimmed();
}

namespace {

// The invoice query also reads every member, invoice and extra column (the
// selections use them) under names that repeat the eleven columns' names;
// only the eleven are written, from a copy that holds nothing else.
ExportResult exportInvoiceColumns(ClientDataset &rows, const SelectionExportOptions &options, Progress *progress)
{
    // Must match the number of items in InvoiceExportQuery before L.*. Those are the eleven
    // exported columns plus SORTEERNAAM. The fieldCount test stops the loop early if the query
    // yields fewer columns.
    const int computed = 12; // the select items before L.*
    FieldList fields;
    for (int i = 0; i < computed && i < rows.fieldCount(); ++i) {
        FieldInfo field = rows.fields().at(i);
        // SORTEERNAAM is copied but hidden, because it is not among the eleven.
        field.visible = InvoiceExportFields().contains(field.name, Qt::CaseInsensitive);
        // Cleared so that the copy accepts the values set into it below.
        field.readOnly = false;
        fields << field;
    }
    ClientDataset copy(QStringLiteral("ExportNotas"));
    // If the copy cannot be opened, nothing is written and its error is returned.
    if (!copy.openEmpty(fields)) {
        ExportResult failed;
        failed.error = copy.lastError();
        return failed;
    }
    // Copies each record by position: column i of the copy came from column i of rows, so the same
    // index reads the matching value.
    for (int position = 0; position < rows.recordCount(); ++position) {
        copy.insert();
        for (int i = 0; i < fields.size(); ++i)
            copy.setValue(i, rows.valueAt(position, i));
        copy.post();
    }
    ExportOptions exportOptions;
    exportOptions.fileName = options.fileName;
    exportOptions.format = options.format;
    exportOptions.fieldNames = InvoiceExportFields();
    const QString order = SelectionExportOrder();
    // An order naming a column outside the twelve copied ones is refused by the copy and falls
    // back to NAAM, which the copy always holds.
    exportOptions.indexFieldNames = copy.setIndexFieldNames(order) ? order : QStringLiteral("NAAM");
    if (progress)
        progress->Start(QStringLiteral("Exporteren bestand"), true, copy.recordCount(), false);
    return ExportDataset(copy, exportOptions, progress);
}

} // namespace

ExportResult ExportSelection(TdmLeden &data, const SelectionExportOptions &options, Progress *progress)
{
    ExportResult failed;
    ClientDataset rows(QStringLiteral("ExportSelectie"));
    // For invoices the comma operator sets the query and then yields open()'s result. For members
    // the data module opens its own member query.
    const bool opened = options.invoices ? (rows.setQuery(InvoiceExportQuery()), rows.open())
                                         : data.OpenMemberDataset(rows, data.BuildMemberQuery(true));
    if (!opened) {
        failed.error = rows.lastError();
        return failed;
    }
    const SelectionResult &members = options.members;
    // Applied only when there is a condition or a group selection; a plain selection with an empty
    // condition exports every row. If applying fails, the message names the selection's
    // description.
    if ((!members.condition.trimmed().isEmpty() || members.isGroupSelection()) && !ApplySelection(rows, members)) {
        failed.error = QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(members.description);
        return failed;
    }
    const QString invoiceCondition = options.invoiceSelection.condition.trimmed();
    if (options.invoices && !invoiceCondition.isEmpty()) {
        // Beside the member condition, in parentheses so that neither escapes the other.
        const QString filter = rows.isFiltered() && !rows.filter().trimmed().isEmpty()
                                   ? u'(' + rows.filter() + QStringLiteral(") AND (") + invoiceCondition + u')'
                                   : invoiceCondition;
        // Example: member filter "A=1" and invoice condition "B=2 OR C=3" give "(A=1) AND (B=2 OR
        // C=3)". On failure, setFilter's own error text is kept after the message naming the
        // invoice selection.
        if (!rows.setFilter(filter, &failed.error) || !rows.setFiltered(true)) {
            failed.error = QStringLiteral("De notaselectie %1 kan niet worden gebruikt.\n")
                               .arg(options.invoiceSelection.description) +
                           failed.error;
            return failed;
        }
    }
    if (options.invoices)
        return exportInvoiceColumns(rows, options, progress);
    ExportOptions exportOptions;
    exportOptions.fileName = options.fileName;
    exportOptions.format = options.format;
    // Left unset when empty, so the writer's default field choice applies.
    if (!options.fieldNames.isEmpty())
        exportOptions.fieldNames = options.fieldNames;
    const QString order = SelectionExportOrder();
    exportOptions.indexFieldNames = rows.setIndexFieldNames(order) ? order : QStringLiteral("NAAM");
    // The active filter text goes to the writer when rows is filtered, otherwise an empty string.
    exportOptions.filter = rows.isFiltered() ? rows.filter() : QString();
    if (progress)
        progress->Start(QStringLiteral("Exporteren bestand"), true, rows.recordCount(), false);
    return ExportDataset(rows, exportOptions, progress);
}
