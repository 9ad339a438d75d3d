#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdmLeden;

// "Verwijderen van opzeggingen": moves every member cancelled on or before
// a date, whose open amount is zero, to history, or deletes them.
class TDelOpzegDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TDelOpzegDlg(TdmLeden &data, QWidget *parent = nullptr);

    QLineEdit *dateEdit() const { return edtDatum; }
    QCheckBox *historyBox() const { return chkHistorie; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();
    // Moves or deletes the members of the filtered Leden; the number handled.
    int process(bool toHistory);
    bool handleMember(qint64 recordId, bool toHistory);

    TdmLeden &data;
    QLabel *lblDatum = nullptr;
    QLineEdit *edtDatum = nullptr;
    QCheckBox *chkHistorie = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QString refusedText; // the date text the last check refused
};
