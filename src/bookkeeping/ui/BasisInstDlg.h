#pragma once

#include "bookkeeping/BasicSettings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

// The basic settings of the club: whether it keeps its books here and pays
// VAT, which member numbers it uses, the postcode check and which accounts
// the balance lists show. Switching the bookkeeping or VAT on while
// financial data exist, or off at all, is confirmed first.
class TBasisInstDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TBasisInstDlg(QWidget *parent = nullptr);

    QCheckBox *bookkeepingCheck() const { return chkBoekhouding; }
    QCheckBox *vatCheck() const { return chkBTW; }
    QCheckBox *postcodeCheck() const { return chkPostcode; }
    QCheckBox *balanceCheck() const { return chkBalans; }
    QButtonGroup *memberNumbersGroup() const { return grpLidnummers; }

    BasicSettings chosen() const;
    void accept() override;

private:
    void bookkeepingToggled();

    BasicSettings stored;
    QCheckBox *chkBoekhouding = nullptr;
    QCheckBox *chkBTW = nullptr;
    QCheckBox *chkPostcode = nullptr;
    QCheckBox *chkBalans = nullptr;
    QButtonGroup *grpLidnummers = nullptr;
};
