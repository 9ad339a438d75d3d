#pragma once

#include <QDialog>

class Connection;
class QLineEdit;
class QPushButton;

// "Quorix 6 - ZWARO Export": the exchange folder and the export of the
// changed members to the tennis federation's file.
class TfrmZwaroExport : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmZwaroExport(Connection &connection, QWidget *parent = nullptr);

    QLineEdit *edtExportMap = nullptr;
    QPushButton *btnExporteren = nullptr;
    QPushButton *btnSluiten = nullptr;

private:
    void edtExportMapChange(bool askToOverwrite);
    void chooseFolder();
    void btnExporterenClick();
    void saveFolder();

    Connection &connection;
    QString clubNumber;
    QString settledFolder;
    bool folderSaved = false;
};
