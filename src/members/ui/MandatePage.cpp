/*
 * Shows and edits the direct-debit mandate of one saved member. pageShown reads the mandate
 * through ReadMandate and fills the reference, the signature date as text and the sequence label.
 * acceptPage checks the date, then writes reference and date together through SetMandate. If
 * either step refuses, focus goes to the offending edit and the page stays open. EditMandate opens
 * the page only when a mandate can already be read for the record.
 */
#include "MandatePage.h"

#include "sepa/Mandates.h"
#include "shared/DateRules.h"
#include "shared/Prompter.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Only SequenceType::First gives the FRST text; every other value is shown as recurring (RCUR).
QString sequenceText(SequenceType sequence)
{
    return sequence == SequenceType::First ? QStringLiteral("Eerste incasso (FRST)")
                                           : QStringLiteral("Doorlopende incasso (RCUR)");
}

} // namespace

TMandaatPage::TMandaatPage(Connection &connection, qint64 recordId, QWidget *parent)
    : TUserDlgPage(Caption, 0, parent)
    , connection(connection)
    , recordId(recordId)
    , edKenmerk(new QLineEdit(this))
    , edOndertekend(new QLineEdit(this))
    , lblVolgorde(new QLabel(this))
{
    setObjectName(QStringLiteral("MandaatPage"));
    edKenmerk->setObjectName(QStringLiteral("edKenmerk"));
    edKenmerk->setMaxLength(35);
    // The edit is sized to 24 widths of 'M', which is narrower than the 35 characters it accepts.
    edKenmerk->setMinimumWidth(edKenmerk->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    edOndertekend->setObjectName(QStringLiteral("edOndertekend"));
    edOndertekend->setMaxLength(10);
    lblVolgorde->setObjectName(QStringLiteral("lblVolgorde"));
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Machtigingskenmerk"), edKenmerk);
    layout->addRow(QStringLiteral("Ondertekend op"), edOndertekend);
    layout->addRow(QStringLiteral("Volgende incasso"), lblVolgorde);
}

QWidget *TMandaatPage::initialFocus() const
{
    return edKenmerk;
}

void TMandaatPage::pageShown()
{
    const std::optional<Mandate> mandate = ReadMandate(connection, recordId);
    // Without a mandate the edits keep whatever they held, and nothing is loaded.
    if (!mandate)
        return;
    edKenmerk->setText(mandate->reference);
    edOndertekend->setText(DateToText(mandate->signedOn));
    lblVolgorde->setText(sequenceText(mandate->sequence));
}

bool TMandaatPage::acceptPage()
{
    QString signedOn = edOndertekend->text();
    // On a refused date, focus returns to the date edit and false keeps the page open.
    if (!CheckDate(signedOn, true, false)) {
        edOndertekend->setFocus();
        return false;
    }
    // Writes the text back into the edit, so the edit shows the text that CheckDate approved.
    edOndertekend->setText(signedOn);
    QString error;
    // The reference is stored trimmed. SetMandate fills error when it refuses, and the user sees
    // that message.
    if (!SetMandate(connection, recordId, edKenmerk->text().trimmed(), DateFromText(signedOn), &error)) {
        Prompter::current().warning(error);
        edKenmerk->setFocus();
        return false;
    }
    return true;
}

bool EditMandate(Connection &connection, qint64 recordId, QWidget *parent)
{
    // A record id of 0 or below is a member that was never saved. A saved member whose mandate
    // cannot be read gets the same message.
    if (recordId <= 0 || !ReadMandate(connection, recordId)) {
        Prompter::current().information(
            QStringLiteral("Dit lid heeft nog geen machtiging. Die wordt gemaakt zodra het lid is opgeslagen."));
        return false;
    }
    TUserDlg dialog(parent);
    // addPage builds the page with these arguments, and the dialog's result is passed back to the
    // caller.
    return dialog.execPage(dialog.addPage<TMandaatPage>(connection, recordId));
}
