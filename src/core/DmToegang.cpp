/*
 * Opens the members database named by the INI settings, logs the user in through stored procedures
 * on dbLedenToegang, and answers rights per command category. OpenDatabase must succeed before
 * Login or HasRight, because every check calls a procedure on that connection. Login first asks
 * IsAuthorizationAvailable, which sets administrationOff. LoginUser then sets currentUser and
 * clears the rights cache, so HasRight reads the rights of the new user afresh. A process-wide
 * pointer to the last module constructed serves dmToegang().
 */
#include "DmToegang.h"

#include "DmSysteem.h"
#include "PasswordHash.h"
#include "UserAccounts.h"
#include "shared/Backup.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QFileInfo>

namespace {

// Set by each constructor; cleared by the destructor only while it still points at the object
// being destroyed.
TdmToegang *instance = nullptr;

// The login edits take this many characters, and so does the log.
constexpr int typedNameLength = 24;

} // namespace

TdmToegang::TdmToegang(TdmSysteem &systeem, QObject *parent)
    : QObject(parent)
    , dbLedenToegang(QStringLiteral("dbLedenToegang"))
    , systeem(systeem)
{
    setObjectName(QStringLiteral("dmToegang"));
    instance = this;
}

TdmToegang::~TdmToegang()
{
    // Destroying an older module after a newer one was made leaves the newer one reachable through
    // dmToegang().
    if (instance == this)
        instance = nullptr;
}

TdmToegang *dmToegang()
{
    return instance;
}

ConnectionParams DatabaseParamsFromIni()
{
    ConnectionParams params;
    params.database = IniDatabasePath();
    params.user = Ini().database.user;
    params.password = Ini().database.password;
    return params;
}

bool TdmToegang::OpenDatabase(const QString &iniPath, QString *error)
{
    if (!LoadIniSettings(iniPath, error))
        return false;
    // Stored before the checks below, so it holds the INI's database path even when opening then
    // fails.
    CurrentDatabasePath() = IniDatabasePath();
    const ConnectionParams params = DatabaseParamsFromIni();
    if (params.database.isEmpty()) {
        if (error)
            *error = QStringLiteral("Het INI-bestand %1 noemt geen database ([Database] Database).").arg(iniPath);
        return false;
    }
    if (!params.isServer() && !QFileInfo::exists(params.filePath())) {
        // The engine would create nothing here, but a clear reason helps.
        if (error)
            *error = QStringLiteral("Het databasebestand %1 bestaat niet.").arg(params.filePath());
        return false;
    }
    // A restore that was interrupted may have left the database shut down.
    if (!RecoverInterruptedRestore(params.database, error))
        return false;
    // Both connections get the same parameters. The system module's connection is opened only when
    // the own one succeeded, so error holds the first failure.
    return dbLedenToegang.open(params, error) && systeem.dbleden.open(params, error);
}

LoginOutcome TdmToegang::Login(LoginQuestions &questions)
{
    // No answer means the procedure failed, and the start stops. With administration off, the
    // login is as "beheerder" with an empty password.
    const std::optional<bool> available = IsAuthorizationAvailable();
    if (!available)
        return LoginOutcome::Failed;
    if (!*available)
        return LoginUser(QStringLiteral("beheerder"), QString()) >= 0 ? LoginOutcome::LoggedIn : LoginOutcome::Refused;

    QString name;
    QString password;
    if (!questions.askNameAndPassword(&name, &password))
        return LoginOutcome::Refused;
    name = name.trimmed();
    password = password.trimmed();
    const int result = LoginUser(name, password);
    if (result < 0) {
        if (result == LoginWrongPassword)
            ShowStoredMessage(QStringLiteral("WrongPass"));
        else
            ShowStoredMessage(QStringLiteral("WrongUser"), name);
        return LoginOutcome::Refused;
    }
    // With an answer above zero the user has a password and is logged in. With 0 and nothing
    // typed, the user is logged in without a password. With 0 and a typed password, the user has
    // none yet, and the typed one becomes the first password once it is confirmed.
    if (result > LoginWithoutPassword || password.isEmpty())
        return LoginOutcome::LoggedIn;
    if (confirmFirstPassword(name, password, questions))
        return LoginOutcome::LoggedIn;
    // LoginUser already made name the current user, so a failed confirmation must undo that.
    currentUser.reset();
    return LoginOutcome::Refused;
}

