/*
 * Declares TCombiDlg, the dialog for the layout of a combined form. It keeps the kind of form, the
 * layout as stored and the page as it was at construction. The accessors hand out the controls
 * themselves, so code outside can read and set them directly.
 */
#pragma once

#include "reports/CombiLayout.h"
#include "reports/LabelGeometry.h"

#include <QDialog>

class CombiPreview;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;

// The page layout of a combined form: invoices with an acceptgiro (layout
// 0), donation forms (1) or invoice letters (2), with a preview.
class TCombiDlg : public QDialog
{
    Q_OBJECT

public:
    // Layout 1 gives donation forms, 2 gives invoice letters, and any other value gives invoices.
    explicit TCombiDlg(int layout, QWidget *parent = nullptr);

    CombiKind kind() const { return combiKind; }
    // The layout as the controls show it.
    CombiLayout shownLayout() const;

    QCheckBox *titleCheck() const { return cbTitel; }
    QCheckBox *textCheck() const { return cbTekst; }
    QCheckBox *nawCheck() const { return cbNaw; }
    QCheckBox *linesCheck() const { return cbNotaregels; }
    QCheckBox *acceptgiroCheck() const { return cbAcceptgiro; }
    QDoubleSpinBox *textTopSpin() const { return spTekstTop; }
    QDoubleSpinBox *textHeightSpin() const { return spTekstHoogte; }
    QDoubleSpinBox *nawTopSpin() const { return spNawTop; }
    QDoubleSpinBox *nawLeftSpin() const { return spNawLeft; }
    CombiPreview *preview() const { return previewWidget; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }

    void accept() override;

private:
    QDoubleSpinBox *positionSpin(int minimum, int maximum);
    void showLayout(const CombiLayout &layout);
    void updatePreview();

    CombiKind combiKind;
    // The layout as stored; shownLayout copies it, so fields that have no control keep their
    // values.
    CombiLayout loaded;
    // The portrait printer page at construction, used for the preview and for the height limit on
    // OK.
    PrinterPage page;

    QCheckBox *cbTitel = nullptr;
    QCheckBox *cbTekst = nullptr;
    QCheckBox *cbNaw = nullptr;
    QCheckBox *cbNotaregels = nullptr;
    QCheckBox *cbAcceptgiro = nullptr;
    QDoubleSpinBox *spTekstTop = nullptr;
    QDoubleSpinBox *spTekstHoogte = nullptr;
    QDoubleSpinBox *spNawTop = nullptr;
    QDoubleSpinBox *spNawLeft = nullptr;
    CombiPreview *previewWidget = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
};
