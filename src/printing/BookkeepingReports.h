#pragma once

#include "ListJob.h"
#include "PrintData.h"
#include "bookkeeping/ReportData.h"

#include <QDate>
#include <memory>
#include <optional>

class Connection;

// The bookkeeping reports, each laid out by the list engine from the
// columns of its built-in list (SYSLIJST) and closed by its own lines.
enum class BookkeepingReport {
    Balance,
    ProfitAndLoss,
    Journal,
    SaldiList,
    VatOverview,
    FixedLedgerData,
    Depreciation,
    Creditors,
    ContributionAmounts,
};

// "BALANS", "VERLIES&WINST REKENING", "GROOTBOEK-MUTATIES", "SALDILIJST",
// "BTW-OVERZICHT", "VASTE GEGEVENS GROOTBOEK", "AFSCHRIJVINGEN",
// "CREDITEURENLIJST", "CONTRIBUTIEOVERZICHT".
QString BookkeepingReportName(BookkeepingReport report);
// The report of a name (without regard to case); nothing for another name.
std::optional<BookkeepingReport> BookkeepingReportByName(const QString &name);
QStringList BookkeepingReportNames();

struct BookkeepingReportOptions
{
    QString clubName;
    QDate from; // journal and VAT overview: the period, inclusive
    QDate to;
    int fromAccount = 0;
    int toAccount = 999999;
    bool pageBreakPerAccount = false; // journal
    bool onlyMoved = false;           // balance: "Basis"/"BalansAfdruk"
    bool withCells = false;
    bool trialPage = false;
    bool landscape = false;
};

// The rows of the reports as the list engine reads them.
std::unique_ptr<TablePrintData> BalanceData(const QList<AccountTotalsRow> &rows);
std::unique_ptr<TablePrintData> SaldiData(const QList<AccountTotalsRow> &rows);
std::unique_ptr<TablePrintData> JournalData(const QList<JournalReportLine> &lines);
std::unique_ptr<TablePrintData> VatData(const QList<VatOverviewRow> &rows);
// The ledger accounts by number, the depreciation register by date, the
// creditors by name and the contribution amounts, as the database holds them; nothing, with the reason,
// when they cannot be read.
std::unique_ptr<TablePrintData> RegisterData(Connection &connection, BookkeepingReport report, QString *error);

// A bookkeeping report ready to print.
class BookkeepingReportPrint
{
public:
    // Builds the report from data already read.
    BookkeepingReportPrint(BookkeepingReport report, const QList<ListColumnDefinition> &columns,
                           std::unique_ptr<TablePrintData> data, const BookkeepingReportOptions &options);
    // The closing lines refer to the object: it stays where it was made.
    BookkeepingReportPrint(BookkeepingReportPrint &&) = delete;
    // Reads the columns and the data from the database; nothing, with the
    // reason, when the report has no columns.
    static std::unique_ptr<BookkeepingReportPrint> fromDatabase(Connection &connection, BookkeepingReport report,
                                                                const BookkeepingReportOptions &options,
                                                                QString *error);

    ListJob &job() { return *listJob; }
    int rowCount() const { return data->rowCount(); }

private:
    void closeBalance(ReportCanvas &canvas, double bodyEnd, const std::function<void()> &newPage) const;
    void closeVat(ReportCanvas &canvas, double bodyEnd, const std::function<void()> &newPage) const;

    BookkeepingReport report;
    std::unique_ptr<TablePrintData> data;
    std::unique_ptr<ListJob> listJob;
};
