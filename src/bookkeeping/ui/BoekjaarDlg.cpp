/*
 * Builds the year-end closing dialog and runs the two bookkeeping commands that delete data. The
 * dialog explains the step, asks for the year to close and which paid invoices to delete, and
 * turns those choices into YearEndOptions. RunYearEnd first asks the user to confirm that the
 * printouts are made, then shows the dialog and hands its options to SluitBoekjaar with a progress
 * dialog, reporting the result or the error. RunBookkeepingReset skips the dialog and, after one
 * confirmation, calls BoekhoudingOpNul on the default connection.
 */
#include "BoekjaarDlg.h"

#include "core/ui/ProgressDlg.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TBoekjaarDlg::TBoekjaarDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoekjaarDlg"));
    setWindowTitle(QStringLiteral("Boekjaar afsluiten"));
    auto *layout = new QVBoxLayout(this);
    // Each line returned by YearEndAnnouncement gets its own wrapping label, in the order given.
    for (const QString &line : YearEndAnnouncement()) {
        auto *label = new QLabel(line, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto *backup = new QLabel(QStringLiteral("Er wordt eerst automatisch een backup van de database gemaakt; "
                                             "mutaties na het afgesloten jaar blijven staan."),
                              this);
    backup->setWordWrap(true);
    layout->addWidget(backup);
    spnJaar = new QSpinBox(this);
    spnJaar->setObjectName(QStringLiteral("spnJaar"));
    spnJaar->setRange(1900, 9998);
    // Defaults to the year before today, e.g. 2023 when run during 2024.
    spnJaar->setValue(Today().year() - 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Af te sluiten boekjaar (t/m 31-12)"), spnJaar);
    layout->addLayout(form);
    chkNotas = new QCheckBox(QStringLiteral("Alle betaalde nota's zullen worden verwijderd"), this);
    chkNotas->setObjectName(QStringLiteral("chkNotas"));
    // Checked before the toggled connection below exists, so this change does not touch
    // chkDonaties, which starts unchecked and enabled.
    chkNotas->setChecked(true);
    chkDonaties = new QCheckBox(QStringLiteral("..... inclusief de niet-gebruikte donatie-nota's"), this);
    chkDonaties->setObjectName(QStringLiteral("chkDonaties"));
    chkKosten = new QCheckBox(QStringLiteral("Alle betaalde kosten-facturen zullen worden verwijderd"), this);
    chkKosten->setObjectName(QStringLiteral("chkKosten"));
    chkKosten->setChecked(true);
    // Unticking chkNotas clears and disables chkDonaties. Ticking chkNotas enables chkDonaties
    // again but leaves it unticked.
    connect(chkNotas, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            chkDonaties->setChecked(false);
        chkDonaties->setEnabled(on);
    });
    layout->addWidget(chkNotas);
    layout->addWidget(chkDonaties);
    layout->addWidget(chkKosten);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

YearEndOptions TBoekjaarDlg::options() const
{
    YearEndOptions options;
    // The closing date is always 31 December of the chosen year, e.g. 2023 gives 31-12-2023.
    options.closingDate = QDate(spnJaar->value(), 12, 31);
    options.deletePaidInvoices = chkNotas->isChecked();
    // Tested together with chkNotas, so a ticked donation box never counts without invoice
    // deletion, even if the toggle handler did not run.
    options.includeUnusedDonationInvoices = chkNotas->isChecked() && chkDonaties->isChecked();
    options.deletePaidPurchaseInvoices = chkKosten->isChecked();
    return options;
}

bool RunYearEnd(QWidget *parent)
{
    // The '\r' characters split the question into lines. Declining returns false before the dialog
    // is built.
    if (!AskConfirmation(
            QStringLiteral("Druk eerst de mutaties van alle grootboekrekeningen af en\rmaak een afdruk van "
                           "de afschrijvingen en de balans/V&W-rekening\rDoorgaan")))
        return false;
    TBoekjaarDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The progress dialog is passed to SluitBoekjaar, which runs while the wait cursor is shown.
    TProgressDlg progress(parent);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const YearEndResult result =
        SluitBoekjaar(*Connection::defaultConnection(), ReadBookkeepingSettings(), dialog.options(), &progress);
    // The cursor is restored before any message box, so the error or the result is not shown under
    // a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        ShowError(result.error);
        return false;
    }
    ShowInformation(QStringLiteral("Boekjaar afsluiten"),
                    QStringLiteral("Boekjaar is afgesloten\rResultaat op Eigen vermogen: %1\rBackup: %2")
                        .arg(result.result.toDisplayString(), result.backupFile));
    return true;
}

// The parent is unused. The confirmation is the only question asked, and no progress dialog is
// shown for the reset.
bool RunBookkeepingReset(QWidget *)
{
    if (!AskConfirmation(QStringLiteral("Alle nota's, betalingskenmerken, mutaties, afschrijvingen\ren kostenfacturen "
                                        "zullen worden verwijderd en de \rgrootboeksaldi worden op nul gesteld.\r"
                                        "Er wordt eerst een backup gemaakt.\rDoorgaan")))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ResetResult result = BoekhoudingOpNul(*Connection::defaultConnection());
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        ShowError(result.error);
        return false;
    }
    ShowInformation(QStringLiteral("Boekhouding"),
                    QStringLiteral("Boekhouding is op nul gesteld\rBackup: %1").arg(result.backupFile));
    return true;
}
