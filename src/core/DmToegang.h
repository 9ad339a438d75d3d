#pragma once

#include "shared/Connection.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <optional>

class TdmSysteem;

// The logged-in user: the name as typed at login, or "beheerder" when user
// administration is not in use.
class TUser
{
public:
    explicit TUser(const QString &name)
        : userName(name)
    {}
    QString name() const { return userName; }

private:
    QString userName;
};

// Answers of CheckLogin and LoginUser (SP_AUTH_FINDUSER): any other negative
// value is an unknown user, anything above zero an accepted login.
constexpr int LoginWrongPassword = -1;
constexpr int LoginUnknownUser = -2;
constexpr int LoginWithoutPassword = 0;

enum class LoginOutcome {
    LoggedIn,
    Refused, // wrong answer or cancelled; the messages have been shown
    Failed,  // the database could not answer: the start must stop
};

// What the login asks of the person at the screen.
class LoginQuestions
{
public:
    virtual ~LoginQuestions() = default;
    // The name and password as typed; false when cancelled.
    virtual bool askNameAndPassword(QString *name, QString *password) = 0;
    // The new password typed once more; false when cancelled.
    virtual bool askPasswordAgain(QString *retyped) = 0;
};

// The access data module: reads the INI file, opens the database named there
// on its own connection and on the system module's, logs the user in and
// answers which command categories the user may use.
class TdmToegang : public QObject
{
    Q_OBJECT

public:
    explicit TdmToegang(TdmSysteem &systeem, QObject *parent = nullptr);
    ~TdmToegang() override;

    // Loads the INI file at iniPath and connects both connections to the
    // database it names. False, with the reason, on any failure.
    bool OpenDatabase(const QString &iniPath, QString *error);

    // The whole login on the open database: without user administration as
    // "beheerder", else by name and password, with a first password chosen
    // and confirmed by a user who has none yet.
    LoginOutcome Login(LoginQuestions &questions);

    // Whether user administration is in use; nothing when the database could
    // not tell, which must deny access. Remembers the answer.
    std::optional<bool> IsAuthorizationAvailable();
    // True unless the database said user administration is off: an unknown
    // answer never grants every right.
    bool AuthorizationAvailable() const { return !administrationOff; }

    // SP_AUTH_FINDUSER on the hash of password; -1 on any failure.
    int CheckLogin(const QString &name, const QString &password);
    // Records a failed login; failures to record are ignored.
    void LogFailedLogin(const QString &name);
    // CheckLogin; a negative answer is logged, any other makes name the
    // current user.
    int LoginUser(const QString &name, const QString &password);

    // Whether the current user may use the commands of category. Answered
    // once per category, then from memory until RefreshRights.
    bool HasRight(const QString &category);
    // Forgets the remembered answers, e.g. after user management, so that
    // the next questions read the rights again.
    void RefreshRights();

    const TUser *CurrentUser() const { return currentUser.get(); }

    Connection dbLedenToegang;

private:
    bool confirmFirstPassword(const QString &name, const QString &password, LoginQuestions &questions);
    bool askRight(const QString &category);

    TdmSysteem &systeem;
    bool administrationOff = false;
    std::unique_ptr<TUser> currentUser;
    QHash<QString, bool> rights;
};

// The one access data module of the process, while it exists.
TdmToegang *dmToegang();

// The database, user and password that the INI settings name.
ConnectionParams DatabaseParamsFromIni();
