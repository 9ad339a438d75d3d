#pragma once

#include "export/ExportDataset.h"
#include "shared/Connection.h"

#include <QDate>
#include <QString>

// The bookkeeping lists a club can hand to its accountant as a file.
enum class BookkeepingExport { Balance, ProfitAndLoss, Journal, Saldi, FixedLedgerData, Depreciation, Creditors };

// "Balans", "Verlies&Winst Rekening", "Grootboekmutaties", "Saldi grootboek",
// "Vaste gegevens grootboek", "Afschrijvingen", "Crediteuren".
QString BookkeepingExportTitle(BookkeepingExport which);

struct BookkeepingExportOptions
{
    QString fileName;
    ExportFormat format = ExportFormat::Xml;
    bool onlyUsedAccounts = false; // balance and profit and loss: "Basis"/"BalansAfdruk"
    QDate from;                    // journal: the period, both ends included
    QDate to;
    int fromAccount = 0; // journal: the accounts by number, both ends included
    int toAccount = 999999;
};

// Writes the list to the file through the export writer.
ExportResult ExportBookkeeping(Connection &connection, BookkeepingExport which, const BookkeepingExportOptions &options,
                               Progress *progress = nullptr);
