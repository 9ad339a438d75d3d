#pragma once

#include "core/ui/UserDlg.h"
#include "export/ExportDataset.h"

#include <functional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The page "&Exporteren" of the parameter dialog: the file format and the
// file name. OK stays disabled until a file name has been chosen.
class TExportPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("&Exporteren");

    explicit TExportPage(QWidget *parent = nullptr);

    ExportFormat format() const;
    void setFormatItem(int itemIndex);
    QString fileName() const;
    // Shows the name and makes the page complete when it is not blank.
    void setFileName(const QString &name);

    // Asks for the file name with the save dialog; the filter is the chosen
    // format's entry followed by "|Alle bestanden|*.*".
    void chooseFile();
    // How the save dialog is shown (filter in "Naam|*.ext|..." form, default
    // suffix, current name); tests replace it.
    using FileChooser = std::function<QString(QWidget *parent, const QString &filter, const QString &defaultSuffix,
                                              const QString &current)>;
    void setFileChooser(const FileChooser &chooser) { fileChooser = chooser; }

    QButtonGroup *formatGroup() const { return grpFormaat; }
    QLineEdit *fileNameEdit() const { return edtBestandsnaam; }
    QPushButton *browseButton() const { return btnZoek; }

    void pageShown() override;

private:
    void formatChosen();

    QButtonGroup *grpFormaat = nullptr;
    QLineEdit *edtBestandsnaam = nullptr;
    QPushButton *btnZoek = nullptr;
    FileChooser fileChooser;
};

// "Naam|*.ext|Alle bestanden|*.*" as a file dialog's name filters.
QString FileDialogFilter(const QString &filter);