bool TdmToegang::confirmFirstPassword(const QString &name, const QString &password, LoginQuestions &questions)
{
    QString retyped;
    // Repeats until the retyped password, trimmed, equals the first one. A mismatch shows
    // WrongPass and asks again; a cancel shows it and refuses.
    for (;;) {
        if (!questions.askPasswordAgain(&retyped)) {
            ShowStoredMessage(QStringLiteral("WrongPass"));
            return false;
        }
        if (retyped.trimmed() == password)
            break;
        ShowStoredMessage(QStringLiteral("WrongPass"));
    }
    if (!AskConfirmation(QStringLiteral("Nieuw wachtwoord wordt opgeslagen")))
        return false;
    QString error;
    const bool saved = SetUserPassword(name, password, &error);
    ShowError(error);
    return saved;
}

std::optional<bool> TdmToegang::IsAuthorizationAvailable()
{
    const ProcedureResult result = CallProcedure(dbLedenToegang, QStringLiteral("SP_AUTH_AVAILABLE"), {});
    // A failed call or a missing AVAILABLE leaves administrationOff false, so
    // AuthorizationAvailable keeps requiring rights. An AVAILABLE of 0 means off; any other number
    // means on.
    if (!result.ok || !result.outputs.contains(QStringLiteral("AVAILABLE"))) {
        administrationOff = false;
        return std::nullopt;
    }
    administrationOff = result.outputs.value(QStringLiteral("AVAILABLE")).toInt() == 0;
    return !administrationOff;
}

int TdmToegang::CheckLogin(const QString &name, const QString &password)
{
    // The salt comes first. With a salt (ZOUT), the password is hashed with ITERATIES; an empty
    // salt sends an empty hash. A failed salt call or a rejected salt or count gives
    // LoginWrongPassword.
    const ProcedureResult salt = CallProcedure(dbLedenToegang, QStringLiteral("SP_AUTH_SALT"), {name});
    if (!salt.ok)
        return LoginWrongPassword;
    const QString saltHex = salt.outputs.value(QStringLiteral("ZOUT")).toString();
    QString hash;
    if (!saltHex.isEmpty()) {
        hash = HashPassword(password, saltHex, salt.outputs.value(QStringLiteral("ITERATIES")).toInt());
        if (hash.isEmpty())
            return LoginWrongPassword;
    }
    const ProcedureResult found = CallProcedure(dbLedenToegang, QStringLiteral("SP_AUTH_FINDUSER"), {name, hash});
    bool isNumber = false;
    // RESULT must convert to a number and the call must succeed; otherwise the answer is
    // LoginWrongPassword.
    const int answer = found.outputs.value(QStringLiteral("RESULT")).toInt(&isNumber);
    return found.ok && isNumber ? answer : LoginWrongPassword;
}

void TdmToegang::LogFailedLogin(const QString &name)
{
    // Cut to the length of the log column: a 30-character name is stored as its first 24. The
    // call's result is not checked.
    CallProcedure(dbLedenToegang, QStringLiteral("SP_LOGIN_ADD"), {name.left(typedNameLength)});
}

int TdmToegang::LoginUser(const QString &name, const QString &password)
{
    const int result = CheckLogin(name, password);
    if (result < 0)
        LogFailedLogin(name);
    else
        currentUser = std::make_unique<TUser>(name);
    // Cleared on every attempt, failed or not, so no cached answer of an earlier user is reused.
    rights.clear();
    return result;
}

bool TdmToegang::HasRight(const QString &category)
{
    // With administration off, every category is allowed. BOND and KOLIBRI are allowed in any
    // letter case, even with no one logged in. Without a user the answer is false, and it is not
    // cached.
    if (!AuthorizationAvailable())
        return true;
    const QString upper = category.toUpper();
    if (upper == QLatin1String("BOND") || upper == QLatin1String("KOLIBRI"))
        return true;
    if (!currentUser)
        return false;
    // The cache is keyed by category exactly as given, so "Lidkaart" and "LIDKAART" are asked and
    // stored separately.
    const auto known = rights.constFind(category);
    if (known != rights.constEnd())
        return *known;
    const bool allowed = askRight(category);
    rights.insert(category, allowed);
    return allowed;
}

bool TdmToegang::askRight(const QString &category)
{
    const ProcedureResult result =
        CallProcedure(dbLedenToegang, QStringLiteral("SP_AUTH_SCREEN"), {currentUser->name(), category});
    // Allowed only when the call succeeds and RESULT is exactly 1. currentUser is non-null here
    // because HasRight returned earlier without a user.
    return result.ok && result.outputs.value(QStringLiteral("RESULT")).toInt() == 1;
}

void TdmToegang::RefreshRights()
{
    rights.clear();
}
