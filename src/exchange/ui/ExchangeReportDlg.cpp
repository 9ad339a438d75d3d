/*
 * Shows the report lines of a send-and-receive run in a read-only, unwrapped text view whose tab
 * stops line the tab-separated fields up in columns, and lets the user print it or save it. The
 * constructor builds the view and connects the three buttons; print and save then act on that
 * view. saveTo writes text files from the stored lines and PDF files from the laid-out view, so
 * only the PDF and the printout carry the column layout.
 */
#include "ExchangeReportDlg.h"

#include "shared/Prompter.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The report's columns, in pixels from the left.
const int tabStops[] = {64, 118, 182, 302, 350, 470, 614, 650, 686, 734, 878, 998, 1068, 1368, 1428, 1526};

// Gives every block of the document the same left-aligned tab stops from tabStops.
void setTabStops(QTextDocument *document)
{
    QList<QTextOption::Tab> tabs;
    for (const int stop : tabStops)
        tabs << QTextOption::Tab(stop, QTextOption::LeftTab);
    // Selecting the whole document makes the merge reach every block that exists now, so this must
    // run after the text is set, because setPlainText replaces all blocks.
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setTabPositions(tabs);
    cursor.mergeBlockFormat(format);
}

} // namespace

TfrmRapportage::TfrmRapportage(const QStringList &lines, QWidget *parent)
    : QDialog(parent)
    , reportLines(lines)
{
    setObjectName(QStringLiteral("frmRapportage"));
    setWindowTitle(QStringLiteral("Verzend en ontvangsrapportage"));
    reTekst = new QTextEdit(this);
    reTekst->setObjectName(QStringLiteral("reTekst"));
    reTekst->setReadOnly(true);
    reTekst->setLineWrapMode(QTextEdit::NoWrap);
    reTekst->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // One block per report line.
    reTekst->setPlainText(lines.join(u'\n'));
    setTabStops(reTekst->document());
    // Opens the view at the first line rather than at the end of the inserted text.
    reTekst->moveCursor(QTextCursor::Start);

    auto *btnAfdrukken = new QPushButton(QStringLiteral("&Afdrukken..."), this);
    btnAfdrukken->setObjectName(QStringLiteral("btnAfdrukken"));
    auto *btnOpslaan = new QPushButton(QStringLiteral("&Opslaan..."), this);
    btnOpslaan->setObjectName(QStringLiteral("btnOpslaan"));
    auto *btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), this);
    btnSluiten->setObjectName(QStringLiteral("btnSluiten"));
    connect(btnAfdrukken, &QPushButton::clicked, this, &TfrmRapportage::print);
    connect(btnOpslaan, &QPushButton::clicked, this, &TfrmRapportage::save);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::reject); // Esc as well

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAfdrukken);
    buttons->addWidget(btnOpslaan);
    buttons->addWidget(btnSluiten);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(reTekst);
    layout->addLayout(buttons);
    resize(900, 560);
}

QString TfrmRapportage::ProposedFileName()
{
    // Date and time with hyphens between the time parts, so the name holds no colons, which some
    // file systems reject.
    return QStringLiteral("ZendOntvangstRapport ") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd HH-mm-ss"));
}

bool TfrmRapportage::saveTo(const QString &fileName, QString *error)
{
    // Only the extension decides the format; error must point to a string and is written only on
    // failure.
    if (fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was.
        QSaveFile file(fileName);
        // Lines are joined with CRLF and end with one, encoded as UTF-8; tabs stay raw characters
        // here.
        const QByteArray text = (reportLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            *error = file.errorString();
            return false;
        }
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Overzicht verzonden en ontvangen"));
    // QTextDocument::print reports no failure, so the file's existence is the only check that
    // follows.
    reTekst->document()->print(&printer);
    if (!QFileInfo::exists(fileName)) {
        *error = QStringLiteral("Het bestand %1 kon niet worden geschreven.").arg(fileName);
        return false;
    }
    return true;
}

void TfrmRapportage::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Landscape is only the starting choice; the print dialog can change it.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Overzicht verzonden en ontvangen"));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    reTekst->document()->print(&printer);
}

void TfrmRapportage::save()
{
    const QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Rapportage opslaan"), ProposedFileName() + QStringLiteral(".pdf"),
        QStringLiteral("PDF-bestanden (*.pdf);;Tekstbestanden (*.txt)"));
    // An empty name means the user cancelled the dialog.
    if (fileName.isEmpty())
        return;
    QString error;
    if (!saveTo(fileName, &error))
        Prompter::current().warning(error);
}
