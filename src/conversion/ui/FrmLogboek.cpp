/*
 * Shows the conversion's log lines, acts as its Progress with a single bar, and writes the log to
 * a dated file in the log folder. Of the progress calls only Start, SetTextAndTotal and Step do
 * anything, all on that one bar. Both buttons save through saveLog; only Sluiten also closes the
 * dialog.
 */
#include "FrmLogboek.h"

#include "conversion/DatabaseState.h"
#include "shared/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLogboek::TfrmLogboek(const QString &logFolder, QWidget *parent)
    : QDialog(parent)
    , folder(logFolder)
{
    setWindowTitle(QStringLiteral("Logboek Conversie"));
    logText = new QPlainTextEdit(this);
    logText->setReadOnly(true);
    logText->setLineWrapMode(QPlainTextEdit::NoWrap);
    logText->setFont(QFont(QStringLiteral("Monospace")));
    progress = new QProgressBar(this);
    sluitenButton = new QPushButton(QStringLiteral("Sluiten"), this);
    opslaanButton = new QPushButton(QStringLiteral("Logboek opslaan"), this);
    opslaanButton->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(progress, 1);
    buttons->addWidget(opslaanButton);
    buttons->addWidget(sluitenButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(logText, 1);
    layout->addLayout(buttons);
    setMinimumSize(520, 300);
    resize(640, 360);
    // The dialog closes even when saving failed, since saveLog's result is not checked here.
    connect(sluitenButton, &QPushButton::clicked, this, [this] {
        saveLog(QStringLiteral("Logboek wordt opgeslagen in : "));
        accept();
    });
    connect(opslaanButton, &QPushButton::clicked, this, [this] { saveLog(QStringLiteral("Logboek opslaan in : ")); });
}

void TfrmLogboek::addLine(const QString &line)
{
    logText->appendPlainText(line);
    // Processing events after each line lets the text repaint while the caller keeps control.
    QApplication::processEvents();
}

QStringList TfrmLogboek::lines() const
{
    return logText->toPlainText().split(QLatin1Char('\n'));
}

// Shows the folder first, creates it if needed, and writes all lines to the file
// ConversionLogFileName names for today; on failure the error is shown, savedFile keeps its old
// value and saved is not emitted.
bool TfrmLogboek::saveLog(const QString &intro)
{
    Prompter::current().information(intro + QDir::toNativeSeparators(folder));
    const QString fileName = ConversionLogFileName(folder, QDate::currentDate());
    QString error;
    QDir().mkpath(folder);
    if (!SaveConversionLog(fileName, lines(), &error)) {
        Prompter::current().warning(error);
        return false;
    }
    savedFile = fileName;
    emit saved(fileName);
    return true;
}

void TfrmLogboek::Start(const QString &caption, bool, int total, bool)
{
    SetTextAndTotal(caption, total);
}

void TfrmLogboek::SetTextAndTotal(const QString &, int total)
{
    // A total of 0 or less becomes a maximum of 1, so the bar keeps a non-empty range.
    progress->setMaximum(qMax(total, 1));
    progress->setValue(0);
    QApplication::processEvents();
}

void TfrmLogboek::Step()
{
    progress->setValue(progress->value() + 1);
    // Events are processed every 25th step and at the last one: with a total of 60 that is at 25,
    // 50 and 60.
    if (progress->value() % 25 == 0 || progress->value() == progress->maximum())
        QApplication::processEvents();
}
