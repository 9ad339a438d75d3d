/*
 * Declares the three-mode settings dialog. Its page builders fill the widget pointers below;
 * pointers for pages the mode does not build stay null, and the public getters return them as they
 * are.
 */
#pragma once

#include "invoicing/MiscSettings.h"
#include "invoicing/PaymentPeriods.h"
#include "sepa/SepaSettings.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;

// One settings dialog in three modes: the way contributions are computed,
// the payment periods, or the miscellaneous settings on five pages. It
// reads the stored values on opening and writes them all on "&OK".
class TDivInstDlg : public QDialog
{
    Q_OBJECT

public:
    // The numeric values are used: the command handlers construct the mode with
    // Mode(command.mode).
    enum class Mode { Contribution = 0, PaymentPeriods = 1, Miscellaneous = 2 };

    TDivInstDlg(Mode mode, QWidget *parent = nullptr);

    // period runs from 0 to 3; these three getters return null unless the dialog was made in
    // PaymentPeriods mode.
    QLineEdit *letterEdit(int period) const { return edtLetter[size_t(period)]; }
    QLineEdit *periodNameEdit(int period) const { return edtNaam[size_t(period)]; }
    QSpinBox *countEdit(int period) const { return spnAantal[size_t(period)]; }
    // Null outside Contribution mode, as are the next two.
    QCheckBox *ageBox() const { return cbLeeftijd; }
    QCheckBox *groupsWithCodeBox() const { return cbGroepenB; }
    QCheckBox *groupsWithAgeBox() const { return cbGroepen; }
    // These five getters return null outside the miscellaneous mode.
    QLineEdit *clubNumberEdit() const { return edtVerNr; }
    QLineEdit *clubNameEdit() const { return edtNaam40; }
    QCheckBox *federationMemberBox() const { return cbBondslid; }
    QCheckBox *kolibriBox() const { return cbKolibri; }
    QLineEdit *brokerEdit() const { return edtBroker; }
    QTabBar *tabs() const { return tabBar; }
    // The club's IBAN and BIC for collections and payments, and its incassant-ID.
    QLineEdit *sepaEdit(int index) const { return edtSepa[size_t(index)]; }

    // Validates and writes the settings; on any failure it shows a warning and leaves the dialog
    // open.
    void accept() override;

private:
    QWidget *contributionPage();
    QWidget *periodsPage();
    QWidget *clieopPage();
    QWidget *clubPage();
    QWidget *federationPage();
    QWidget *kolibriPage();
    QWidget *windowsPage();
    // addSepaRows and gatheredSepa are defined in DivInstSepaPage.cpp.
    void addSepaRows(QFormLayout *form, QWidget *page);
    SepaClubSettings gatheredSepa() const;
    void updateEnabling();
    MiscSettings gathered() const;

    Mode mode;
    // Stored values read at construction. gathered copies them and lays the widget values over the
    // copy, so this member itself never changes.
    MiscSettings settings;
    PaymentPeriods periods;
    // Default-constructed unless the mode is Miscellaneous.
    SepaClubSettings sepa;
    // Filled by addSepaRows in this order: IBAN and BIC for collections, IBAN and BIC for
    // payments, then the incassant-ID.
    std::array<QLineEdit *, 5> edtSepa{};
    bool letterWarningShown = false;
    QTabBar *tabBar = nullptr;
    QStackedWidget *pages = nullptr;

    QCheckBox *cbLeeftijd = nullptr;
    QCheckBox *cbGroepenB = nullptr;
    QCheckBox *cbGroepen = nullptr;
    std::array<QLineEdit *, 4> edtLetter{};
    std::array<QLineEdit *, 4> edtNaam{};
    std::array<QSpinBox *, 4> spnAantal{};
    QLineEdit *edtInzenderInc = nullptr;
    QLineEdit *edtRekInc = nullptr;
    QRadioButton *rbProductieInc = nullptr;
    QCheckBox *cbNawVervolg = nullptr;
    QLineEdit *edtInzenderBet = nullptr;
    QLineEdit *edtRekBet = nullptr;
    QRadioButton *rbProductieBet = nullptr;
    QLineEdit *edtNaam40 = nullptr;
    QLineEdit *edtPlaats = nullptr;
    QLineEdit *edtVerNr = nullptr;
    QLineEdit *edtPostcode = nullptr;
    QLineEdit *edtBtwNr = nullptr;
    QLineEdit *edtAdres = nullptr;
    QLineEdit *edtBondsnaam = nullptr;
    QLineEdit *edtBondsnummer = nullptr;
    QCheckBox *cbBondslid = nullptr;
    QCheckBox *cbKolibri = nullptr;
    QLineEdit *edtBroker = nullptr;
    QLineEdit *edtIssuer = nullptr;
    QLineEdit *edtGuid = nullptr;
    QLineEdit *edtProxy = nullptr;
    QLineEdit *edtProxyPort = nullptr;
    QCheckBox *cbAutoSchemas = nullptr;
    QLineEdit *edtSchemaServer = nullptr;
    // Follows the order of the windows page: member, list, invoice, preview and find window.
    std::array<QCheckBox *, 5> cbSchermen{};
};
