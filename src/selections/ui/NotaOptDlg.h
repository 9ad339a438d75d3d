#pragma once

#include "selections/SelectionTypes.h"

#include <QDialog>

class ClientDataset;
class QButtonGroup;
class QLabel;
class QPushButton;
class TGetSelDlg;
class TdmLeden;

// "Selectie-opties voor nota's": counts and totals, or deletes, the invoices
// of an invoice selection that belong to the members of a member selection.
// The dialog closes after OK.
class TNotaOptDlg : public QDialog
{
    Q_OBJECT

public:
    TNotaOptDlg(TdmLeden &data, ClientDataset &selectie, QWidget *parent = nullptr);

    TGetSelDlg *picker() const { return selectionPicker; }
    QButtonGroup *optionGroup() const { return grpOpties; }
    QPushButton *okButton() const { return btnOK; }
    void run();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDescriptions();

    TdmLeden &data;
    TGetSelDlg *selectionPicker = nullptr;
    QLabel *lblLeden = nullptr;
    QLabel *lblNotas = nullptr;
    QButtonGroup *grpOpties = nullptr;
    QPushButton *btnOK = nullptr;
};
