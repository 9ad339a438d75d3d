/*
 * Edits the page layout of one kind of combined form and shows a live preview of it. The
 * constructor loads the stored layout and the portrait printer page once, builds the controls and
 * shows the layout. Every change to a switchable box or a position spin redraws the preview from
 * shownLayout. showLayout fills all controls with signals blocked and then redraws once. On OK the
 * layout is corrected, each correction message is shown, and the corrected values are put back on
 * screen; the dialog closes only when saving succeeds.
 */
#include "CombiDlg.h"

#include "PagePreviews.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Layout 1 maps to Donations and 2 to InvoiceLetters; any other value maps to Invoices. The
// initializers depend on the declaration order in the header: combiKind is set before loaded reads
// it.
TCombiDlg::TCombiDlg(int layout, QWidget *parent)
    : QDialog(parent)
    , combiKind(layout == 1 ? CombiKind::Donations : (layout == 2 ? CombiKind::InvoiceLetters : CombiKind::Invoices))
    , loaded(LoadCombiLayout(combiKind))
    , page(CurrentPrinterPage(false))
{
    // The page is read in portrait once at construction, so a printer chosen while the dialog is
    // open is not seen.
    setObjectName(QStringLiteral("CombiDlg"));
    setWindowTitle(CombiCaption(combiKind));

    cbTitel = new QCheckBox(QStringLiteral("Titel afdrukken"), this);
    cbTekst = new QCheckBox(QStringLiteral("Vrije tekst afdrukken"), this);
    cbNaw = new QCheckBox(QStringLiteral("Naw afdrukken"), this);
    cbNotaregels = new QCheckBox(QStringLiteral("Notaregels"), this);
    cbAcceptgiro = new QCheckBox(QStringLiteral("Acceptgirokaart"), this);
    // What the form is made of is fixed; only the free parts can be switched.
    cbNotaregels->setEnabled(false);
    // Of the five boxes, only title, text and naw are connected, because only those can change.
    cbAcceptgiro->setEnabled(false);
    for (QCheckBox *check : {cbTitel, cbTekst, cbNaw})
        connect(check, &QCheckBox::toggled, this, &TCombiDlg::updatePreview);

    // The limits are given in hundredths. The maximum text height and naw top depend on the kind
    // of form.
    spTekstTop = positionSpin(TextTopMinimum, TextTopMaximum);
    spTekstHoogte = positionSpin(TextHeightMinimum, MaximumTextHeight(combiKind));
    spNawTop = positionSpin(NawTopMinimum, MaximumNawTop(combiKind));
    spNawLeft = positionSpin(NawLeftMinimum, NawLeftMaximum);

    previewWidget = new CombiPreview(this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TCombiDlg::accept);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TCombiDlg::reject);

    auto *form = new QFormLayout;
    for (QCheckBox *check : {cbTitel, cbTekst, cbNaw, cbNotaregels, cbAcceptgiro})
        form->addRow(QString(), check);
    form->addRow(QStringLiteral("Tekst boven"), spTekstTop);
    form->addRow(QStringLiteral("Tekst hoogte"), spTekstHoogte);
    form->addRow(QStringLiteral("Naw boven"), spNawTop);
    form->addRow(QStringLiteral("Naw links"), spNawLeft);
    auto *settings = new QVBoxLayout;
    settings->addLayout(form);
    settings->addStretch();
    settings->addWidget(MakeOkCancelRow(btnOK, btnAnnuleren, this));
    auto *layoutBox = new QHBoxLayout(this);
    layoutBox->addLayout(settings);
    layoutBox->addWidget(previewWidget, 1);

    showLayout(loaded);
}

QDoubleSpinBox *TCombiDlg::positionSpin(int minimum, int maximum)
{
    auto *spin = new QDoubleSpinBox(this);
    spin->setDecimals(2);
    spin->setSingleStep(0.1);
    // For example, a limit of 150 hundredths shows as 1.50 cm.
    spin->setRange(minimum / 100.0, maximum / 100.0);
    connect(spin, &QDoubleSpinBox::valueChanged, this, &TCombiDlg::updatePreview);
    return spin;
}

void TCombiDlg::showLayout(const CombiLayout &layout)
{
    {
        // Without blockers, each setter would redraw the preview from a half-filled layout. The
        // inner scope releases them before the single updatePreview below.
        const QSignalBlocker blockers[] = {QSignalBlocker(cbTitel),       QSignalBlocker(cbTekst),
                                           QSignalBlocker(cbNaw),         QSignalBlocker(spTekstTop),
                                           QSignalBlocker(spTekstHoogte), QSignalBlocker(spNawTop),
                                           QSignalBlocker(spNawLeft)};
        cbTitel->setChecked(layout.printTitle);
        cbTekst->setChecked(layout.printText);
        cbNaw->setChecked(layout.printNaw);
        // Shows whether this kind prints invoice lines, not a stored setting. The box is not
        // connected, so it needs no blocker.
        cbNotaregels->setChecked(PrintsInvoiceLines(combiKind));
        cbAcceptgiro->setChecked(layout.printOla);
        spTekstTop->setValue(layout.textTop / 100.0);
        spTekstHoogte->setValue(layout.textHeight / 100.0);
        spNawTop->setValue(layout.nawTop / 100.0);
        spNawLeft->setValue(layout.nawLeft / 100.0);
    }
    updatePreview();
}

CombiLayout TCombiDlg::shownLayout() const
{
    // Starts from the loaded layout so that fields without a control, such as printOla, keep their
    // stored values.
    CombiLayout layout = loaded;
    layout.printTitle = cbTitel->isChecked();
    layout.printText = cbTekst->isChecked();
    layout.printNaw = cbNaw->isChecked();
    // Spin values in cm are rounded to whole hundredths, so 2.345 can end up as either 234 or 235.
    layout.textTop = HundredthsFromCentimetres(spTekstTop->value());
    layout.textHeight = HundredthsFromCentimetres(spTekstHoogte->value());
    layout.nawTop = HundredthsFromCentimetres(spNawTop->value());
    layout.nawLeft = HundredthsFromCentimetres(spNawLeft->value());
    return layout;
}

void TCombiDlg::updatePreview()
{
    previewWidget->setForm(combiKind, shownLayout(), page);
}

void TCombiDlg::accept()
{
    CombiLayout layout = shownLayout();
    // CorrectCombiLayout may change the layout in place. It returns one stored message key per
    // correction, and each is shown in turn.
    for (const QString &key : CorrectCombiLayout(combiKind, layout, page.height))
        ShowStoredMessage(key);
    // Puts the corrected values on screen before saving, so they are visible even if saving fails
    // and the dialog stays open.
    showLayout(layout);
    // A failed save leaves the dialog open with the corrected layout shown.
    if (!SaveCombiLayout(combiKind, layout))
        return;
    QDialog::accept();
}
