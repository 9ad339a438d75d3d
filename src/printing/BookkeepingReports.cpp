/*
 * Builds the bookkeeping reports for the list engine. Each report is tied to one name, which
 * serves both as its title and as the key for its column definitions. fromDatabase first reads
 * those columns, then turns account totals, journal lines, VAT rows or a direct register query
 * into TablePrintData rows. It then constructs a BookkeepingReportPrint, which owns the data and
 * the ListJob made over it. For the balance, profit and loss and VAT reports, the job's closing
 * callback captures this and prints a final block from the grand totals of the printed columns.
 */
#include "BookkeepingReports.h"

#include "MemberPrinting.h"
#include "bookkeeping/BookkeepingSettings.h"
#include "core/QrxSysteemVar.h"
#include "shared/Connection.h"
#include "shared/Money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Pairs a report with the name used for its title and for reading its column definitions.
struct ReportName
{
    BookkeepingReport report;
    const char *name;
};

// The one table behind all three name functions. BookkeepingReportNames returns the names in this
// order, and both lookups stop at the first match.
constexpr ReportName reportNames[] = {
    {BookkeepingReport::Balance, "BALANS"},
    {BookkeepingReport::ProfitAndLoss, "VERLIES&WINST REKENING"},
    {BookkeepingReport::Journal, "GROOTBOEK-MUTATIES"},
    {BookkeepingReport::SaldiList, "SALDILIJST"},
    {BookkeepingReport::VatOverview, "BTW-OVERZICHT"},
    {BookkeepingReport::FixedLedgerData, "VASTE GEGEVENS GROOTBOEK"},
    {BookkeepingReport::Depreciation, "AFSCHRIJVINGEN"},
    {BookkeepingReport::Creditors, "CREDITEURENLIJST"},
    {BookkeepingReport::ContributionAmounts, "CONTRIBUTIEOVERZICHT"},
};

// A zero amount becomes an invalid QVariant, so the cell holds no value instead of a zero amount.
QVariant amountOrNothing(Money amount)
{
    return amount.isZero() ? QVariant() : QVariant::fromValue(amount);
}

QString accountText(const AccountTotalsRow &row)
{
    // For example, account "1000" with description "Kas" gives "1000 Kas".
    return row.account + u' ' + row.description;
}

} // namespace

QString BookkeepingReportName(BookkeepingReport report)
{
    for (const ReportName &entry : reportNames)
        if (entry.report == report)
            return QString::fromLatin1(entry.name);
    // Reached only for a report value that has no entry in the table.
    return QString();
}

