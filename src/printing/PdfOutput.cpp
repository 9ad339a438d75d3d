/*
 * Converts printer page measurements into centimetre page areas, and renders a print job into a
 * PDF through QSaveFile. As a result, the named file is replaced only after the whole job has run
 * without error or cancellation.
 */
#include "PdfOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

PageArea PageArea::fromPrinterPage(const PrinterPage &page)
{
    PageArea area;
    // Printer values are divided by 100, so a width of 2100 becomes 21.0, the A4 width in the
    // units that a4() uses.
    area.size = QSizeF(page.width / 100.0, page.height / 100.0);
    area.unprintableLeft = page.unprintableLeft / 100.0;
    area.unprintableTop = page.unprintableTop / 100.0;
    area.unprintableRight = page.unprintableRight / 100.0;
    area.unprintableBottom = page.unprintableBottom / 100.0;
    return area;
}

PageArea PageArea::a4(bool landscape)
{
    PageArea area;
    // Width and height are swapped for landscape; the unprintable margins keep their defaults.
    area.size = landscape ? QSizeF(29.7, 21.0) : QSizeF(21.0, 29.7);
    return area;
}

PrintResult PrintToPdf(PrintJob &job, const QString &fileName, Progress *progress)
{
    PrintResult result;
    if (fileName.trimmed().isEmpty()) {
        result.error = QStringLiteral("Er is geen naam voor het PDF-bestand opgegeven.");
        return result;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("Het bestand %1 kan niet worden geschreven: %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return result;
    }
    {
        // The inner block destroys the backend and writer before the file is committed or
        // cancelled, so everything they write reaches the file first.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(job.title());
        writer.setCreator(QStringLiteral("Quorix"));
        PainterBackend backend(&writer);
        PageArea area = PageArea::a4(job.landscape());
        // A paper size from the job overrides the A4 default.
        if (const std::optional<QSizeF> paper = job.paperSize())
            area.size = *paper;
        result = job.run(backend, area, progress);
    }
    // cancelWriting leaves any existing file untouched. A cancel without an error gets its own
    // message; a failed job keeps the job's error.
    if (!result.ok() || result.cancelled) {
        file.cancelWriting();
        if (result.ok())
            result.error = QStringLiteral("Het afdrukken is afgebroken; er is geen PDF-bestand gemaakt.");
        return result;
    }
    if (!file.commit())
        result.error = QStringLiteral("Het bestand %1 kan niet worden geschreven: %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString());
    return result;
}
