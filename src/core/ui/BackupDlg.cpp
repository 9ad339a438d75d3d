/*
 * Two dialogs: one backs up the current database to a file, the other restores a file from the
 * backup folder over it. Both close the given connections while the backup engine works on the
 * database file and reopen them afterwards through ConnectionPause, and hold BusyWindow for the
 * same span, so reject does nothing meanwhile. The backup file name is fixed when the window
 * opens; the restore asks, through a callback handed to RestoreDatabase, before it replaces an
 * existing database. Each dialog reports the outcome, and a backup attempt, or a restore that was
 * not declined, disables its action button.
 */
#include "BackupDlg.h"

#include "core/DmSysteem.h"
#include "shared/Backup.h"
#include "shared/Connection.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int backupHelpContext = 518;
constexpr int restoreHelpContext = 519;

// Closes the open connections for the time the engine works on the database
// file, and reopens them afterwards, also when the work failed.
class ConnectionPause
{
public:
    explicit ConnectionPause(const QList<Connection *> &connections)
    {
        // Only connections open now are closed and remembered, so resume reopens just those; null
        // entries are skipped.
        for (Connection *connection : connections)
            if (connection && connection->isOpen()) {
                connection->close();
                paused.append(connection);
            }
    }
    // The destructor reopens on every way out of the scope; an explicit resume beforehand empties
    // the list, so nothing is reopened twice.
    ~ConnectionPause() { resume(); }
    ConnectionPause(const ConnectionPause &) = delete;
    ConnectionPause &operator=(const ConnectionPause &) = delete;

    // Reopens what was closed; the reasons of the connections that failed.
    QStringList resume()
    {
        QStringList errors;
        for (Connection *connection : std::as_const(paused)) {
            // Each connection is reopened with the parameters it had.
            const ConnectionParams params = connection->params();
            QString error;
            if (!connection->open(params, &error))
                errors.append(error);
        }
        // Clearing makes a second resume, such as the destructor's, do nothing.
        paused.clear();
        return errors;
    }

private:
    QList<Connection *> paused;
};

// The hourglass and the disabled close button while the engine works.
class BusyWindow
{
public:
    BusyWindow(QPushButton *closeButton, bool &running)
        : closeButton(closeButton)
        , running(running)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        closeButton->setEnabled(false);
        // running is the dialog's own flag, held by reference so the destructor can reset it; the
        // dialogs' reject checks it.
        running = true;
    }
    ~BusyWindow()
    {
        // Undone in the reverse order of the constructor.
        running = false;
        closeButton->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    BusyWindow(const BusyWindow &) = delete;
    BusyWindow &operator=(const BusyWindow &) = delete;

private:
    QPushButton *closeButton;
    bool &running;
};

QLineEdit *readOnlyEdit(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    edit->setMinimumWidth(380);
    // Shows the start of a long path rather than its end.
    edit->setCursorPosition(0);
    return edit;
}

QHBoxLayout *buttonRow(QPushButton *action, QPushButton *close)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(action);
    row->addWidget(close);
    return row;
}

// The outcome for the user: the window's own text, with the reason on
// the lines below it when the work failed.
void reportOutcome(bool succeeded, const QString &successText, const QString &failureText, const QString &reason,
                   const QStringList &reconnectErrors)
{
    if (succeeded)
        Prompter::current().information(successText);
    else
        Prompter::current().warning(reason.isEmpty() ? failureText : failureText + QStringLiteral("\n\n") + reason);
    // Reconnect failures are shown on their own, after a success as well.
    if (!reconnectErrors.isEmpty())
        Prompter::current().warning(QStringLiteral("De verbinding met de database kon niet worden hersteld.\n%1")
                                        .arg(reconnectErrors.join(QLatin1Char('\n'))));
}

} // namespace

TfrmBackup::TfrmBackup(const QList<Connection *> &connections, QWidget *parent)
    : QDialog(parent)
    , connections(connections)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Quorix - Database Backup"));
    setProperty("helpContext", backupHelpContext);

    // An unset folder gives no file name and a reason instead; otherwise both the path and any
    // error come from NextBackupFileName.
    const QString folder = Ini().database.backupMap.trimmed();
    QString backupFile;
    if (folder.isEmpty()) {
        whyNoBackupFile = QStringLiteral("Er is geen backupmap ingesteld ([Database] BackupMap).");
    } else {
        const NextBackup next = NextBackupFileName(folder);
        backupFile = next.path;
        whyNoBackupFile = next.error;
    }

    edtDatabase = readOnlyEdit(CurrentDatabasePath(), this);
    edtBackup = readOnlyEdit(backupFile, this);
    btnStart = new QPushButton(QStringLiteral("Start &Backup"), this);
    btnStart->setDefault(true);
    btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), this);
    connect(btnStart, &QPushButton::clicked, this, &TfrmBackup::startBackup);
    // Sluiten goes through the overridden reject, so it is ignored while the engine works.
    connect(btnSluiten, &QPushButton::clicked, this, &TfrmBackup::reject);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Database:"), edtDatabase);
    fields->addRow(QStringLiteral("Backup: "), edtBackup);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttonRow(btnStart, btnSluiten));
}

