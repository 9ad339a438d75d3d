#pragma once

#include "exchange/SendReceive.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TdmLeden;

// "Kolibri - verzenden en ontvangen": starts one send-and-receive run, shows
// how far each phase is, can cancel it, and shows the report afterwards. In
// member-list mode it also asks the federation for its list of members, or
// reads one from a file.
class TfrmVerzOntv : public QDialog, private ExchangeObserver
{
    Q_OBJECT

public:
    TfrmVerzOntv(Connection &connection, TdmLeden &members, const ExchangeRunOptions &options,
                 QWidget *parent = nullptr);

    // The last run's outcome (empty report before a run).
    const ExchangeRunResult &lastResult() const { return runResult; }
    // Whether the report window is shown after a run (tests switch it off).
    void setShowReport(bool show) { showReport = show; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void start();
    void readListFile();
    void finishRun();
    void showReportWindow();

    // ExchangeObserver
    void label(int phase, const QString &text) override;
    void progress(int phase, int percentage) override;
    bool cancelled() override;
    void error(const QString &text) override;

    Connection &db;
    TdmLeden &data;
    ExchangeRunOptions options;
    ExchangeRunResult runResult;
    bool cancelFlag = false;
    bool mayClose = true;
    bool showReport = true;

    QPushButton *btnStarten = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnAfsluiten = nullptr;
    QPushButton *btnXmlBestand = nullptr;
    QLabel *lblStatus[3] = {};
    QProgressBar *pbStatus[3] = {};
    QStatusBar *statusBar = nullptr;
};
