#pragma once

#include "FrmConversie.h"

#include <QWidget>

class Connection;
class QLabel;
class QPushButton;

// The conversion program's main window: the conversion of version-5 data,
// the dBase import, and the status of the database. Both functions are
// open only while the database holds no members and no conversion mark.
class TMainform : public QWidget
{
    Q_OBJECT
public:
    TMainform(Connection &connection, const TfrmConversie::Settings &settings, QWidget *parent = nullptr);

    QPushButton *conversionButton() const { return conversieButton; }
    QPushButton *importButton() const { return importerenButton; }
    QPushButton *quitButton() const { return afsluitenButton; }
    QLabel *statusPanel() const { return status; }

    // Runs the start check again and enables the buttons after it.
    void checkDatabase();
    void openConversion();
    void openImport();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Connection &connection;
    TfrmConversie::Settings settings;
    QPushButton *conversieButton;
    QPushButton *importerenButton;
    QPushButton *afsluitenButton;
    QLabel *status;
};

// The program with windows: opens the database of the INI file (iniPath as
// --ini gave it) and shows the main window. The exit status of the program.
int RunConversionProgram(const QString &iniPath);