std::optional<BookkeepingReport> BookkeepingReportByName(const QString &name)
{
    // The name is trimmed and compared without regard to case, so " balans " finds Balance.
    for (const ReportName &entry : reportNames)
        if (name.trimmed().compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.report;
    return std::nullopt;
}

QStringList BookkeepingReportNames()
{
    QStringList names;
    for (const ReportName &entry : reportNames)
        names << QString::fromLatin1(entry.name);
    return names;
}

std::unique_ptr<TablePrintData> BalanceData(const QList<AccountTotalsRow> &rows)
{
    // Each account shows its balance on the side where it lies.
    auto data = std::make_unique<TablePrintData>(QStringList{"OMSCHR", "DEBET", "KREDIT"});
    for (const AccountTotalsRow &row : rows) {
        const Money saldo = row.saldo();
        // A positive saldo goes to DEBET and a negative one, sign flipped, to KREDIT. For example,
        // -250 leaves DEBET empty and puts 250 in KREDIT, and a zero saldo leaves both cells
        // empty.
        data->addRow({accountText(row), amountOrNothing(saldo.isNegative() ? Money() : saldo),
                      amountOrNothing(saldo.isNegative() ? -saldo : Money())});
    }
    return data;
}

std::unique_ptr<TablePrintData> SaldiData(const QList<AccountTotalsRow> &rows)
{
    auto data =
        std::make_unique<TablePrintData>(QStringList{"GROEPSCD", "REKNR", "OMSCHR", "DEBET", "KREDIT", "SALDO"});
    // Debit, credit and saldo all pass through amountOrNothing, so any zero among them prints as
    // an empty cell.
    for (const AccountTotalsRow &row : rows)
        data->addRow({row.group, row.account, row.description, amountOrNothing(row.debit), amountOrNothing(row.credit),
                      amountOrNothing(row.saldo())});
    return data;
}

std::unique_ptr<TablePrintData> JournalData(const QList<JournalReportLine> &lines)
{
    auto data = std::make_unique<TablePrintData>(
        QStringList{"GRBKNR", "MUTDATUM", "TGRBKNR", "MUTOMSCHR", "BKSTKNR", "DEBET", "KREDIT"});
    for (const JournalReportLine &line : lines) {
        // Only "K" (after trimming, in any case) counts as credit. Any other side, including an
        // empty one, puts the amount in DEBET.
        const bool credit = line.side.trimmed().toUpper() == QLatin1String("K");
        data->addRow({line.account, line.date, line.counterAccount, line.description, line.documentNumber,
                      amountOrNothing(credit ? Money() : line.amount),
                      amountOrNothing(credit ? line.amount : Money())});
    }
    return data;
}

std::unique_ptr<TablePrintData> VatData(const QList<VatOverviewRow> &rows)
{
    auto data =
        std::make_unique<TablePrintData>(QStringList{"CODE", "OMSCHR", "PERC", "GRONDSLAG", "BTW_OMZET", "BTW_KOSTEN"});
    // The percentage is a Money value too, so a zero percentage also leaves its cell empty.
    for (const VatOverviewRow &row : rows)
        data->addRow({row.code, row.description, amountOrNothing(row.percentage), amountOrNothing(row.grondslag),
                      amountOrNothing(row.btwOmzet), amountOrNothing(row.btwKosten)});
    return data;
}

std::unique_ptr<TablePrintData> RegisterData(Connection &connection, BookkeepingReport report, QString *error)
{
    QString statement;
    // Only these four reports have a query. Any other report returns null and leaves error
    // untouched.
    switch (report) {
    case BookkeepingReport::FixedLedgerData:
        // The saldo is computed in SQL as DEBET - KREDIT for each ledger account.
        statement = QStringLiteral("SELECT REKNR, OMSCHR, B_V, GROEPSCD, DEBET, KREDIT, (DEBET - KREDIT) AS SALDO "
                                   "FROM DEBIBOEK ORDER BY IREKNR");
        break;
    case BookkeepingReport::Depreciation:
        statement = QStringLiteral("SELECT OMSCHR, DATUM, PRIJS, TERMIJNEN, JAAR1, RESTWAARDE, AFS_REKNR, TEG_REKNR, "
                                   "TERM_NU, TOT_AF FROM V_AFSCHR ORDER BY DATUM, AFSCHR_ID");
        break;
    case BookkeepingReport::Creditors:
        statement = QStringLiteral("SELECT NAAM, PLAATS, BGNUMMER, TELEFOON, FAX FROM V_CREDITR ORDER BY UPPER(NAAM)");
        break;
    case BookkeepingReport::ContributionAmounts:
        statement = QStringLiteral("SELECT SOORT, OMSCHR, BEDRAG, INSCHR FROM V_CONTRIBUTIE");
        break;
    default:
        return nullptr;
    }
    QSqlQuery query = connection.query();
    // The rows are read once, in order, so a forward-only cursor is enough.
    query.setForwardOnly(true);
    if (!query.exec(statement)) {
        // error may be null, in which case the message is dropped and only the null result reports
        // the failure.
        if (error)
            *error = query.lastError().text();
        return nullptr;
    }
    // The record is taken once after exec. Its field names, upper-cased, become the column names
    // of the data, whatever case the database returns.
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i).toUpper();
    auto data = std::make_unique<TablePrintData>(fields);
    // A query with no rows still gives a data set with its columns and zero rows, not null.
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < record.count(); ++i) {
            QVariant value = query.value(i);
            // Only string values are trimmed, for example a padded "Jansen    " becomes "Jansen".
            // Numbers, dates and nulls stay as they are.
            if (value.typeId() == QMetaType::QString)
                value = value.toString().trimmed();
            values << value;
        }
        data->addRow(values);
    }
    return data;
}

