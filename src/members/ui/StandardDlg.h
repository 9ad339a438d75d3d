/*
 * Declares the standard-values dialog, whose accessors expose its combo boxes, radio groups and
 * buttons; save can be called directly as well as through the OK button.
 */
#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QPushButton;
class TdmLeden;

// "Standaardwaarden": the amount code, category, payment method and payment
// period a new member receives.
class TStandardDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TStandardDlg(TdmLeden &data, QWidget *parent = nullptr);

    QComboBox *amountCodeList() const { return cmbBedragcode; }
    QComboBox *categoryList() const { return cmbCategorie; }
    QButtonGroup *paymentMethods() const { return grpBetaalwijze; }
    QButtonGroup *paymentPeriods() const { return grpBetaalperiode; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }

    // Stores the choices and closes.
    void save();

private:
    // Adds a group box of radios to this dialog and adds each radio to group with its caption
    // index as id.
    QWidget *makeRadioGroup(const QString &title, const QStringList &captions, QButtonGroup *group);
    void showStoredValues();

    QComboBox *cmbBedragcode = nullptr;
    QComboBox *cmbCategorie = nullptr;
    QButtonGroup *grpBetaalwijze = nullptr;
    QButtonGroup *grpBetaalperiode = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    // One letter per payment period, read in the constructor; position i belongs to the radio with
    // id i.
    QString periodLetters;
};
