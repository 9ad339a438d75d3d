#pragma once

#include "bookkeeping/YearEnd.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

// The page "Boekjaar afsluiten": what the year end does, the year and what
// else is deleted.
class TBoekjaarDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TBoekjaarDlg(QWidget *parent = nullptr);
    YearEndOptions options() const;

    QSpinBox *spnJaar = nullptr;
    QCheckBox *chkNotas = nullptr;
    QCheckBox *chkDonaties = nullptr;
    QCheckBox *chkKosten = nullptr;
};

// The menu commands "Boekjaar afsluiten" and "Boekhouding op nul stellen":
// ask, make the backup, run, and tell the outcome. True when done.
bool RunYearEnd(QWidget *parent);
bool RunBookkeepingReset(QWidget *parent);
