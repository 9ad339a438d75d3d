/*
 * Declares a three-page dialog for the printed member-list or label definitions, with a
 * definitions page, a lines page for one definition and a sheet page, held in one stacked widget.
 * The dialog keeps the definition kind, a report object, the field catalogue, the current
 * definition name, the sheet geometry and a line-update flag as shared state for the private
 * handlers of each page. The public accessors return the page widgets themselves, so outside code
 * can read or drive every control.
 */
#pragma once

#include "reports/DmReport.h"
#include "reports/FieldCatalogue.h"

#include <QDialog>

// Forward declarations are enough because the header only holds pointers to these classes, which
// keeps the widget headers out of every includer.
class DatasetTableModel;
class LabelSheetPreview;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;

// The definitions of printed member lists or labels: the
// definitions, the lines of one definition chosen from the field catalogue
// and, for labels, the sheet geometry with a preview.
class TInstRepDlg : public QDialog
{
    Q_OBJECT

public:
    // Named page indices, starting at zero and rising by one.
    enum Page { DefinitionsPage = 0, LinesPage = 1, SheetPage = 2 };

    // The kind is fixed at construction and stored in definitionKind, which kind() returns.
    explicit TInstRepDlg(DefinitionKind kind, QWidget *parent = nullptr);
    ~TInstRepDlg() override;

    DefinitionKind kind() const { return definitionKind; }
    // A non-const reference, so callers can change the dialog's own report object and not a copy.
    TdmReport &report() { return dmReport; }
    int currentPage() const;
    QString definitionName() const { return currentName; }
    // Returns a reference to the member, which stays valid only while the dialog lives.
    const EtiketIndeling &sheetGeometry() const { return geometry; }
    const QList<VeldInfo> &catalogue() const { return fieldCatalogue; }

    // The definitions page.
    QListWidget *definitionList() const { return lstDefinities; }
    QPushButton *addDefinitionButton() const { return btnToevoegen; }
    QPushButton *editDefinitionButton() const { return btnWijzigen; }
    QPushButton *deleteDefinitionButton() const { return btnVerwijderen; }
    QPushButton *copyDefinitionButton() const { return btnKopieren; }
    QPushButton *closeButton() const { return btnSluiten; }

    // The lines page.
    QTableView *lineGrid() const { return grdRegels; }
    QComboBox *fieldCombo() const { return cbVeld; }
    QLineEdit *fixedTextEdit() const { return edVasteTekst; }
    QSpinBox *lettersSpin() const { return spLetters; }
    QLineEdit *headingEdit() const { return edKop; }
    QSpinBox *columnSpin() const { return spKolom; }
    QSpinBox *lineSpin() const { return spRegel; }
    QSpinBox *orderSpin() const { return spVolgnr; }
    QCheckBox *totalCheck() const { return cbTotaal; }
    QPushButton *addLineButton() const { return btnVeldToevoegen; }
    QPushButton *deleteLineButton() const { return btnVeldVerwijderen; }
    QPushButton *saveLineButton() const { return btnVeldOK; }
    QPushButton *cancelLineButton() const { return btnVeldAnnuleren; }
    QPushButton *sheetButton() const { return btnPagina; }
    QPushButton *backButton() const { return btnTerug; }

    // The sheet page.
    QSpinBox *lanesSpin() const { return spBanen; }
    QSpinBox *rowsSpin() const { return spRijen; }
    QDoubleSpinBox *labelWidthSpin() const { return spBreedte; }
    QDoubleSpinBox *labelHeightSpin() const { return spHoogte; }
    QDoubleSpinBox *horizontalGapSpin() const { return spTussenBanen; }
    QDoubleSpinBox *verticalGapSpin() const { return spTussenRijen; }
    QDoubleSpinBox *topMarginSpin() const { return spBovenMarge; }
    QDoubleSpinBox *leftMarginSpin() const { return spLinkerMarge; }
    QCheckBox *landscapeCheck() const { return cbLandscape; }
    LabelSheetPreview *sheetPreview() const { return preview; }
    QPushButton *sheetOkButton() const { return btnPaginaOK; }
    QPushButton *sheetCancelButton() const { return btnPaginaAnnuleren; }

