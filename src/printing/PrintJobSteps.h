#pragma once

#include "PrintJob.h"

#include <optional>

class Progress;

// Counts a printed record and steps the progress. On a cancel the job is
// marked cancelled, the page gets the cancelled text at cancelMarkLeft (when
// given), and false is returned: the job stops printing.
bool CountPrintedRecord(ReportCanvas &canvas, PrintResult &result, Progress *progress,
                        std::optional<double> cancelMarkLeft);

// Ends a job: closes the progress, counts the pages and finishes the output,
// reporting an output that could not be finished.
PrintResult FinishPrintJob(ReportCanvas &canvas, PrintResult result, Progress *progress);
