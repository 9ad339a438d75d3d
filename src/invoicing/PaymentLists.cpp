/*
 * Names the three payment lists and builds a printable list from a receipt plan. ReceiptListData
 * turns each plan row into a table row. PaymentListPrint::make reads the list's columns by its
 * name, then joins those columns, that table and the title and header lines into a ListJob.
 */
#include "PaymentLists.h"

#include "printing/MemberPrinting.h"

QString PaymentListName(PaymentList list)
{
    switch (list) {
    case PaymentList::FileContents:
        return QStringLiteral("INHOUD BETAALBESTAND");
    case PaymentList::FileProcessing:
        return QStringLiteral("VERWERKINGSLIJST BETAALBESTAND");
    case PaymentList::Receipts:
        return QStringLiteral("VERWERKINGSLIJST ONTVANGSTEN");
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return QString();
}

QString BookedOnAccountLine(const QString &accountShown)
{
    return QStringLiteral("Bedragen zijn geboekt op rekening ") + accountShown;
}

std::unique_ptr<TablePrintData> ReceiptListData(const ReceiptPlan &plan)
{
    auto data = std::make_unique<TablePrintData>(QStringList{"KENMERK", "VOLKENMERK", "NAAM", "BGNUMMER", "RUNNR",
                                                             "NAVRAAGNR", "BEDRAG", "NOTAOMSCHR", "GEBOEKT"});
    // One table row per plan row, in plan order; the amount goes in as a QVariant and GEBOEKT is
    // the row's outcome text.
    for (const ReceiptRow &row : plan.rows)
        data->addRow({row.kenmerk, row.volKenmerk, row.naam, row.bgNummer, row.runNr, row.navraagNr,
                      QVariant::fromValue(row.bedrag), row.notaOmschr, ReceiptOutcomeText(row)});
    return data;
}

std::unique_ptr<PaymentListPrint> PaymentListPrint::make(Connection &connection, PaymentList list,
                                                         const ReceiptPlan &plan, const QString &clubName,
                                                         const QStringList &headerLines, QString *error)
{
    const std::optional<QList<ListColumnDefinition>> columns = ReadSystemList(connection, PaymentListName(list), error);
    // No columns means no print object; error holds the reason ReadSystemList gave.
    if (!columns)
        return nullptr;
    std::unique_ptr<PaymentListPrint> print(new PaymentListPrint);
    // data is filled before listJob is built from it, and both live in the returned object.
    print->data = ReceiptListData(plan);
    ListJobOptions options;
    options.title = PaymentListName(list);
    options.clubName = clubName;
    options.headerLines = headerLines;
    print->listJob = std::make_unique<ListJob>(*columns, *print->data, options);
    return print;
}