    // Overrides the QDialog close path that Escape and the window close use.
    void reject() override;

private:
    QWidget *createDefinitionsPage();
    QWidget *createLinesPage();
    QWidget *createSheetPage();
    // Builds one double spin box with the given lower bound.
    QDoubleSpinBox *centimetreSpin(double minimum);

    // Definitions page.
    void refreshDefinitions(const QString &select = QString());
    QString selectedDefinition() const;
    QString askDefinitionName();
    void addDefinition();
    void editDefinition();
    void deleteDefinition();
    void copyDefinition();
    void openDefinition(const QString &name);

    // Lines page.
    ClientDataset &lines();
    void showCurrentLine();
    void updateLineControls();
    bool ensureEditing();
    void setLineValue(const QString &field, const QVariant &value);
    // Returns a pointer and not a reference, so callers should allow for a null result.
    const VeldInfo *entryOfCurrentLine() const;
    void chooseField(int index);
    void addLine();
    bool saveLine();
    void cancelLine();
    void deleteLine();
    int largestValue(const QString &field) const;
    // Const, so it writes the geometry into the dataset passed in without changing the dialog.
    void writeGeometryInto(ClientDataset &rows) const;
    // Returns a bool that the caller can test before moving away from the lines page.
    bool leaveLines();
    void openSheet();

    // Sheet page.
    void showSheet();
    EtiketIndeling sheetFromControls() const;
    void sheetChanged();
    void orientationChanged(bool landscape);
    void acceptSheet();

    // The dialog's state is held by value: the kind, its report, the catalogue, the open
    // definition's name and the sheet geometry.
    DefinitionKind definitionKind;
    TdmReport dmReport;
    QList<VeldInfo> fieldCatalogue;
    QString currentName;
    EtiketIndeling geometry;
    // Starts false for every new dialog.
    bool updatingLine = false;

    // Every widget pointer below starts null, so it must not be used before the page that holds it
    // is built.
    QStackedWidget *pages = nullptr;
    QListWidget *lstDefinities = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnWijzigen = nullptr;
    QPushButton *btnVerwijderen = nullptr;
    QPushButton *btnKopieren = nullptr;
    QPushButton *btnSluiten = nullptr;

    QLabel *lblDefinitie = nullptr;
    QTableView *grdRegels = nullptr;
    DatasetTableModel *lineModel = nullptr;
    QComboBox *cbVeld = nullptr;
    QLabel *lblVasteTekst = nullptr;
    QLineEdit *edVasteTekst = nullptr;
    QSpinBox *spLetters = nullptr;
    QLineEdit *edKop = nullptr;
    QSpinBox *spKolom = nullptr;
    QSpinBox *spRegel = nullptr;
    QSpinBox *spVolgnr = nullptr;
    QCheckBox *cbTotaal = nullptr;
    QPushButton *btnVeldToevoegen = nullptr;
    QPushButton *btnVeldVerwijderen = nullptr;
    QPushButton *btnVeldOK = nullptr;
    QPushButton *btnVeldAnnuleren = nullptr;
    QPushButton *btnPagina = nullptr;
    QPushButton *btnTerug = nullptr;
    QWidget *linePanel = nullptr;

    QSpinBox *spBanen = nullptr;
    QSpinBox *spRijen = nullptr;
    QDoubleSpinBox *spBreedte = nullptr;
    QDoubleSpinBox *spHoogte = nullptr;
    QDoubleSpinBox *spTussenBanen = nullptr;
    QDoubleSpinBox *spTussenRijen = nullptr;
    QDoubleSpinBox *spBovenMarge = nullptr;
    QDoubleSpinBox *spLinkerMarge = nullptr;
    QCheckBox *cbLandscape = nullptr;
    LabelSheetPreview *preview = nullptr;
    QPushButton *btnPaginaOK = nullptr;
    QPushButton *btnPaginaAnnuleren = nullptr;
};
