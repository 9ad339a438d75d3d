#pragma once

#include "PrintJob.h"

// Renders a job into a PDF file (A4 in the job's orientation). The file
// appears only when the whole job printed; a failed or cancelled job leaves
// no file, and an existing file of that name stays as it was.
PrintResult PrintToPdf(PrintJob &job, const QString &fileName, Progress *progress = nullptr);
