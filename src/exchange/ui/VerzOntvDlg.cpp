/*
 * Runs one send-and-receive, or reads a member list file, on the GUI thread while acting as the
 * run's observer. RunSendAndReceive is passed this dialog, so every label, progress and cancelled
 * callback calls QApplication::processEvents, which repaints the three status groups and lets the
 * Annuleren click set cancelFlag while the run is still inside the call. mayClose is false for the
 * length of a run, and closeEvent and reject both test it, so the window cannot be closed mid-run.
 * Once the call returns, finishRun shows the report and either closes the dialog or re-enables the
 * buttons for another try.
 */
#include "VerzOntvDlg.h"

#include "ExchangeReportDlg.h"

#include "shared/Prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmVerzOntv::TfrmVerzOntv(Connection &connection, TdmLeden &members, const ExchangeRunOptions &runOptions,
                           QWidget *parent)
    : QDialog(parent)
    , db(connection)
    , data(members)
    , options(runOptions)
{
    setObjectName(QStringLiteral("frmVerzOntv"));
    setWindowTitle(QStringLiteral("Kolibri - verzenden en ontvangen") +
                   (options.memberList ? QStringLiteral(" - Ledenlijst opvragen") : QString()));
    setMinimumSize(450, 338);

    const char *groups[] = {"Verzend status", "Ontvangst status", "Verwerk status"};
    const char *names[] = {"Verzend", "Ontvangst", "Verwerk"};
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        auto *group = new QGroupBox(QString::fromLatin1(groups[i]), this);
        group->setObjectName(QStringLiteral("gb%1").arg(QString::fromLatin1(names[i])));
        auto *inner = new QVBoxLayout(group);
        lblStatus[i] = new QLabel(group);
        lblStatus[i]->setObjectName(QStringLiteral("lbl%1").arg(QString::fromLatin1(names[i])));
        lblStatus[i]->setWordWrap(true);
        inner->addWidget(lblStatus[i]);
        // The receive phase (index 1) gets no progress bar, so pbStatus[1] is not assigned here;
        // progress() tests the pointer before using it.
        if (i != 1) {
            pbStatus[i] = new QProgressBar(group);
            pbStatus[i]->setObjectName(QStringLiteral("pb%1").arg(QString::fromLatin1(names[i])));
            pbStatus[i]->setRange(0, 100);
            // Hidden until the run first reports progress for that phase.
            pbStatus[i]->setVisible(false);
            inner->addWidget(pbStatus[i]);
        }
        layout->addWidget(group);
    }
    btnStarten = new QPushButton(QStringLiteral("&Starten"), this);
    btnStarten->setObjectName(QStringLiteral("btnStarten"));
    btnStarten->setDefault(true);
    btnAnnuleren = new QPushButton(QStringLiteral("A&nnuleren"), this);
    btnAnnuleren->setObjectName(QStringLiteral("btnAnnuleren"));
    btnAnnuleren->setEnabled(false);
    btnAfsluiten = new QPushButton(QStringLiteral("&Afsluiten"), this);
    btnAfsluiten->setObjectName(QStringLiteral("btnAfsluiten"));
    btnXmlBestand = new QPushButton(QStringLiteral("&XML bestand"), this);
    btnXmlBestand->setObjectName(QStringLiteral("btnXmlBestand"));
    btnXmlBestand->setVisible(options.memberList);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnXmlBestand);
    buttons->addStretch();
    buttons->addWidget(btnStarten);
    buttons->addWidget(btnAnnuleren);
    buttons->addWidget(btnAfsluiten);
    layout->addLayout(buttons);
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setSizeGripEnabled(false);
    layout->addWidget(statusBar);

    connect(btnStarten, &QPushButton::clicked, this, &TfrmVerzOntv::start);
    // Cancelling only sets the flag; the run sees it the next time it calls cancelled().
    connect(btnAnnuleren, &QPushButton::clicked, this, [this] { cancelFlag = true; });
    // Calls the base reject directly, but the button is disabled for the whole run, so it is only
    // reachable when closing is allowed.
    connect(btnAfsluiten, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(btnXmlBestand, &QPushButton::clicked, this, &TfrmVerzOntv::readListFile);
}