void TfrmBackup::reject()
{
    // Closing is ignored while the engine works.
    if (!running)
        QDialog::reject();
}

void TfrmBackup::startBackup()
{
    bool succeeded = false;
    // Starts as the reason there is no backup file, so an empty name reports that reason.
    QString reason = whyNoBackupFile;
    QStringList reconnectErrors;
    // A named file: a backup from this window prunes nothing.
    QString backupFile = edtBackup->text();
    if (!backupFile.isEmpty()) {
        // Declared before pause, so the connections are back before the cursor returns and the
        // close button is enabled.
        BusyWindow busy(btnSluiten, running);
        ConnectionPause pause(connections);
        succeeded = BackupDatabase(edtDatabase->text(), backupFile, nullptr, &reason);
        // Resumed explicitly to collect the errors; the destructor then has nothing left to
        // reopen.
        reconnectErrors = pause.resume();
    }
    reportOutcome(succeeded, QStringLiteral("De database backup is gereed."),
                  QStringLiteral("De database backup is niet gelukt."), reason, reconnectErrors);
    // Disabled after a failure too, so another attempt needs the window opened again.
    btnStart->setEnabled(false);
}

TfrmRestore::TfrmRestore(const QList<Connection *> &connections, QWidget *parent)
    : QDialog(parent)
    , connections(connections)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Quorix - Backup terugzetten"));
    setProperty("helpContext", restoreHelpContext);

    edtDatabase = readOnlyEdit(CurrentDatabasePath(), this);
    cbBackup = new QComboBox(this);
    // The list holds file names only; restoreBackup joins them to the folder again.
    cbBackup->addItems(BackupFileNames(Ini().database.backupMap.trimmed()));
    // Selects the last name listed; with an empty list the index is -1, which selects nothing.
    cbBackup->setCurrentIndex(cbBackup->count() - 1);
    btnTerugzetten = new QPushButton(QStringLiteral("&Backup terugzetten"), this);
    btnTerugzetten->setDefault(true);
    // Without backups there is nothing to restore.
    btnTerugzetten->setEnabled(cbBackup->count() > 0);
    btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), this);
    connect(btnTerugzetten, &QPushButton::clicked, this, &TfrmRestore::restoreBackup);
    connect(btnSluiten, &QPushButton::clicked, this, &TfrmRestore::reject);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Database:"), edtDatabase);
    fields->addRow(QStringLiteral("Backup: "), cbBackup);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttonRow(btnTerugzetten, btnSluiten));
}

void TfrmRestore::reject()
{
    if (!running)
        QDialog::reject();
}

// Asked once the backup has been restored beside the database and checked:
// what it holds, against what the database holds now.
static bool confirmReplacement(const QString &databaseFile, const DatabaseSummary &backup,
                               const DatabaseSummary *current)
{
    ConnectionParams database;
    database.database = databaseFile;
    // With no summary of the current database, a database that is not a server one and whose file
    // does not exist gives nothing to overwrite, so nothing is asked.
    if (!current && !database.isServer() && !QFileInfo::exists(database.filePath()))
        return true;
    // A null current means the existing database could not be read.
    const QString now = current ? current->describe() : QStringLiteral("(niet leesbaar)");
    // An arrow cursor is pushed over the hourglass for the question and popped after it.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool yes = Prompter::current().confirm(
        QStringLiteral("Het opgegeven database bestand bestaat reeds, wilt u dit overschrijven?\n\n"
                       "De backup bevat:\n%1\n\nDe database bevat nu:\n%2")
            .arg(backup.describe(), now));
    QApplication::restoreOverrideCursor();
    return yes;
}

void TfrmRestore::restoreBackup()
{
    // The combo holds only the file name, so the folder is joined again here.
    const QString backupFile = QDir(Ini().database.backupMap.trimmed()).filePath(cbBackup->currentText());
    const QString databaseFile = edtDatabase->text();
    RestoreOptions options;
    // databaseFile is captured by reference; options lives only inside this function, so the
    // reference stays valid while it is used.
    options.confirm = [&databaseFile](const DatabaseSummary &backup, const DatabaseSummary *current) {
        return confirmReplacement(databaseFile, backup, current);
    };
    RestoreOutcome outcome;
    QStringList reconnectErrors;
    {
        BusyWindow busy(btnSluiten, running);
        ConnectionPause pause(connections);
        outcome = RestoreDatabase(backupFile, databaseFile, options);
        reconnectErrors = pause.resume();
    }
    // A declined replacement shows nothing and leaves the button on, so another backup can be
    // chosen.
    if (outcome.declined)
        return;
    // Records whether this restore replaced the database.
    databaseReplaced = outcome.ok;
    reportOutcome(outcome.ok, QStringLiteral("De database restore is gereed."),
                  QStringLiteral("De database restore is mislukt."), outcome.error, reconnectErrors);
    btnTerugzetten->setEnabled(false);
}
