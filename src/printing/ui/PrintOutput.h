#pragma once

#include "printing/PrintJob.h"

class QPrinter;
class QWidget;

// Where the user sends a print job: "Scherm" (the preview), "Printer" or
// "PDF".
enum class PrintDestination { Screen = 0, Printer = 1, Pdf = 2 };

// The texts of the "Uitvoer" choice, in the order of PrintDestination.
QStringList PrintDestinationTexts();

// Runs the job to its destination with the status window; a failure is shown
// ("PrintFout" with its cause). For a PDF the file is asked for unless given.
// True when the job printed (or the preview was shown).
bool ExecutePrintJob(PrintJob &job, PrintDestination destination, QWidget *parent,
                     const QString &pdfFileName = QString());

// The printer chosen under "Printer" ("PRINTER"/"PRINTERNAAM"), or the
// system's default; the page area it can print on.
void ConfigureChosenPrinter(QPrinter &printer);
PageArea PrintablePageArea(const QPrinter &printer);

// Makes the label and form checks use the chosen printer's page.
void UseChosenPrinterPages();
