#pragma once

#include "FrmLogboek.h"

#include "conversion/DmConversie.h"

#include <QDialog>
#include <QPointer>

class Connection;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// The conversion window: the folder of the old data, whether it holds a
// member file, and the button that converts it. The log window opens while
// the conversion runs.
class TfrmConversie : public QDialog
{
    Q_OBJECT
public:
    struct Settings
    {
        QString databaseFile;
        QString backupFolder;
        QString logFolder;
        QString startFolder;
    };
    TfrmConversie(Connection &connection, const Settings &settings, QWidget *parent = nullptr);
    ~TfrmConversie() override;

    QLineEdit *folderEdit() const { return locatieEdit; }
    QPushButton *convertButton() const { return inlezenButton; }
    QPushButton *closeButton() const { return sluitenButton; }
    QLabel *folderLabel() const { return gevondenLabel; }
    QStatusBar *statusBar() const { return status; }
    TfrmLogboek *logWindow() const { return logboek; }
    const ConversionOutcome &outcome() const { return lastOutcome; }

    void setFolder(const QString &folder);
    void convert();

private:
    void folderChanged();
    void setPanel(int panel, const QString &text);

    Connection &connection;
    Settings settings;
    QLineEdit *locatieEdit;
    QPushButton *browseButton;
    QLabel *gevondenLabel;
    QPushButton *inlezenButton;
    QPushButton *sluitenButton;
    QStatusBar *status;
    QList<QLabel *> panels;
    QPointer<TfrmLogboek> logboek;
    ConversionOutcome lastOutcome;
};
