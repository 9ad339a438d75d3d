#pragma once

#include "shared/Progress.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The conversion log: its lines, a progress bar, "Sluiten" (saves the log
// and closes) and the hidden "Logboek opslaan" (saves and stays).
class TfrmLogboek : public QDialog, public Progress
{
    Q_OBJECT
public:
    TfrmLogboek(const QString &logFolder, QWidget *parent = nullptr);

    void addLine(const QString &line);
    QStringList lines() const;
    QPushButton *closeButton() const { return sluitenButton; }
    QPushButton *saveButton() const { return opslaanButton; }
    QProgressBar *progressBar() const { return progress; }
    // Where the log went (or why it could not).
    QString savedTo() const { return savedFile; }

    // Progress: the bar follows the step at work; the window stays responsive.
    void Start(const QString &caption, bool showCancelButton, int total, bool showOverallBar) override;
    void StartSecondLevel(int) override {}
    void SetText(const QString &) override {}
    void SetTextAndTotal(const QString &text, int total) override;
    void Step() override;
    void StepSecondLevel() override {}
    bool Cancelled() const override { return false; }
    void Finish() override {}

signals:
    void saved(const QString &fileName);

private:
    bool saveLog(const QString &intro);

    QString folder;
    QString savedFile;
    QPlainTextEdit *logText;
    QProgressBar *progress;
    QPushButton *sluitenButton;
    QPushButton *opslaanButton;
};