BookkeepingReportPrint::BookkeepingReportPrint(BookkeepingReport report, const QList<ListColumnDefinition> &columns,
                                               std::unique_ptr<TablePrintData> rows,
                                               const BookkeepingReportOptions &options)
    : report(report)
    , data(std::move(rows))
{
    ListJobOptions listOptions;
    // The report's name is also the printed title.
    listOptions.title = BookkeepingReportName(report);
    listOptions.clubName = options.clubName;
    listOptions.withCells = options.withCells;
    listOptions.trialPage = options.trialPage;
    listOptions.landscape = options.landscape;
    // Both period reports get a subtitle line for the from–to period.
    if (report == BookkeepingReport::Journal || report == BookkeepingReport::VatOverview)
        listOptions.headerLines << JournalReportSubtitle(options.from, options.to);
    // Grouping on the account column lets the list engine break the journal per account.
    if (report == BookkeepingReport::Journal && options.pageBreakPerAccount)
        listOptions.groupField = QStringLiteral("GRBKNR");
    // The reports are distinct, so at most one closing callback is set. Both capture this, which
    // is why the class cannot be moved.
    if (report == BookkeepingReport::Balance || report == BookkeepingReport::ProfitAndLoss)
        listOptions.closing = [this](ReportCanvas &canvas, double bodyEnd, const std::function<void()> &newPage) {
            closeBalance(canvas, bodyEnd, newPage);
        };
    if (report == BookkeepingReport::VatOverview)
        listOptions.closing = [this](ReportCanvas &canvas, double bodyEnd, const std::function<void()> &newPage) {
            closeVat(canvas, bodyEnd, newPage);
        };
    // data is declared before listJob, so listJob is destroyed first and never outlives the rows
    // it was given.
    listJob = std::make_unique<ListJob>(columns, *data, listOptions);
}

std::unique_ptr<BookkeepingReportPrint> BookkeepingReportPrint::fromDatabase(Connection &connection,
                                                                             BookkeepingReport report,
                                                                             const BookkeepingReportOptions &options,
                                                                             QString *error)
{
    // The columns are read first. Without them no data is read and null is returned.
    const std::optional<QList<ListColumnDefinition>> columns =
        ReadSystemList(connection, BookkeepingReportName(report), error);
    if (!columns)
        return nullptr;
    std::unique_ptr<TablePrintData> data;
    switch (report) {
    case BookkeepingReport::Balance:
        // Balance and profit and loss share one builder; only the letter passed to BalanceRows
        // differs.
        data = BalanceData(BalanceRows(connection, QStringLiteral("B"), options.onlyMoved));
        break;
    case BookkeepingReport::ProfitAndLoss:
        data = BalanceData(BalanceRows(connection, QStringLiteral("V"), options.onlyMoved));
        break;
    case BookkeepingReport::Journal:
        data = JournalData(
            JournalReportLines(connection, options.fromAccount, options.toAccount, options.from, options.to));
        break;
    case BookkeepingReport::SaldiList:
        data = SaldiData(SaldiRows(connection));
        break;
    case BookkeepingReport::VatOverview: {
        // The bookkeeping settings are read only for the VAT overview.
        const BookkeepingSettings settings = ReadBookkeepingSettings();
        data = VatData(VatOverview(connection, settings, options.from, options.to));
        break;
    }
    case BookkeepingReport::FixedLedgerData:
    case BookkeepingReport::Depreciation:
    case BookkeepingReport::Creditors:
    case BookkeepingReport::ContributionAmounts:
        // This is the only branch here that checks for failure and returns null.
        data = RegisterData(connection, report, error);
        if (!data)
            return nullptr;
        break;
    }
    return std::make_unique<BookkeepingReportPrint>(report, *columns, std::move(data), options);
}

