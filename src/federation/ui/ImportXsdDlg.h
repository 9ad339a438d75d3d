#pragma once

#include "federation/SchemaImport.h"
#include "federation/SchemaServer.h"

#include <QDialog>

class Connection;
class QLineEdit;
class QPushButton;
class QStatusBar;

// "Import van Kolibri definities": imports one schema file, or every new
// schema from the federation's schema web site.
class TfrmImportXSD : public QDialog
{
    Q_OBJECT

public:
    TfrmImportXSD(Connection &connection, const SchemaServerOptions &server, QWidget *parent = nullptr);

private:
    void browse();
    void importFile();
    void importFromServer();
    void updateButtons();
    void busy(bool on, const QString &status);

    Connection &connection;
    SchemaServerOptions server;
    QLineEdit *fileEdit;
    QPushButton *importButton;
    QPushButton *internetButton;
    QPushButton *closeButton;
    QStatusBar *statusBar;
};

// What the user is told after a schema import: the error, the warning that
// the schema is stored already, or nothing; plus the note on new fields.
void ShowSchemaImportResult(const SchemaImportResult &result);
