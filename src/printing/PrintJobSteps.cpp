/*
 * Shared steps of print jobs. CountPrintedRecord runs once per record and tells the job whether to
 * go on. FinishPrintJob runs once at the end to fill in the pages and finish the output.
 */
#include "PrintJobSteps.h"

#include "shared/Progress.h"

bool CountPrintedRecord(ReportCanvas &canvas, PrintResult &result, Progress *progress,
                        std::optional<double> cancelMarkLeft)
{
    ++result.records;
    // Without a progress there is no cancel, so every record goes on.
    if (!progress)
        return true;
    progress->Step();
    if (!progress->Cancelled())
        return true;
    result.cancelled = true;
    if (cancelMarkLeft)
        canvas.print(*cancelMarkLeft, CancelledText);
    return false;
}

PrintResult FinishPrintJob(ReportCanvas &canvas, PrintResult result, Progress *progress)
{
    if (progress)
        progress->Finish();
    // Read before finish, so an empty job reports 0 pages even though finish starts one blank
    // page.
    result.pages = canvas.pageNumber();
    if (!canvas.finish())
        result.error = QStringLiteral("Het afdrukken is mislukt: de uitvoer kon niet worden voltooid.");
    return result;
}
