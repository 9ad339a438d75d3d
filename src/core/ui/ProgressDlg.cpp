/*
 * Shows the progress of a long run in a dialog that stays on top. Start resets the counters,
 * disables the owning window, then centres and shows the dialog; Step and StepSecondLevel advance
 * a counter; Finish hides the dialog and enables that window again. Every change goes through
 * refresh, which turns the counters into bar values and the counter label and then processes
 * pending events, so the dialog repaints while the caller's loop runs. A confirmed click on the
 * cancel button only sets the flag that Cancelled returns, and the caller has to poll it.
 */
#include "ProgressDlg.h"

#include "shared/Messages.h"
#include "shared/Version.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Bars run from 0 to 100 because refresh sets them to percentages, not to raw counts.
QProgressBar *coloredBar(const QString &color, bool showPercentage, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setTextVisible(showPercentage);
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(color));
    return bar;
}

QFrame *logoPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *layout = new QVBoxLayout(panel);
    auto *name = new QLabel(QStringLiteral("Quorix"), panel);
    QFont font = name->font();
    font.setPointSize(font.pointSize() * 2);
    font.setBold(true);
    name->setFont(font);
    name->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(name);
    layout->addWidget(new QLabel(QStringLiteral("Versie: ") + ProgramVersionShort(), panel));
    return panel;
}

} // namespace

// With CustomizeWindowHint only the hints named here are kept, so the window has a title bar but
// no close button.
TProgressDlg::TProgressDlg(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , mainWindow(mainWindow)
    , disabledWindow(mainWindow)
{
    setObjectName(QStringLiteral("progressdlg"));
    setCursor(Qt::WaitCursor);

    lblTekst = new QLabel(this);
    pbTotaal = coloredBar(QStringLiteral("red"), false, this);
    pbNiveau2 = coloredBar(QStringLiteral("blue"), true, this);
    lblTeller = new QLabel(this);
    btnAfbreken = new QPushButton(QStringLiteral("&Afbreken"), this);
    // The wait cursor covers the whole dialog, so the cancel button gets the arrow back to look
    // clickable.
    btnAfbreken->setCursor(Qt::ArrowCursor);
    // Stays hidden until Start is asked for a cancel button.
    btnAfbreken->hide();
    connect(btnAfbreken, &QPushButton::clicked, this, &TProgressDlg::askToCancel);

    auto *bars = new QVBoxLayout;
    bars->addWidget(lblTekst);
    bars->addWidget(pbTotaal);
    bars->addWidget(pbNiveau2);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(lblTeller);
    buttonRow->addStretch();
    buttonRow->addWidget(btnAfbreken);
    bars->addLayout(buttonRow);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(bars, 1);
    layout->addWidget(logoPanel(this));
    resize(460, 150);
}

void TProgressDlg::Start(const QString &caption, bool showCancelButton, int totalSteps, bool showOverallBar)
{
    counter = 0;
    secondCounter = 0;
    stepSize = 1;
    secondStepSize = 1;
    cancelled = false;
    total = totalSteps;
    setWindowTitle(caption);
    btnAfbreken->setVisible(showCancelButton);
    pbTotaal->setVisible(showOverallBar);
    // QPointer: skipped when no window was given or that window has since been destroyed.
    if (disabledWindow)
        disabledWindow->setEnabled(false);
    // Keeps the dialog itself usable once its owning window has been disabled.
    setEnabled(true);
    centreOverMainWindow();
    show();
    refresh();
}

void TProgressDlg::StartSecondLevel(int totalSteps)
{
    secondCounter = 0;
    secondTotal = totalSteps;
    refresh();
}

void TProgressDlg::SetText(const QString &text)
{
    lblTekst->setText(text);
    QApplication::processEvents();
}

void TProgressDlg::SetTextAndTotal(const QString &text, int totalSteps)
{
    counter = 0;
    total = totalSteps;
    lblTekst->setText(text);
    refresh();
}

void TProgressDlg::Step()
{
    counter += stepSize;
    refresh();
}

void TProgressDlg::StepSecondLevel()
{
    secondCounter += secondStepSize;
    refresh();
}

void TProgressDlg::Finish()
{
    hide();
    if (disabledWindow)
        disabledWindow->setEnabled(true);
}

void TProgressDlg::refresh()
{
    const int mainPercentage = ProgressPercentage(counter, total);
    // isVisibleTo reads the flag Start set relative to the dialog, so it holds even before the
    // dialog is on screen. Without the overall bar, the blue bar shows the main count instead of
    // the second level.
    if (pbTotaal->isVisibleTo(this)) {
        pbTotaal->setValue(mainPercentage);
        pbNiveau2->setValue(ProgressPercentage(secondCounter, secondTotal));
    } else {
        pbNiveau2->setValue(mainPercentage);
    }
    // For example, counter 3 of total 10 gives "(3/10)", whatever the percentages are.
    lblTeller->setText(QStringLiteral("(%1/%2)").arg(counter).arg(total));
    // Lets the dialog repaint and take a click on the cancel button between steps.
    QApplication::processEvents();
}

void TProgressDlg::askToCancel()
{
    // A No answer also clears a flag that an earlier confirmation set.
    cancelled = AskConfirmation(QStringLiteral("Wilt u dit proces afbreken"));
}

void TProgressDlg::centreOverMainWindow()
{
    const QRect area = mainWindow ? mainWindow->frameGeometry() : screen()->availableGeometry();
    // With no living main window the screen's available area is used. Example: a frame at (0,0)
    // sized 1000x800 has centre (499,399), and a 460x150 dialog has rect centre (229,74), so the
    // dialog moves to (270,325).
    move(area.center() - rect().center());
}
