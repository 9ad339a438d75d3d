#pragma once

#include "bookkeeping/BookkeepingSettings.h"

#include <QDialog>
#include <QHash>

class TAccountCombo;
class TdmBoekhouding;
class QTabWidget;

// "Standaard rekeningnummers": the fourteen standard accounts, each chosen
// from the accounts of its kind.
class TBoekStdDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TBoekStdDlg(TdmBoekhouding &data, QWidget *parent = nullptr);

    TAccountCombo *combo(StandardAccount account) const { return combos.value(account); }
    QTabWidget *tabs = nullptr;

    // Stores every choice and reloads the settings; false when a write failed.
    bool save();

private:
    TdmBoekhouding &data;
    QHash<StandardAccount, TAccountCombo *> combos;
};
