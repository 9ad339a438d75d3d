#pragma once

#include "conversion/DmImport.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// The dBase import: the file, its fields, the member fields with the
// mapping made so far ("ADRES => STRAAT"), and the import itself.
class TfrmImport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImport(TdmImport &import, Connection &connection, QWidget *parent = nullptr);

    QLineEdit *fileEdit() const { return bestandsnaamEdit; }
    QPushButton *browseButton() const { return kiesButton; }
    QListWidget *importList() const { return importVelden; }
    QListWidget *targetList() const { return quorixVelden; }
    QPushButton *mapButton() const { return koppelButton; }
    QPushButton *unmapButton() const { return ontkoppelButton; }
    QPushButton *okButton() const { return startButton; }
    QPushButton *cancelButton() const { return annulerenButton; }

    // Opens a file as "..." does after the file dialog.
    bool openFile(const QString &fileName);
    // The mapping as the target list shows it.
    ImportMapping mapping() const;
    void map();
    void unmap();
    void runImport();

private:
    void updateOk();
    char importType(const QString &field) const;

    TdmImport &import;
    QList<ImportTarget> targets;
    QList<DbfField> fileFields;
    QString fileName;
    QLineEdit *bestandsnaamEdit;
    QPushButton *kiesButton;
    QListWidget *importVelden;
    QListWidget *quorixVelden;
    QPushButton *koppelButton;
    QPushButton *ontkoppelButton;
    QPushButton *startButton;
    QPushButton *annulerenButton;
};