void BookkeepingReportPrint::closeBalance(ReportCanvas &canvas, double bodyEnd,
                                          const std::function<void()> &newPage) const
{
    const QList<ListColumn> &columns = listJob->printedColumns();
    // The first three printed columns are taken as label, debit and credit. With fewer there is no
    // closing block.
    if (columns.size() < 3)
        return;
    // The block takes four lines: the result, a dash rule, the grand total and an equals rule.
    // Moving it to a new page keeps it in one piece.
    if (canvas.linesLeft(bodyEnd) < 4)
        newPage();
    const ListColumn &label = columns[0];
    const ListColumn &debit = columns[1];
    const ListColumn &credit = columns[2];
    const bool balance = report == BookkeepingReport::Balance;
    // The result is whatever balances the two sides. For example, on the balance, debit 1000 and
    // credit 800 give 200, printed under credit. On profit and loss, credit 500 and debit 450 give
    // 50, printed under debit.
    const qint64 result = balance ? debit.grandTotal - credit.grandTotal : credit.grandTotal - debit.grandTotal;
    const auto amountAt = [&](const ListColumn &column, qint64 cents) {
        // Amounts are right-aligned within the column width.
        canvas.print(column.x, ListJob::totalText(column, cents).rightJustified(column.width, u' '));
    };
    canvas.print(label.x, QStringLiteral("Resultaat").leftJustified(label.width, u' ').trimmed());
    amountAt(balance ? credit : debit, result);
    canvas.newLine();
    const auto rule = [&](QChar character) {
        canvas.print(debit.x, QString(debit.width, character));
        canvas.print(credit.x, QString(credit.width, character));
        canvas.newLine();
    };
    rule(u'-');
    // After the result is added, both columns total the larger side, so the same figure prints
    // under debit and credit. In the balance example this is 1000 twice.
    const qint64 total = balance ? debit.grandTotal : credit.grandTotal;
    canvas.print(label.x, QStringLiteral("Totaal generaal"));
    amountAt(debit, total);
    amountAt(credit, total);
    canvas.newLine();
    rule(u'=');
}

void BookkeepingReportPrint::closeVat(ReportCanvas &canvas, double bodyEnd, const std::function<void()> &newPage) const
{
    const QList<ListColumn> &columns = listJob->printedColumns();
    const ListColumn *revenue = nullptr;
    const ListColumn *reclaim = nullptr;
    // The columns are found by field name, not position. If a field appears twice, the last column
    // wins.
    for (const ListColumn &column : columns) {
        if (column.expression.fieldName.compare(QLatin1String("BTW_OMZET"), Qt::CaseInsensitive) == 0)
            revenue = &column;
        if (column.expression.fieldName.compare(QLatin1String("BTW_KOSTEN"), Qt::CaseInsensitive) == 0)
            reclaim = &column;
    }
    // Without both VAT columns there is nothing to close with.
    if (!revenue || !reclaim || columns.isEmpty())
        return;
    // A new page is started when fewer than six lines remain, so the block is not split across
    // pages.
    if (canvas.linesLeft(bodyEnd) < 6)
        newPage();
    const double labelX = columns[0].x;
    // Every figure in the block, including the reclaimable VAT, prints in the revenue column.
    const ListColumn &amounts = *revenue;
    const auto line = [&](const QString &label, const QString &amount) {
        canvas.print(labelX, label);
        canvas.print(amounts.x, amount.rightJustified(amounts.width, u' '));
        canvas.newLine();
    };
    line(QStringLiteral("BTW op omzet"), ListJob::totalText(amounts, revenue->grandTotal));
    line(QStringLiteral("Voorheffing"), ListJob::totalText(amounts, reclaim->grandTotal));
    line(QString(), QString(amounts.width, u'-'));
    // For example, revenue 1200 and reclaim 1500 give -300, printed as "Te vorderen" 300. A
    // difference of zero or more is printed as "Te betalen".
    const qint64 difference = revenue->grandTotal - reclaim->grandTotal;
    line(difference < 0 ? QStringLiteral("Te vorderen") : QStringLiteral("Te betalen"),
         ListJob::totalText(amounts, difference < 0 ? -difference : difference));
    line(QString(), QString(amounts.width, u'='));
}
