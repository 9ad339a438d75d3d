/*
 * Declares the import window. It keeps the connection by reference, so the connection must outlive
 * the window; its club number and folder are read once, at construction.
 */
#pragma once

#include <QDialog>

class Connection;
class QLineEdit;
class QPushButton;

// "Quorix 6 - ZWARO Import": reads the tennis federation's return file.
class TfrmZwaroImport : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmZwaroImport(Connection &connection, QWidget *parent = nullptr);

    QLineEdit *edtImportBestand = nullptr;
    QPushButton *btnImporteren = nullptr;
    QPushButton *btnSluiten = nullptr;

private:
    void edtImportBestandChange();
    void chooseFile();
    void btnImporterenClick();

    Connection &connection;
    QString clubNumber;
    QString folder;
};