void TfrmVerzOntv::start()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnStarten->setEnabled(false);
    btnAfsluiten->setEnabled(false);
    btnXmlBestand->setEnabled(false);
    btnAnnuleren->setEnabled(true);
    cancelFlag = false;
    // Set before the run so that Esc and the window's close button are ignored while events are
    // pumped during it.
    mayClose = false;
    for (QLabel *label : lblStatus)
        label->clear();
    // Blocks until the run ends; the interface stays live only through the observer callbacks.
    runResult = RunSendAndReceive(db, data, options, this);
    QApplication::restoreOverrideCursor();
    finishRun();
}

void TfrmVerzOntv::finishRun()
{
    btnAnnuleren->setEnabled(false);
    mayClose = true;
    // Completed still includes runs with counted errors; only Cancelled and Failed reach the
    // question below.
    if (runResult.outcome == ExchangeRunResult::Outcome::Completed) {
        statusBar->showMessage(QStringLiteral("Het verzenden en ontvangen is afgerond."));
        btnAfsluiten->setEnabled(true);
        btnXmlBestand->setEnabled(true);
        if (showReport)
            showReportWindow();
        accept();
        return;
    }
    QString reason = runResult.reason;
    if (reason.isEmpty()) {
        reason = QStringLiteral("Er is een fout opgetreden bij het verzenden en ontvangen.");
        // Appended before the report is shown, so the fallback reason also appears in the report.
        runResult.report << reason;
    }
    if (showReport)
        showReportWindow();
    if (Prompter::current().confirm(reason + QStringLiteral("\n\rWilt u de functie verzenden en ontvangen afsluiten "
                                                            "(na rapportage)?"))) {
        // Accepting closes the dialog with reject; declining leaves it open with Starten enabled
        // so the run can be repeated.
        QDialog::reject();
        return;
    }
    btnStarten->setEnabled(true);
    btnAfsluiten->setEnabled(true);
    btnXmlBestand->setEnabled(true);
}

void TfrmVerzOntv::readListFile()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, QStringLiteral("Geef de locatie van de ledenlijst (XML)"), QString(),
                                     QStringLiteral("XML Bestanden (*.XML *.xml);;Alle bestanden (*)"));
    if (fileName.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mayClose = false;
    // Unlike start, the buttons stay enabled; only mayClose blocks closing while the file is read.
    runResult = ReadMemberListFile(db, data, fileName, this);
    mayClose = true;
    QApplication::restoreOverrideCursor();
    if (showReport)
        showReportWindow();
}

void TfrmVerzOntv::showReportWindow()
{
    // Modal and local, so the report window is gone before this returns.
    TfrmRapportage report(runResult.report, this);
    report.exec();
}

void TfrmVerzOntv::closeEvent(QCloseEvent *event)
{
    if (!mayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmVerzOntv::reject()
{
    if (mayClose)
        QDialog::reject();
}

void TfrmVerzOntv::label(int phase, const QString &text)
{
    // phase is used directly as an index and must be 0, 1 or 2.
    lblStatus[phase]->setText(text);
    QApplication::processEvents();
}

void TfrmVerzOntv::progress(int phase, int percentage)
{
    if (QProgressBar *bar = pbStatus[phase]) {
        bar->setVisible(true);
        bar->setValue(percentage);
    }
    QApplication::processEvents();
}

bool TfrmVerzOntv::cancelled()
{
    // Handles pending clicks first, so an Annuleren press made since the last check is seen now.
    QApplication::processEvents();
    return cancelFlag;
}

void TfrmVerzOntv::error(const QString &text)
{
    Prompter::current().warning(text);
}
