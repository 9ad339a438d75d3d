#include "AccountHolderPages.h"

#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "members/MemberRecordRules.h"
#include "shared/MemberRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

const QString Bgnummer = QStringLiteral("BGNUMMER");

QString textOf(const ClientDataset &rows, const QString &field)
{
    return rows.value(field).toString();
}

QLineEdit *makeEdit(const QString &objectName, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setMaxLength(maxLength);
    return edit;
}

QLabel *makeNumberLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblBgnummer"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Opens the dataset when closed and puts the row of the account number in
// edit, or a new row for it in insert. An edit left unsaved is dropped
// first, so that moving to another row never posts it.
bool editRowOf(ClientDataset &rows, const QString &number)
{
    if (!rows.isOpen() && !rows.open()) {
        Prompter::current().warning(rows.lastError());
        return false;
    }
    if (rows.state() != DatasetState::Browse)
        rows.cancel();
    const bool onRow = !rows.isEmpty() && textOf(rows, Bgnummer).trimmed() == number;
    if (onRow || rows.locate(Bgnummer, {number}))
        return rows.edit();
    return rows.insert() && rows.setValue(Bgnummer, number);
}

// The account number of the member on the card; empty after showing the
// stored message when it is blank.
QString memberAccountNumber(TdmLeden &data)
{
    const ClientDataset &member = data.MutatieLeden;
    const QString number = member.isOpen() ? textOf(member, Bgnummer).trimmed() : QString();
    if (number.isEmpty())
        ShowStoredMessage(QStringLiteral("LeegBgNr"));
    return number;
}

// Writes a typed text into the field when it differs from the row's value,
// so that a field left alone keeps its NULL.
bool writeText(ClientDataset &rows, const QString &field, const QString &text)
{
    return text == textOf(rows, field) || rows.setValue(field, text);
}

} // namespace

// --- Afwijkend adres ----------------------------------------------------------------

TAfwijkendAdresPage::TAfwijkendAdresPage(TdmLeden &data, QWidget *parent)
    : TUserDlgPage(Caption, 0, parent)
    , data(data)
    , lblBgnummer(makeNumberLabel(this))
    , edStraat(makeEdit(QStringLiteral("edStraat"), 22, this))
    , edHuisnummer(makeEdit(QStringLiteral("edHuisnummer"), 5, this))
    , edToevoeging(makeEdit(QStringLiteral("edToevoeging"), 6, this))
    , edPostcode(makeEdit(QStringLiteral("edPostcode"), 7, this))
    , edPlaats(makeEdit(QStringLiteral("edPlaats"), 19, this))
{
    setObjectName(QStringLiteral("AfwijkendAdresPage"));
    edHuisnummer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), edHuisnummer));
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Bank/gironr"), lblBgnummer);
    layout->addRow(QStringLiteral("Straat"), edStraat);
    layout->addRow(QStringLiteral("Nummer"), edHuisnummer);
    layout->addRow(QStringLiteral("Toevoeging"), edToevoeging);
    layout->addRow(QStringLiteral("Postcode"), edPostcode);
    layout->addRow(QStringLiteral("Plaats"), edPlaats);

    // A valid postcode is formatted and fills the place as soon as it is
    // typed, so that the place can still be changed before OK; an invalid
    // one is dealt with on OK.
    connect(edPostcode, &QLineEdit::editingFinished, this, [this] {
        if (this->data.AfwAdres.isEditing() && IsValidPostcode(FormatPostcode(edPostcode->text(), true)))
            applyPostcode();
    });
}

QWidget *TAfwijkendAdresPage::initialFocus() const
{
    return edStraat;
}

void TAfwijkendAdresPage::pageShown()
{
    showRow();
}

void TAfwijkendAdresPage::showRow()
{
    const ClientDataset &rows = data.AfwAdres;
    lblBgnummer->setText(textOf(rows, Bgnummer));
    edStraat->setText(textOf(rows, QStringLiteral("STRAAT")));
    edHuisnummer->setText(textOf(rows, QStringLiteral("HUISNUMMER")));
    edToevoeging->setText(textOf(rows, QStringLiteral("TOEVOEGING")));
    edPostcode->setText(textOf(rows, QStringLiteral("POSTCODE")));
    edPlaats->setText(textOf(rows, QStringLiteral("PLAATS")));
}

// A changed postcode goes through the module's postcode change: formatted,
// and the place filled from the postcode table. A refused one leaves the
// row as it was, so that OK checks it again.
bool TAfwijkendAdresPage::applyPostcode()
{
    ClientDataset &rows = data.AfwAdres;
    const QString field = QStringLiteral("POSTCODE");
    const QString typed = edPostcode->text();
    if (typed == textOf(rows, field))
        return true;
    const QVariant previous = rows.value(field);
    const QString placeBefore = textOf(rows, QStringLiteral("PLAATS"));
    rows.setValue(field, typed);
    if (ShowIfFailed(data.CheckAccountHolderField(field))) {
        rows.setValue(field, previous);
        edPostcode->setFocus();
        return false;
    }
    edPostcode->setText(textOf(rows, field));
    // Only a place the postcode table gave replaces the one typed.
    const QString place = textOf(rows, QStringLiteral("PLAATS"));
    if (place != placeBefore)
        edPlaats->setText(place);
    return true;
}

