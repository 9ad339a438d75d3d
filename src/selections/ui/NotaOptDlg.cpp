/*
 * A dialog for a bulk action on invoices, chosen by a member selection together with an invoice
 * selection: either counting and totalling, or deleting. It owns one selection picker, seeded with
 * standard selections 1 and 13, and its two labels show the picker's result for each kind. Each
 * ellipsis button reopens the picker for its kind. OK runs CountInvoices or DeleteInvoices under a
 * progress dialog and a wait cursor, reports the outcome and closes the dialog.
 */
#include "NotaOptDlg.h"

#include "GetSelDlg.h"

#include "core/ui/ProgressDlg.h"
#include "data/ClientDataset.h"
#include "selections/InvoiceOptions.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds a titled box holding a description label and a button. The button's name is the label's
// name with its first three characters replaced: lblLedenSelectie gives btnLedenSelectie.
QLabel *selectionBox(QWidget *parent, QVBoxLayout *layout, const QString &title, const QString &name,
                     const QString &hint, const std::function<void()> &choose)
{
    auto *box = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(box);
    auto *label = new QLabel(box);
    label->setObjectName(name);
    QPushButton *button = MakeButton(QStringLiteral("btn") + name.mid(3), QStringLiteral(" ..."), box);
    button->setToolTip(hint);
    // The parent is the connection's context, so the callback is disconnected when the dialog is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, parent, choose);
    row->addWidget(label, 1);
    row->addWidget(button);
    layout->addWidget(box);
    return label;
}

} // namespace

TNotaOptDlg::TNotaOptDlg(TdmLeden &data, ClientDataset &selectie, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("TNotaOptDlg"));
    setWindowTitle(QStringLiteral("Selectie-opties voor nota's"));
    // The table is opened here. Otherwise the picker opens and closes it on each read.
    selectie.open();
    selectionPicker = new TGetSelDlg(selectie, this);
    selectionPicker->StandardSelection(1);
    selectionPicker->StandardSelection(13);
    auto *layout = new QVBoxLayout(this);
    const auto choose = [this](SelectionKind kind) {
        if (selectionPicker->Choose(kind))
            showDescriptions();
    };
    lblLeden =
        selectionBox(this, layout, QStringLiteral("Ledenselectie"), QStringLiteral("lblLedenSelectie"),
                     QStringLiteral("Een andere ledenselectie kiezen"), [choose] { choose(SelectionKind::Members); });
    lblNotas =
        selectionBox(this, layout, QStringLiteral("Notaselectie"), QStringLiteral("lblNotaSelectie"),
                     QStringLiteral("Een andere notaselectie kiezen"), [choose] { choose(SelectionKind::Invoices); });
    auto *options = new QGroupBox(QStringLiteral("Opties"), this);
    auto *optionLayout = new QVBoxLayout(options);
    grpOpties = new QButtonGroup(options);
    const QStringList captions{QStringLiteral("&Tellen en totaliseren"), QStringLiteral("&Verwijderen")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions[i], options);
        button->setObjectName(QStringLiteral("rbOptie") + QString::number(i));
        grpOpties->addButton(button, i);
        optionLayout->addWidget(button);
    }
    // Counting is the default. Ids 0 and 1 in the group decide the action in run.
    grpOpties->button(0)->setChecked(true);
    layout->addWidget(options);
    btnOK = MakeButton(QStringLiteral("btnOK"), QStringLiteral("&OK"), this);
    QPushButton *cancel = MakeButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TNotaOptDlg::run);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(MakeOkCancelRow(btnOK, cancel, this));
    setMinimumWidth(420);
    showDescriptions();
}

void TNotaOptDlg::showEvent(QShowEvent *event)
{
    // The picker's results last between uses, so the descriptions are shown again on every show.
    showDescriptions();
    QDialog::showEvent(event);
}

void TNotaOptDlg::showDescriptions()
{
    lblLeden->setText(selectionPicker->result(SelectionKind::Members).description);
    lblNotas->setText(selectionPicker->result(SelectionKind::Invoices).description);
}

void TNotaOptDlg::run()
{
    const bool deleting = grpOpties->checkedId() == 1;
    // Declining the confirmation closes the dialog without running anything.
    if (deleting && !AskConfirmation(QStringLiteral("Bevestig verwijderen nota's"))) {
        accept();
        return;
    }
    // These are references into the picker's results, which stay valid while this dialog lives.
    const SelectionResult &members = selectionPicker->result(SelectionKind::Members);
    const SelectionResult &invoices = selectionPicker->result(SelectionKind::Invoices);
    TProgressDlg progress(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    InvoiceOptionsResult result;
    if (deleting) {
        result = DeleteInvoices(
            data, members, invoices,
            [](const QList<RefusedInvoice> &refused) {
                QString text = QStringLiteral("Deze nota's mogen niet worden verwijderd:");
                for (const RefusedInvoice &invoice : refused.mid(0, 20))
                    text += u'\n' + invoice.notaRecId + QStringLiteral(" (") + invoice.memberName +
                            QStringLiteral("): ") + invoice.reason;
                if (refused.size() > 20)
                    text += QStringLiteral("\n(en nog %1)").arg(refused.size() - 20);
                return AskConfirmation(text + QStringLiteral("\n\nDe overige nota's toch verwijderen"));
            },
            &progress);
    } else {
        result = CountInvoices(data, members, invoices, &progress);
    }
    // The cursor is restored before any message, so the message box shows the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!result.ok)
        Prompter::current().warning(result.error);
    else
        ShowInformation(grpOpties->checkedButton()->text().remove(u'&'),
                        deleting ? InvoiceDeleteText(result) : InvoiceCountText(result));
    // The dialog closes after either outcome, success or error.
    accept();
}
