#pragma once

#include <QDialog>
#include <QList>

class Connection;
class QComboBox;
class QLineEdit;
class QPushButton;

// The windows of the commands "&Aanmaken Backup ..." and "&Terugzetten
// Backup ...". Both are opened modally and get the connections of the
// program (dbleden and dbLedenToegang): these are closed while the engine
// works on the database file and reopened afterwards, when they were open.

// Makes one backup of the database in use as the next file of the series in
// the backup folder; nothing is pruned here.
class TfrmBackup : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmBackup(const QList<Connection *> &connections, QWidget *parent = nullptr);

    QLineEdit *databaseEdit() const { return edtDatabase; }
    QLineEdit *backupEdit() const { return edtBackup; }
    QPushButton *startButton() const { return btnStart; }
    QPushButton *closeButton() const { return btnSluiten; }

    void reject() override;

private:
    void startBackup();

    QList<Connection *> connections;
    QString whyNoBackupFile;
    bool running = false;
    QLineEdit *edtDatabase = nullptr;
    QLineEdit *edtBackup = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnSluiten = nullptr;
};

// Restores a backup chosen from the backup folder as the database in use.
class TfrmRestore : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRestore(const QList<Connection *> &connections, QWidget *parent = nullptr);

    QLineEdit *databaseEdit() const { return edtDatabase; }
    QComboBox *backupCombo() const { return cbBackup; }
    QPushButton *restoreButton() const { return btnTerugzetten; }
    QPushButton *closeButton() const { return btnSluiten; }
    // Whether a backup replaced the database while the window was open.
    bool restored() const { return databaseReplaced; }

    void reject() override;

private:
    void restoreBackup();

    bool databaseReplaced = false;
    QList<Connection *> connections;
    bool running = false;
    QLineEdit *edtDatabase = nullptr;
    QComboBox *cbBackup = nullptr;
    QPushButton *btnTerugzetten = nullptr;
    QPushButton *btnSluiten = nullptr;
};