bool TAfwijkendAdresPage::applyHouseNumber()
{
    ClientDataset &rows = data.AfwAdres;
    const QString field = QStringLiteral("HUISNUMMER");
    const QString typed = edHuisnummer->text().trimmed();
    if (typed == textOf(rows, field))
        return true;
    const QVariant previous = rows.value(field);
    rows.setValue(field, typed.isEmpty() ? QVariant() : QVariant(typed.toInt()));
    if (ShowIfFailed(data.CheckHuisnummer(rows, field))) {
        rows.setValue(field, previous);
        edHuisnummer->setFocus();
        return false;
    }
    return true;
}

bool TAfwijkendAdresPage::acceptPage()
{
    ClientDataset &rows = data.AfwAdres;
    if (!rows.isEditing() && !editRowOf(rows, lblBgnummer->text()))
        return false;
    if (!applyPostcode() || !applyHouseNumber())
        return false;
    const QList<std::pair<QString, QLineEdit *>> texts{{QStringLiteral("STRAAT"), edStraat},
                                                       {QStringLiteral("TOEVOEGING"), edToevoeging},
                                                       {QStringLiteral("PLAATS"), edPlaats}};
    for (const auto &[field, edit] : texts) {
        if (!writeText(rows, field, edit->text()) || ShowIfFailed(data.CheckAccountHolderField(field))) {
            edit->setFocus();
            return false;
        }
    }
    // Invoices and receipts print NUMMER: it follows number and addition
    // whenever they are typed, and keeps a text of its own otherwise.
    const QVariant number = rows.value(QStringLiteral("HUISNUMMER"));
    const QVariant addition = rows.value(QStringLiteral("TOEVOEGING"));
    if (rows.state() == DatasetState::Insert ||
        number.toString() != rows.oldValue(QStringLiteral("HUISNUMMER")).toString() ||
        addition.toString() != rows.oldValue(QStringLiteral("TOEVOEGING")).toString())
        rows.setValue(QStringLiteral("NUMMER"), HouseNumberText(number, addition));
    return rows.post();
}

// --- Te naamstelling ------------------------------------------------------------------

TTeNaamstellingPage::TTeNaamstellingPage(TdmLeden &data, QWidget *parent)
    : TUserDlgPage(Caption, 0, parent)
    , data(data)
    , lblBgnummer(makeNumberLabel(this))
    , edNaam(makeEdit(QStringLiteral("edNaam"), 35, this))
    , edPlaats(makeEdit(QStringLiteral("edPlaats"), 19, this))
{
    setObjectName(QStringLiteral("TeNaamstellingPage"));
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Gironummer"), lblBgnummer);
    layout->addRow(QStringLiteral("Naam"), edNaam);
    layout->addRow(QStringLiteral("Plaats"), edPlaats);
}

QWidget *TTeNaamstellingPage::initialFocus() const
{
    return edNaam;
}

void TTeNaamstellingPage::pageShown()
{
    const ClientDataset &rows = data.TeNaam;
    cleared = false;
    lblBgnummer->setText(textOf(rows, Bgnummer));
    edNaam->setText(textOf(rows, QStringLiteral("NAAM")));
    edPlaats->setText(textOf(rows, QStringLiteral("PLAATS")));
}

bool TTeNaamstellingPage::acceptPage()
{
    ClientDataset &rows = data.TeNaam;
    if (!rows.isEditing() && !editRowOf(rows, lblBgnummer->text()))
        return false;
    if (!writeText(rows, QStringLiteral("NAAM"), edNaam->text()) ||
        !writeText(rows, QStringLiteral("PLAATS"), edPlaats->text()))
        return false;
    return data.PostAccountHolderName(&cleared);
}

// --- Commands of the member card ----------------------------------------------------

bool EditDeviatingAddress(TdmLeden &data, QWidget *parent)
{
    const QString number = memberAccountNumber(data);
    ClientDataset &rows = data.AfwAdres;
    if (number.isEmpty() || !editRowOf(rows, number))
        return false;
    TUserDlg dialog(parent);
    const bool saved = dialog.execPage(dialog.addPage<TAfwijkendAdresPage>(data));
    if (!saved)
        rows.cancel();
    if (rows.state() == DatasetState::Browse)
        rows.refresh();
    return saved;
}

AccountHolderNameOutcome EditAccountHolderName(TdmLeden &data, QWidget *parent)
{
    AccountHolderNameOutcome outcome;
    const QString number = memberAccountNumber(data);
    if (number.isEmpty())
        return outcome;
    if (!number.startsWith(u'P', Qt::CaseInsensitive)) {
        ShowStoredMessage(QStringLiteral("OnlyPostNr"));
        return outcome;
    }
    ClientDataset &rows = data.TeNaam;
    if (!editRowOf(rows, number))
        return outcome;
    TUserDlg dialog(parent);
    auto *page = dialog.addPage<TTeNaamstellingPage>(data);
    outcome.saved = dialog.execPage(page);
    if (!outcome.saved) {
        rows.cancel();
        return outcome;
    }
    outcome.statusCleared = page->statusCleared();
    if (outcome.statusCleared) {
        // The status is saved already; the member's row only has to show it.
        ClientDataset &member = data.MutatieLeden;
        if (member.isEditing())
            member.setValue(QStringLiteral("PB_STATUS"), QVariant());
        else
            member.refresh();
    }
    return outcome;
}
