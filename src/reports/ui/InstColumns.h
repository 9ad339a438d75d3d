#pragma once

#include "reports/ColumnChoices.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// Chooses the member fields of one purpose: the columns of the member list
// window (choice 0), the fields of the registration and authorisation forms
// (1) or the fields of the exchange export (2). Nothing is written until OK.
class TInstColumns : public QDialog
{
    Q_OBJECT

public:
    explicit TInstColumns(int choice, QWidget *parent = nullptr);

    ColumnChoice choice() const { return columnChoice; }
    const ColumnChoices &choices() const { return columnChoices; }

    // One item per visible field, checked when chosen, in position order.
    QListWidget *fieldList() const { return lstVelden; }
    QPushButton *toggleButton() const { return btnKiezen; }
    QPushButton *upButton() const { return btnNaarVoren; }
    QPushButton *downButton() const { return btnNaarAchter; }
    QPushButton *defaultsButton() const { return btnStandaard; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }

    void accept() override;

signals:
    // The choices were written; the member list shows its columns again.
    void choicesSaved(int choice);

private:
    static QString captionOf(ColumnChoice choice);
    int currentRow() const;
    void showRows(int selectRow);
    void toggleCurrent();
    void itemChanged(QListWidgetItem *item);
    void move(bool up);
    void restoreDefaults();
    void updateButtons();

    ColumnChoice columnChoice;
    ColumnChoices columnChoices;
    bool filling = false;

    QListWidget *lstVelden = nullptr;
    QPushButton *btnKiezen = nullptr;
    QPushButton *btnNaarVoren = nullptr;
    QPushButton *btnNaarAchter = nullptr;
    QPushButton *btnStandaard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
};
