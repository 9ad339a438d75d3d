/*
 * Handles members whose cancellation date is on or before a typed date and whose DEBET is zero or
 * NULL, either deleting them or moving them to history. confirm checks the date and asks the
 * question. It then narrows the Leden filter for the run and restores it afterwards. process
 * snapshots the matching RECORD_IDs, and handleMember acts on each one in turn until the first
 * failure. The count handled is shown, and the member datasets are re-read before and after the
 * run.
 */
#include "DelOpzegDlg.h"

#include "core/HelpFiles.h"
#include "members/DmLeden.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/ui/CheckEdit.h"
#include "shared/ui/WidgetKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label text doubles as the start of the confirmation question built in confirm.
const QString dateLabel = QStringLiteral("Alle opzeggingen met een opzegdatum  vóór of op");
// Shared by the cancel button's objectName and the CheckEdit call in eventFilter, so the two names
// cannot drift apart.
const QString cancelButtonName = QStringLiteral("btnAnnuleren");

} // namespace

TDelOpzegDlg::TDelOpzegDlg(TdmLeden &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("DelOpzegDlg"));
    setWindowTitle(QStringLiteral("Verwijderen van opzeggingen"));
    setProperty("helpContext", HelpContext::DeleteCancelled);

    lblDatum = new QLabel(dateLabel, this);
    // Starts at today's date in DateToText form.
    edtDatum = new QLineEdit(DateToText(Today()), this);
    edtDatum->setObjectName(QStringLiteral("edtDatum"));
    // Lets eventFilter check the date each time the edit loses focus.
    edtDatum->installEventFilter(this);
    lblDatum->setBuddy(edtDatum);
    chkHistorie = new QCheckBox(QStringLiteral("Overzetten naar historie"), this);
    chkHistorie->setObjectName(QStringLiteral("chkHistorie"));
    chkHistorie->setChecked(true);
    auto *note = new QLabel(
        QStringLiteral("Alleen leden met een openstaand bedrag gelijk aan nul zullen worden verwerkt"), this);
    note->setWordWrap(true);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    btnAnnuleren->setObjectName(cancelButtonName);
    connect(btnOK, &QPushButton::clicked, this, &TDelOpzegDlg::confirm);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(lblDatum);
    dateRow->addWidget(edtDatum);
    QDialogButtonBox *buttons = MakeOkCancelRow(btnOK, btnAnnuleren, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(chkHistorie);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

bool TDelOpzegDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtDatum && event->type() == QEvent::FocusOut) {
        const QWidget *target = QApplication::focusWidget();
        // The name of the widget taking focus goes to CheckEdit with the cancel button's name; a
        // refused text is stored so confirm does not report the same text a second time.
        if (!CheckEdit(EditCheck::Date, edtDatum, target ? target->objectName() : QString(), {cancelButtonName}))
            refusedText = edtDatum->text();
    }
    // The event is always passed on, so the focus change itself still happens.
    return QDialog::eventFilter(watched, event);
}

void TDelOpzegDlg::confirm()
{
    const QDate date = DateFromText(edtDatum->text());
    // An invalid date keeps the dialog open with nothing changed.
    if (!date.isValid()) {
        // Refused once when the edit was left; pressing Enter checks here.
        if (edtDatum->text() != refusedText && !CheckEdit(EditCheck::Date, edtDatum, QString(), {}))
            refusedText = edtDatum->text();
        return;
    }
    // Rewrites the typed date in DateToText form; for example, a short form becomes the form the
    // filter and the question use.
    edtDatum->setText(DateToText(date));
    // Refreshed before the question, so the filter below runs on current rows.
    data.RefreshMemberDatasets();
    const bool toHistory = chkHistorie->isChecked();
    QString question = dateLabel + u' ' + DateToText(date) + QStringLiteral(" verwijderen");
    if (toHistory)
        question += QStringLiteral("\n") + QStringLiteral("en overzetten naar historie");
    // Answering no closes the dialog as rejected, with no member touched.
    if (!AskConfirmation(question)) {
        reject();
        return;
    }

    ClientDataset &leden = data.Leden;
    if (!leden.isOpen())
        data.OpenMemberDataset(leden);
    // The existing filter and its on/off state are saved so both are put back whatever happens
    // below.
    const QString oldFilter = leden.filter();
    const bool wasFiltered = leden.isFiltered();
    // For 31-12 this keeps rows with an OPZEGDATUM up to and including that day, and only with a
    // DEBET of 0 or NULL, matching the note shown in the dialog.
    const QString condition = QStringLiteral("OPZEGDATUM <= '%1' AND OPZEGDATUM <> NULL AND ((DEBET = 0) OR "
                                             "(DEBET = NULL))")
                                  .arg(DateToText(date));
    // Parenthesised, so that an OR in the existing filter cannot widen it.
    const QString filter =
        oldFilter.trimmed().isEmpty() ? condition : QStringLiteral("(%1) AND (%2)").arg(oldFilter, condition);
    int handled = 0;
    QString error;
    // When the filter is refused its error is shown and handled stays 0.
    if (leden.setFilter(filter, &error) && leden.setFiltered(true))
        handled = process(toHistory);
    else
        Prompter::current().warning(error);
    // Restored on both success and failure paths.
    leden.setFilter(oldFilter);
    leden.setFiltered(wasFiltered);

    // The count is shown even when it is zero.
    ShowInformation(QString(), QStringLiteral("Aantal verwerkte records: %1").arg(handled));
    data.RefreshMemberDatasets();
    // If the dataset has no first row and is closed, it is opened again so the member list is not
    // left shut.
    if (!leden.first() && !leden.isOpen())
        data.OpenMemberDataset(leden);
    accept();
}

int TDelOpzegDlg::process(bool toHistory)
{
    ClientDataset &leden = data.Leden;
    QList<qint64> recordIds;
    // RECORD_IDs are collected before any change, because each removal shifts the positions of the
    // rows after it in the filtered dataset.
    const int idField = leden.fieldIndex(QStringLiteral("RECORD_ID"));
    for (int position = 0; position < leden.recordCount(); ++position)
        recordIds << leden.valueAt(position, idField).toLongLong();
    data.SetWriteHeadAsUserChoice(false);
    int handled = 0;
    for (const qint64 recordId : std::as_const(recordIds)) {
        // A failure has been shown; what was handled stays handled.
        if (!handleMember(recordId, toHistory))
            break;
        ++handled;
    }
    return handled;
}

bool TDelOpzegDlg::handleMember(qint64 recordId, bool toHistory)
{
    ClientDataset &leden = data.Leden;
    // A member that can no longer be found counts as a failure and stops the run.
    if (!leden.locate(QStringLiteral("RECORD_ID"), {recordId}))
        return false;
    // Without history the row is deleted outright.
    if (!toHistory)
        return leden.remove();
    if (!leden.edit())
        return false;
    // Moving to history sets HISTORIE and HOOFDBEW to -1 and clears MEDEBEW.
    leden.setValue(QStringLiteral("HISTORIE"), -1);
    leden.setValue(QStringLiteral("HOOFDBEW"), -1);
    leden.setValue(QStringLiteral("MEDEBEW"), 0);
    // The post neither follows an address change nor registers a federation request for these
    // members.
    MemberSaveOptions options;
    options.followAddressChange = false;
    options.registerFederationRequest = false;
    if (data.PostMember(leden, options))
        return true;
    // Cancelling leaves the dataset out of edit state before the loop stops.
    leden.cancel();
    return false;
}
