/*
 * Builds the printable lists of purchase invoices and of the consistency check. Each public
 * function fills a TablePrintData with named fields, one row per record. It hands that data to
 * make, which reads the list's stored column layout by name and pairs data and job in one
 * ListPrint.
 */
#include "CreditorLists.h"

#include "printing/MemberPrinting.h"

namespace {

std::unique_ptr<ListPrint> make(Connection &connection, const QString &name, std::unique_ptr<TablePrintData> data,
                                ListJobOptions options, QString *error)
{
    // Without a readable definition, make returns nothing and sets no error text of its own.
    const std::optional<QList<ListColumnDefinition>> columns = ReadSystemList(connection, name, error);
    if (!columns)
        return nullptr;
    if (columns->isEmpty()) {
        *error = QStringLiteral("De lijst %1 heeft geen kolommen.").arg(name);
        return nullptr;
    }
    // The caller's title is always replaced by the list name.
    options.title = name;
    auto print = std::make_unique<ListPrint>();
    // The rows are moved into print before the job is made, so the job is built on the data print
    // keeps.
    print->data = std::move(data);
    print->job = std::make_unique<ListJob>(*columns, *print->data, options);
    return print;
}

} // namespace

QString PurchaseInvoiceListName(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("CLIEOP VERWERKINGSLIJST");
    case 2:
        return QStringLiteral("BOEKINGSLIJST FACTUREN");
    default:
        // Every other mode, 0 or not, names the open-invoices list; mode 5 also gives "OPENSTAANDE
        // FACTUREN".
        return QStringLiteral("OPENSTAANDE FACTUREN");
    }
}

std::unique_ptr<ListPrint> PurchaseInvoiceList(Connection &connection, int mode, const QList<PurchaseInvoice> &invoices,
                                               ListJobOptions options, QString *error)
{
    auto data = std::make_unique<TablePrintData>(
        QStringList{"KENMERK", "NAAM", "PLAATS", "BGNUMMER", "OMSCHR", "DATUM", "BEDRAG", "DISKNR"});
    // Values follow the field names in order; the amount goes in through QVariant::fromValue.
    for (const PurchaseInvoice &invoice : invoices)
        data->addRow({invoice.reference, invoice.name, invoice.place, invoice.account, invoice.description,
                      invoice.date, QVariant::fromValue(invoice.amount), invoice.diskNumber});
    return make(connection, PurchaseInvoiceListName(mode), std::move(data), options, error);
}

std::unique_ptr<ListPrint> ConsistencyList(Connection &connection, const QList<ConsistencyRow> &rows,
                                           ListJobOptions options, QString *error)
{
    auto data = std::make_unique<TablePrintData>(QStringList{"FOUT", "REKNR", "OMSCHR", "GRBDEBET", "GRBCREDIT",
                                                             "GRBSALDO", "MUTDEBET", "MUTCREDIT", "MUTSALDO"});
    // FOUT is printed as a boolean; rows store it as -1 for an error and 0 otherwise.
    data->setBooleanFields({QStringLiteral("FOUT")});
    for (const ConsistencyRow &row : rows)
        data->addRow({row.error ? -1 : 0, row.account, row.description.left(25), QVariant::fromValue(row.ledgerDebit),
                      QVariant::fromValue(row.ledgerCredit), QVariant::fromValue(row.ledgerBalance()),
                      QVariant::fromValue(row.lineDebit), QVariant::fromValue(row.lineCredit),
                      QVariant::fromValue(row.lineBalance())});
    return make(connection, QStringLiteral("CONSISTENTIECONTROLE"), std::move(data), options, error);
}
