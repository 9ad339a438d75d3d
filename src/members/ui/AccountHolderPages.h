#pragma once

#include "core/ui/UserDlg.h"

class ClientDataset;
class QLabel;
class QLineEdit;
class TdmLeden;

// Page "Afwijkend adres": the address of an account holder who is not the
// member, edited on the current row of AfwAdres. OK writes the edits into
// the row and posts it; a refused check or post keeps the page open.
class TAfwijkendAdresPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Afwijkend adres");

    explicit TAfwijkendAdresPage(TdmLeden &data, QWidget *parent = nullptr);
    QWidget *initialFocus() const override;
    void pageShown() override;
    bool acceptPage() override;

private:
    bool applyPostcode();
    bool applyHouseNumber();
    void showRow();

    TdmLeden &data;
    QLabel *lblBgnummer = nullptr;
    QLineEdit *edStraat = nullptr;
    QLineEdit *edHuisnummer = nullptr;
    QLineEdit *edToevoeging = nullptr;
    QLineEdit *edPostcode = nullptr;
    QLineEdit *edPlaats = nullptr;
};

// Page "Te naamstelling": the name and place of the holder of a giro
// account, edited on the current row of TeNaam. OK posts the row through
// TdmLeden::PostAccountHolderName, which clears the member's PB_STATUS when
// the holder changed.
class TTeNaamstellingPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Te naamstelling");

    explicit TTeNaamstellingPage(TdmLeden &data, QWidget *parent = nullptr);
    QWidget *initialFocus() const override;
    void pageShown() override;
    bool acceptPage() override;

    bool statusCleared() const { return cleared; }

private:
    TdmLeden &data;
    QLabel *lblBgnummer = nullptr;
    QLineEdit *edNaam = nullptr;
    QLineEdit *edPlaats = nullptr;
    bool cleared = false;
};

// Edits the deviating address of the account of the current member of
// MutatieLeden ("Bank/gironr" must be filled, else the stored message
// "LeegBgNr"). True when a row was saved.
bool EditDeviatingAddress(TdmLeden &data, QWidget *parent = nullptr);

// What EditAccountHolderName did.
struct AccountHolderNameOutcome
{
    // OK was pressed and the holder's row is written.
    bool saved = false;
    // The name or place changed: the member's PB_STATUS is cleared in the
    // database and in the member's row.
    bool statusCleared = false;
};

// Edits the account holder's name of the giro account of the current member
// of MutatieLeden ("Bank/gironr" must be filled, else "LeegBgNr"; it must
// start with "P", else "OnlyPostNr").
AccountHolderNameOutcome EditAccountHolderName(TdmLeden &data, QWidget *parent = nullptr);
