/*
 * Builds the dialog for the changed-records file as four stacked buttons: Sluiten rejects the
 * dialog and Afgehandeld runs markAllHandled. The two file buttons start disabled and stay inert
 * until setFileCommands hands them callables, so the dialog can exist before those commands are
 * known. markAllHandled asks for confirmation first, then runs the stored procedure and re-reads
 * the member datasets.
 */
#include "BeheerGewijzigdeRecords.h"

#include "core/HelpFiles.h"
#include "members/DmLeden.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/ui/WidgetKit.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {} // namespace

TfrmBeheerGewijzigdeRecords::TfrmBeheerGewijzigdeRecords(TdmLeden &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("frmBeheerGewijzigdeRecords"));
    setWindowTitle(QStringLiteral("Beheer gewijzigde records"));
    setProperty("helpContext", HelpContext::ChangedRecords);

    btnAanmaken =
        MakeButton(QStringLiteral("btnAanmaken"), QStringLiteral("Bestand met gewijzigde records aanmaken"), this);
    btnInlezen = MakeButton(QStringLiteral("btnInlezen"),
                            QStringLiteral("Inlezen van een bestand met gewijzigde records"), this);
    // Writing and reading the changes file live with the exports (setFileCommands).
    btnAanmaken->setEnabled(false);
    btnInlezen->setEnabled(false);
    btnAfgehandeld = MakeButton(QStringLiteral("btnAfgehandeld"),
                                QStringLiteral("Alle wijzigingen als afgehandeld beschouwen"), this);
    btnSluiten = MakeButton(QStringLiteral("btnSluiten"), QStringLiteral("Sluiten"), this);
    connect(btnAfgehandeld, &QPushButton::clicked, this, &TfrmBeheerGewijzigdeRecords::markAllHandled);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    for (QPushButton *button : {btnAanmaken, btnInlezen, btnAfgehandeld, btnSluiten})
        layout->addWidget(button);
}

void TfrmBeheerGewijzigdeRecords::markAllHandled()
{
    if (!AskConfirmation(QStringLiteral("Alle wijzigingen op de ledenkaarten van het huidige") + QStringLiteral("\n") +
                         QStringLiteral("bestand zullen als afgehandeld worden beschouwd") + QStringLiteral("\n") +
                         QStringLiteral("Doorgaan")))
        return;
    // The member datasets are re-read only when the procedure reports success; it is called with
    // no values.
    if (ExecuteProcValues(QStringLiteral("SP_LEDEN_GEWIJZIGD_AFGEHANDELD"), {}))
        data.RefreshMemberDatasets();
}

void TfrmBeheerGewijzigdeRecords::setFileCommands(const std::function<void()> &write, const std::function<void()> &read)
{
    // Each call adds another connection, so calling this twice leaves both pairs of handlers
    // attached to the buttons.
    connect(btnAanmaken, &QPushButton::clicked, this, write);
    connect(btnInlezen, &QPushButton::clicked, this, read);
    // An empty std::function leaves its button disabled, so passing {} for one command keeps only
    // that button off.
    btnAanmaken->setEnabled(bool(write));
    btnInlezen->setEnabled(bool(read));
}
