/*
 * Builds the standard-values dialog: two combo boxes filled from the amount-code and category
 * datasets, and two radio groups for payment method and payment period, then selects what
 * ReadStandardValues returns. Each radio button's id is its caption's index, so save turns the
 * checked id back into a letter by position in PaymentMethodLetters or periodLetters.
 * periodLetters is filled in the constructor before showStoredValues, which reads it, runs. save
 * starts from the stored values and closes the dialog only when the write succeeds.
 */
#include "StandardDlg.h"

#include "core/QrxSysteemVar.h"
#include "data/DatasetHelpers.h"
#include "members/CodeTables.h"
#include "members/DmLeden.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The codes of a code table, with an empty entry first for "no standard value".
QStringList choicesOf(ClientDataset &dataset, const QString &field)
{
    // Each code is trimmed, so a stored code without padding can be found with findText, and save
    // stores the same trimmed text.
    QStringList codes = FieldValuesToList(dataset, field);
    for (QString &code : codes)
        code = code.trimmed();
    // The empty entry at index 0 is also where showStoredValues falls back for a stored code not
    // in the table.
    codes.prepend(QString());
    return codes;
}

// Checks the first button, in group order, whose caption starts with the letter, ignoring case;
// with no match nothing in the group is checked.
void checkFirstStartingWith(QButtonGroup *group, const QString &letter)
{
    for (QAbstractButton *button : group->buttons())
        if (button->text().startsWith(letter, Qt::CaseInsensitive)) {
            button->setChecked(true);
            return;
        }
}

} // namespace

TStandardDlg::TStandardDlg(TdmLeden &data, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StandardDlg"));
    setWindowTitle(QStringLiteral("Standaardwaarden"));
    setProperty("helpContext", 194);

    cmbBedragcode = new QComboBox(this);
    cmbBedragcode->setObjectName(QStringLiteral("cmbBedragcode"));
    cmbBedragcode->addItems(choicesOf(data.BedragCode, QStringLiteral("BEDRAGCODE")));
    cmbCategorie = new QComboBox(this);
    cmbCategorie->setObjectName(QStringLiteral("cmbCategorie"));
    cmbCategorie->addItems(choicesOf(data.Cats, QStringLiteral("CAT")));

    TQrxSysteemVar &vars = SysVars();
    // showStoredValues and save treat the letter at position i as belonging to the radio with id
    // i, which is the radio for period i + 1.
    periodLetters = vars.ValidPeriodLetters();
    QStringList periodNames;
    // Four period names give four radios, with ids 0 to 3 for periods 1 to 4.
    for (int period = 1; period <= 4; ++period)
        periodNames << vars.PeriodSetting(TQrxSysteemVar::PeriodKind::Name, period);
    grpBetaalwijze = new QButtonGroup(this);
    grpBetaalperiode = new QButtonGroup(this);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    btnAnnuleren->setObjectName(QStringLiteral("btnAnnuleren"));
    // OK does not accept directly: save calls accept only after a successful write, so a failed
    // write leaves the dialog open.
    connect(btnOK, &QPushButton::clicked, this, &TStandardDlg::save);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);

    auto *lists = new QFormLayout;
    lists->addRow(QStringLiteral("Bedragcode"), cmbBedragcode);
    lists->addRow(QStringLiteral("Categorie"), cmbCategorie);
    auto *radios = new QHBoxLayout;
    radios->addWidget(makeRadioGroup(QStringLiteral("Betaalwijze"), PaymentMethodNames(), grpBetaalwijze));
    radios->addWidget(makeRadioGroup(QStringLiteral("Betaalperiode"), periodNames, grpBetaalperiode));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnnuleren);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(radios);
    layout->addLayout(buttons);
    // Runs last, because it checks radios and sets combo indexes that must already exist.
    showStoredValues();
}

QWidget *TStandardDlg::makeRadioGroup(const QString &title, const QStringList &captions, QButtonGroup *group)
{
    auto *box = new QGroupBox(title, this);
    auto *column = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *radio = new QRadioButton(captions.at(i), box);
        // The id is the caption's index, which save uses as the position in the matching letter
        // list.
        group->addButton(radio, i);
        column->addWidget(radio);
    }
    return box;
}

void TStandardDlg::showStoredValues()
{
    const StandardValues stored = ReadStandardValues();
    // Only the first letter of the stored method is compared with the captions; e.g. a stored
    // method starting with "k" checks the first caption that starts with k or K.
    checkFirstStartingWith(grpBetaalwijze, stored.betaalwijze.left(1));
    // The stored letter is found by its position among the period letters,
    // the way it is written; a letter that is not one of them by the names.
    const int period = stored.betaalperiode.isEmpty() ? -1 : int(periodLetters.indexOf(stored.betaalperiode.left(1)));
    // button(period) is null for a position past the four radios, e.g. the fifth period letter;
    // that case falls back to the caption match.
    if (period >= 0 && grpBetaalperiode->button(period))
        grpBetaalperiode->button(period)->setChecked(true);
    else
        checkFirstStartingWith(grpBetaalperiode, stored.betaalperiode.left(1));
    // findText returns -1 for a code that is not in the list; max turns that into 0, the empty
    // entry, so an unknown stored code shows as no standard value.
    cmbBedragcode->setCurrentIndex(std::max(0, cmbBedragcode->findText(stored.bedragcode)));
    cmbCategorie->setCurrentIndex(std::max(0, cmbCategorie->findText(stored.cat)));
}

void TStandardDlg::save()
{
    // Starting from the stored values keeps the old letter for a group whose checkedId is -1
    // because nothing in it is checked.
    StandardValues values = ReadStandardValues();
    const int method = grpBetaalwijze->checkedId();
    // The range check also skips an id that has no letter at its position.
    if (method >= 0 && method < PaymentMethodLetters.size())
        values.betaalwijze = PaymentMethodLetters.at(method);
    const int period = grpBetaalperiode->checkedId();
    if (period >= 0 && period < periodLetters.size())
        values.betaalperiode = periodLetters.at(period);
    // The empty first entry is saved as an empty code.
    values.bedragcode = cmbBedragcode->currentText().trimmed();
    values.cat = cmbCategorie->currentText().trimmed();
    // When the write fails, nothing further happens and the choices stay on screen.
    if (WriteStandardValues(values))
        accept();
}
