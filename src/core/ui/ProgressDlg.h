#pragma once

#include "shared/Progress.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The shared progress window: an overall bar, a bar for a second level, a
// counter and, when asked for, a button that lets the user stop the run.
// While it is shown the window that owns the run is disabled.
class TProgressDlg : public QDialog, public Progress
{
    Q_OBJECT

public:
    explicit TProgressDlg(QWidget *mainWindow = nullptr);

    // The window to disable while the run goes on; the main window by default.
    void setDisabledWindow(QWidget *window) { disabledWindow = window; }

    void Start(const QString &caption, bool showCancelButton, int total, bool showOverallBar) override;
    void StartSecondLevel(int total) override;
    void SetText(const QString &text) override;
    void SetTextAndTotal(const QString &text, int total) override;
    void Step() override;
    void StepSecondLevel() override;
    bool Cancelled() const override { return cancelled; }
    void Finish() override;

    QLabel *counterLabel() const { return lblTeller; }
    QPushButton *cancelButton() const { return btnAfbreken; }
    QProgressBar *overallBar() const { return pbTotaal; }
    QProgressBar *secondLevelBar() const { return pbNiveau2; }

private:
    void askToCancel();
    void centreOverMainWindow();
    void refresh();

    QLabel *lblTekst = nullptr;
    QProgressBar *pbTotaal = nullptr;
    QProgressBar *pbNiveau2 = nullptr;
    QLabel *lblTeller = nullptr;
    QPushButton *btnAfbreken = nullptr;
    QPointer<QWidget> mainWindow;
    QPointer<QWidget> disabledWindow;

    int total = 0;
    int counter = 0;
    int stepSize = 1;
    int secondTotal = 0;
    int secondCounter = 0;
    int secondStepSize = 1;
    bool cancelled = false;
};
