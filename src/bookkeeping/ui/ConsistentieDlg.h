#pragma once

#include "bookkeeping/Consistency.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableWidget;

// "Consistentiecontrole": every ledger account's totals beside the sums of
// its journal lines, with the repair of the accounts that differ.
class TConsistentieDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TConsistentieDlg(QWidget *parent = nullptr);

    // Prints the marked rows; set by the program when printing is at hand.
    static std::function<void(QWidget *parent, const QList<ConsistencyRow> &rows)> &printer();

    void Starten();
    void Herstellen();
    void Afdrukken();
    const QList<ConsistencyRow> &rows() const { return current; }

    QTableWidget *grid = nullptr;
    QPushButton *btnStarten = nullptr;
    QPushButton *btnSluiten = nullptr;
    QPushButton *btnHerstellen = nullptr;
    QPushButton *btnAfdrukken = nullptr;

private:
    void showRows(bool withLines);

    QList<ConsistencyRow> current;
};
