#pragma once

#include "FieldValues.h"
#include "PrintJob.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>

class PrintData;

// One column as a list definition (LIJSTEN) or a built-in list (SYSLIJST)
// stores it.
struct ListColumnDefinition
{
    QString heading; // KOP; "|" breaks it over two lines
    int letters = 0; // width in characters
    QChar type = u'C';
    QString expression;
    bool total = false;
    bool amount = false;
    QString attributes; // V bold, O underlined, C italic, K Kix code
};

struct ListJobOptions
{
    QString title; // the definition name
    QString clubName;
    QString sortText;      // "Volgorde: ..." as the header shows it; empty for none
    QString selectionText; // the selection's title; empty for none
    // Extra header lines: each "left|right|centre".
    QStringList headerLines;
    QSet<QString> leaveOut; // headings of columns not printed
    bool withCells = false; // "Met vakjes"
    bool trialPage = false; // "Proefpagina": the first page only, no totals
    bool landscape = false;
    // A field whose change starts a new page, with subtotals; empty for none.
    QString groupField;
    // "CombinatieOla"/"VastePaginaLengte": the page length in cm, 0 for the paper's.
    double fixedPageLength = 0;
    QDate printDate = QDate::currentDate();
    // Printed after the last line, before the page footer.
    std::function<void(ReportCanvas &)> afterLastLine;
    // Lines printed after the totals, for the reports that end in a summary.
    std::function<void(ReportCanvas &, double bodyEnd, const std::function<void()> &newPage)> closing;
};

// A column as the job prints it.
struct ListColumn
{
    ListColumnDefinition definition;
    FieldExpression expression;
    int width = 0;        // characters, widened for a totalled column
    double cellWidth = 0; // cm
    double x = 0;         // cm from the left of the paper
    bool rightAligned = false;
    qint64 grandTotal = 0; // cents for amounts
    qint64 groupTotal = 0;
};

// A member list (or a built-in list) laid out from its column definitions:
// the font shrinks from 14 to 5 until the columns fit, the list is centred
// on the page, every page has the header and the page footer, totalled
// columns end with "Eindtotaal".
class ListJob : public PrintJob
{
public:
    ListJob(const QList<ListColumnDefinition> &columns, const PrintData &data, const ListJobOptions &options);

    QString title() const override { return options.title; }
    bool landscape() const override { return options.landscape; }
    PrintResult run(CanvasBackend &backend, const PageArea &page, Progress *progress) override;

    // After run: the list's font size and columns, for tests and callers.
    double fontSize() const { return listFont.size; }
    const QList<ListColumn> &printedColumns() const { return columns; }
    // The formatted total of a column ("1.234,50" for amounts).
    static QString totalText(const ListColumn &column, qint64 total);

private:
    void layOut(const PageArea &page);
    void printHeader(ReportCanvas &canvas);
    void printRow(ReportCanvas &canvas, const FieldEvaluator &evaluator, int row, int counter);
    void printTotals(ReportCanvas &canvas, const QString &label, bool group);
    void printFooter(ReportCanvas &canvas);
    void printCell(ReportCanvas &canvas, const ListColumn &column, const QString &text);
    bool hasTotals() const;
    QString groupValue(int row) const;

    QList<ListColumnDefinition> definitions;
    const PrintData &data;
    ListJobOptions options;
    QList<ListColumn> columns;
    CanvasFont listFont;
    double left = 0;
    double right = 0;
    double bodyEnd = 0;
    double footerTop = 0;
    QSizeF pageSize;
};

// The width a totalled column gets: room for the sign, the decimals and the
// thousands separators.
int TotalledColumnWidth(int letters);
