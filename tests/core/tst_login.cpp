/*
 * Tests TdmToegang's login flow and access rights: the paths through the login dialog, setting a
 * first password, rights per category, stored password hashes, the dialog's page handling, and
 * that an unattended start refuses to log in. LoginFixture gives each test a scratch database as
 * the default connection, with the access module's own connection open on it, plus a
 * ScriptedPrompter that records messages and gives scripted answers. DialogDriver answers each
 * dialog page as it appears with scripted typed texts or a cancel, and records the page captions.
 * Refused attempts are checked by counting rows in the V_LOGIN view.
 */
#include "DialogDriver.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/DmSysteem.h"
#include "core/DmToegang.h"
#include "core/PasswordHash.h"
#include "core/UserAccounts.h"
#include "core/ui/LoginPages.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A scratch database with the access module's own connection open on it.
struct LoginFixture
{
    // The default connection must be set before the access connection opens on the same database
    // parameters. If that open fails, qFatal stops the whole run, because no test can work without
    // it.
    LoginFixture()
        : toegang(systeem)
    {
        Connection::setDefault(&db.connection());
        QString error;
        if (!toegang.dbLedenToegang.open(db.params(), &error))
            qFatal("%s", qPrintable(error));
    }

    // "NAAM:WACHTWOORD"; an empty password adds a user without one.
    void addUsers(const QStringList &users)
    {
        // section(':', 1) takes everything after the first colon, so "KEES:" adds KEES with an
        // empty password.
        for (const QString &user : users)
            QVERIFY(AddUser(user.section(':', 0, 0), user.section(':', 1)));
    }

    // Counts the V_LOGIN rows recorded for this name, which the data rows expect to be one per
    // refused attempt.
    int loggedFailures(const QString &name)
    {
        return QueryValue(db.connection(), "SELECT COUNT(*) FROM V_LOGIN WHERE GEBRUIKER = ?", {name}).toInt();
    }

    TestDatabase db;
    TdmSysteem systeem;
    TdmToegang toegang;
    ScriptedPrompter prompter;
};

// Shown both for a wrong password at login and for a retyped new password that does not match.
const QString wrongPass = QStringLiteral("Het wachtwoord is onjuist.");

} // namespace

// Needed so LoginOutcome can be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(LoginOutcome)

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void loginPaths_data();
    void loginPaths();
    void failedSaveOfFirstPasswordDoesNotLetIn();
    void unansweredAdministrationQuestionDeniesAccess();
    void rightsPerCategory();
    void rightsAreRememberedUntilRefreshed();
    void administratorHoldsEveryRight();
    void passwordsAreStoredAsSaltedHashes();
    void hashMatchesPublishedVector();
    void parameterDialogPages();
    void unattendedStartRefusesLogin();
};

// Traced row "mismatching retype": the login page takes KEES/NIEUW, then the retype page appears
// three times. NIEUX and NIEUWER each show wrongPass, and NIEUW leads to the save question,
// answered Yes, so KEES is logged in with NIEUW stored. With no users at all, the login succeeds
// as beheerder without any page. Names are trimmed and compared without regard to case. Unknown or
// overlong names are logged as typed, and a cancel refuses without a message or a log row.
void TestLogin::loginPaths_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QList<QStringList>>("dialogSteps"); // texts typed on each page shown
    QTest::addColumn<bool>("confirmSave");
    QTest::addColumn<LoginOutcome>("outcome");
    QTest::addColumn<QString>("currentUser");
    QTest::addColumn<QStringList>("pagesShown");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("loggedName"); // empty: nothing logged
    QTest::addColumn<QString>("passwordAfter");

    // Pages are told apart by their captions, which pagesShown returns in the order shown.
    const QString login = TLoginPage::Caption;
    const QString retype = TNewPasswordPage::Caption;
    const QString cancel = DialogDriver::Cancel;
    const QStringList jan{"JAN:GEHEIM"};
    const QStringList kees{"KEES:"};
    using Steps = QList<QStringList>;

    QTest::newRow("no administration: in as beheerder, no dialog")
        << QStringList() << Steps() << false << LoginOutcome::LoggedIn << "beheerder" << QStringList() << QStringList()
        << ""
        << "";
    QTest::newRow("right password") << jan << Steps{{"JAN", "GEHEIM"}} << false << LoginOutcome::LoggedIn << "JAN"
                                    << QStringList{login} << QStringList() << ""
                                    << "GEHEIM";
    QTest::newRow("typed in lower case with spaces around the name")
        << jan << Steps{{"  jan ", "geheim"}} << false << LoginOutcome::LoggedIn << "JAN" << QStringList{login}
        << QStringList() << ""
        << "GEHEIM";
    QTest::newRow("wrong password is logged") << jan << Steps{{"JAN", "GEHEIN"}} << false << LoginOutcome::Refused << ""
                                              << QStringList{login} << QStringList{wrongPass} << "JAN"
                                              << "GEHEIM";
    QTest::newRow("empty password for a user who has one")
        << jan << Steps{{"JAN", ""}} << false << LoginOutcome::Refused << "" << QStringList{login}
        << QStringList{wrongPass} << "JAN"
        << "GEHEIM";
    QTest::newRow("unknown user is logged")
        << jan << Steps{{"PIET", "GEHEIM"}} << false << LoginOutcome::Refused << "" << QStringList{login}
        << QStringList{"Gebruiker \"PIET\" is onbekend."} << "PIET"
        << "GEHEIM";
    QTest::newRow("name longer than the stored names")
        << jan << Steps{{"JANSSEN-VAN-DER-BERGHE", "X"}} << false << LoginOutcome::Refused << "" << QStringList{login}
        << QStringList{"Gebruiker \"JANSSEN-VAN-DER-BERGHE\" is onbekend."} << "JANSSEN-VAN-DER-BERGHE"
        << "GEHEIM";
    QTest::newRow("cancel ends without a message")
        << jan << Steps{{cancel}} << false << LoginOutcome::Refused << "" << QStringList{login} << QStringList() << ""
        << "GEHEIM";
    QTest::newRow("no password yet and none typed: in without one")
        << kees << Steps{{"KEES", ""}} << false << LoginOutcome::LoggedIn << "KEES" << QStringList{login}
        << QStringList() << ""
        << "";
    QTest::newRow("first password confirmed and saved")
        << kees << Steps{{"KEES", "NIEUW"}, {"NIEUW"}} << true << LoginOutcome::LoggedIn << "KEES"
        << QStringList{login, retype} << QStringList{"Nieuw wachtwoord wordt opgeslagen?"} << ""
        << "NIEUW";
    QTest::newRow("mismatching retype asks again until it matches")
        << kees << Steps{{"KEES", "NIEUW"}, {"NIEUX"}, {"NIEUWER"}, {"NIEUW"}} << true << LoginOutcome::LoggedIn
        << "KEES" << QStringList{login, retype, retype, retype}
        << QStringList{wrongPass, wrongPass, "Nieuw wachtwoord wordt opgeslagen?"} << ""
        << "NIEUW";
    QTest::newRow("retype cancelled: out, nothing saved")
        << kees << Steps{{"KEES", "NIEUW"}, {"NIEUX"}, {cancel}} << true << LoginOutcome::Refused << ""
        << QStringList{login, retype, retype} << QStringList{wrongPass, wrongPass} << ""
        << "";
    QTest::newRow("saving declined: out, nothing saved")
        << kees << Steps{{"KEES", "NIEUW"}, {"NIEUW"}} << false << LoginOutcome::Refused << ""
        << QStringList{login, retype} << QStringList{"Nieuw wachtwoord wordt opgeslagen?"} << ""
        << "";
}

// After the login, stepsLeft must be 0, so every scripted answer has been used. For the first
// user, CheckLogin then proves what was stored: 1 for passwordAfter, or LoginWithoutPassword when
// no password should be stored.
void TestLogin::loginPaths()
{
    QFETCH(QStringList, users);
    QFETCH(QList<QStringList>, dialogSteps);
    QFETCH(bool, confirmSave);
    QFETCH(LoginOutcome, outcome);
    QFETCH(QString, currentUser);
    QFETCH(QStringList, pagesShown);
    QFETCH(QStringList, messages);
    QFETCH(QString, loggedName);
    QFETCH(QString, passwordAfter);

    LoginFixture f;
    f.addUsers(users);
    // This is the answer to the save question for a new password; rows that never ask it leave the
    // answer unused.
    f.prompter.answer(confirmSave ? PromptAnswer::Yes : PromptAnswer::No);
    DialogDriver driver;
    driver.addSteps(dialogSteps);
    TUserDlgLogin questions;

    QCOMPARE(f.toegang.Login(questions), outcome);

    QCOMPARE(driver.pagesShown(), pagesShown);
    QCOMPARE(driver.stepsLeft(), 0);
    QCOMPARE(f.prompter.texts(), messages);
    QCOMPARE(f.toegang.CurrentUser() ? f.toegang.CurrentUser()->name() : QString(), currentUser);
    QCOMPARE(QueryValue(f.db.connection(), "SELECT COUNT(*) FROM V_LOGIN").toInt(), loggedName.isEmpty() ? 0 : 1);
    if (!loggedName.isEmpty())
        QCOMPARE(f.loggedFailures(loggedName), 1);
    if (!users.isEmpty()) {
        const QString name = users.first().section(':', 0, 0);
        const int expected = passwordAfter.isEmpty() ? LoginWithoutPassword : 1;
        QCOMPARE(f.toegang.CheckLogin(name, passwordAfter), expected);
    }
}

// The second step deletes KEES while answering the retype page, so saving the confirmed password
// fails. The login is then refused with no current user, and the last of the two messages reports
// the missing user.
void TestLogin::failedSaveOfFirstPasswordDoesNotLetIn()
{
    LoginFixture f;
    f.addUsers({"KEES:"});
    f.prompter.answer(PromptAnswer::Yes);
    DialogDriver driver;
    driver.add({"KEES", "NIEUW"});
    // The user disappears while the password is being retyped.
    driver.add({"NIEUW"}, [&f] { QVERIFY(DeleteUser("KEES")); });
    TUserDlgLogin questions;

    QCOMPARE(f.toegang.Login(questions), LoginOutcome::Refused);
    QVERIFY(!f.toegang.CurrentUser());
    QCOMPARE(f.prompter.texts().size(), 2);
    QVERIFY2(f.prompter.lastText().contains("Gebruiker KEES bestaat niet."), qPrintable(f.prompter.lastText()));
}

// With the access connection closed, Login fails before showing any page. Afterwards,
// AuthorizationAvailable reports true, yet HasRight refuses a category, so no one is let in.
void TestLogin::unansweredAdministrationQuestionDeniesAccess()
{
    LoginFixture f;
    f.toegang.dbLedenToegang.close();
    DialogDriver driver;
    TUserDlgLogin questions;

    QCOMPARE(f.toegang.Login(questions), LoginOutcome::Failed);
    QVERIFY(driver.pagesShown().isEmpty());
    QVERIFY(!f.toegang.CurrentUser());
    QVERIFY(f.toegang.AuthorizationAvailable());
    QVERIFY(!f.toegang.HasRight("Boekhouding"));
}

// A user holds exactly the categories saved for them, compared case-sensitively, while "Bond" and
// "Kolibri" are granted in any case. In a separate database without users,
// IsAuthorizationAvailable answers false rather than nothing. There, beheerder logs in with an
// empty password and holds every right.
void TestLogin::rightsPerCategory()
{
    LoginFixture f;
    f.addUsers({"JAN:GEHEIM"});
    QVERIFY(SaveUserRights("JAN", {"Boekhouding", "Nota's"}));
    // value_or(false) fails this check both when the answer is false and when there is no answer.
    QVERIFY(f.toegang.IsAuthorizationAvailable().value_or(false));
    QVERIFY(f.toegang.LoginUser("JAN", "GEHEIM") > 0);

    QVERIFY(f.toegang.HasRight("Boekhouding"));
    QVERIFY(f.toegang.HasRight("Nota's"));
    QVERIFY(!f.toegang.HasRight("Systeembeheer"));
    QVERIFY(!f.toegang.HasRight("boekhouding")); // categories compare as written
    for (const char *always : {"Bond", "BOND", "Kolibri", "kolibri"})
        QVERIFY2(f.toegang.HasRight(always), always);

    LoginFixture withoutAdministration;
    QCOMPARE(withoutAdministration.toegang.IsAuthorizationAvailable(), std::optional<bool>(false));
    QVERIFY(withoutAdministration.toegang.LoginUser("beheerder", "") >= 0);
    QVERIFY(withoutAdministration.toegang.HasRight("Systeembeheer"));
}

// A user with no rights saved holds Systeembeheer. Rights are read at login, so newly saved rights
// take effect only after RefreshRights, which drops Systeembeheer and grants Boekhouding.
void TestLogin::rightsAreRememberedUntilRefreshed()
{
    LoginFixture f;
    f.addUsers({"JAN:GEHEIM"});
    QVERIFY(f.toegang.IsAuthorizationAvailable().value_or(false));
    QVERIFY(f.toegang.LoginUser("JAN", "GEHEIM") > 0);
    QVERIFY(f.toegang.HasRight("Systeembeheer"));

    QVERIFY(SaveUserRights("JAN", {"Boekhouding"}));
    QVERIFY(f.toegang.HasRight("Systeembeheer"));
    f.toegang.RefreshRights();
    QVERIFY(!f.toegang.HasRight("Systeembeheer"));
    QVERIFY(f.toegang.HasRight("Boekhouding"));
}

// A category inserted straight into RECHTEN is held by BEHEERDER, logged in as "beheerder", but
// not by JAN. A second LoginUser call replaces the current user and its rights.
void TestLogin::administratorHoldsEveryRight()
{
    LoginFixture f;
    f.addUsers({"BEHEERDER:BAAS", "JAN:GEHEIM"});
    QSqlQuery insert = f.db.connection().query();
    QVERIFY(insert.exec("INSERT INTO RECHTEN VALUES (99, 'Nieuwe module', 99, 99)"));
    QVERIFY(f.toegang.IsAuthorizationAvailable().value_or(false));
    QVERIFY(f.toegang.LoginUser("beheerder", "BAAS") > 0);
    QVERIFY(f.toegang.HasRight("Nieuwe module"));

    QVERIFY(f.toegang.LoginUser("JAN", "GEHEIM") > 0);
    QVERIFY(!f.toegang.HasRight("Nieuwe module"));
}

// Each user row stores a 64-character hash, its own salt and PasswordIterations. The hash contains
// neither the password nor its hex form. Two users with the same password get different salts and
// so different hashes. V_GEBRUIKERS exposes only two columns, the name and whether a password is
// set.
void TestLogin::passwordsAreStoredAsSaltedHashes()
{
    LoginFixture f;
    f.addUsers({"JAN:GEHEIM", "PIET:GEHEIM"});
    QSqlQuery query = f.db.connection().query();
    QVERIFY(query.exec("SELECT WACHTWOORD_HASH, WACHTWOORD_ZOUT, WACHTWOORD_ITERATIES FROM GEBRUIKERS ORDER BY NAAM"));
    QStringList hashes;
    QStringList salts;
    while (query.next()) {
        hashes << query.value(0).toString();
        salts << query.value(1).toString();
        QCOMPARE(query.value(2).toInt(), PasswordIterations);
    }
    QCOMPARE(hashes.size(), 2);
    for (const QString &hash : hashes) {
        QCOMPARE(hash.size(), 64);
        QVERIFY(!hash.contains("GEHEIM", Qt::CaseInsensitive));
        QVERIFY(!hash.contains(QString::fromLatin1(QByteArray("GEHEIM").toHex()), Qt::CaseInsensitive));
    }
    QVERIFY(hashes[0] != hashes[1]);
    QVERIFY(salts[0] != salts[1]);

    QSqlQuery view = f.db.connection().query();
    QVERIFY(view.exec("SELECT * FROM V_GEBRUIKERS ORDER BY NAAM"));
    QCOMPARE(view.record().count(), 2);
    QCOMPARE(view.record().fieldName(0), QString("NAAM"));
    QCOMPARE(view.record().fieldName(1), QString("HAS_PASSWORD"));
}

void TestLogin::hashMatchesPublishedVector()
{
    // PBKDF2-HMAC-SHA256, password "password", salt "salt", 1 and 2 iterations.
    const QString salt = QString::fromLatin1(QByteArray("salt").toHex());
    QCOMPARE(HashPassword("password", salt, 1),
             QString("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
    // The salt is passed as hex text. A salt that is not hex, zero iterations, or more than
    // MaxPasswordIterations all give an empty string instead of a hash.
    QCOMPARE(HashPassword("password", salt, 2),
             QString("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"));
    QVERIFY(HashPassword("password", "not hex", 1).isEmpty());
    QVERIFY(HashPassword("password", salt, 0).isEmpty());
    QVERIFY(HashPassword("password", salt, MaxPasswordIterations + 1).isEmpty());
}

namespace {

// A page that is complete only once something is typed.
class NeedsTextPage : public TUserDlgPage
{
public:
    // The page is found by its caption "Proefpagina". It stays incomplete until its line edit
    // holds text, which keeps the dialog's OK button disabled.
    NeedsTextPage()
        : TUserDlgPage("Proefpagina", 1)
        , edit(new QLineEdit(this))
    {
        setComplete(false);
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { setComplete(!text.isEmpty()); });
    }
    QLineEdit *edit;
};

} // namespace

// askNameAndPassword and execPage both block in the dialog's loop. Each singleShot(0) therefore
// fires once the dialog is running, and the test reads its state and clicks from inside that loop.
// Cancel makes askNameAndPassword return false. On the test page, Return does not close the dialog
// while the page is incomplete; after typing, OK accepts it and the given title is kept.
void TestLogin::parameterDialogPages()
{
    TUserDlgLogin login;
    TUserDlg &dialog = login.dialog();
    auto *page = dialog.addPage<NeedsTextPage>();
    QCOMPARE(dialog.page("Proefpagina"), page);

    QStringList seen;
    QTimer::singleShot(0, [&] {
        seen << dialog.windowTitle() << dialog.focusWidget()->objectName();
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    });
    QString name;
    QString password;
    QVERIFY(!login.askNameAndPassword(&name, &password));
    QCOMPARE(seen, (QStringList{"Aanmelden gebruiker", "edtNaam"}));

    bool okEnabledBeforeTyping = true;
    QTimer::singleShot(0, [&] {
        okEnabledBeforeTyping = dialog.okButton()->isEnabled();
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QTest::keyClicks(page->edit, "x");
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    QVERIFY(dialog.execPage("Proefpagina", "Eigen titel"));
    QVERIFY(!okEnabledBeforeTyping);
    QCOMPARE(dialog.windowTitle(), QString("Eigen titel"));
}

// Builds a database copy holding one user and writes an ini file naming it. It then starts the
// program's binary from QUORIX_BIN_DIR with --unattended on the offscreen platform. The process
// must end within 60 seconds with a non-zero exit code and the expected text on stderr.
void TestLogin::unattendedStartRefusesLogin()
{
    QTemporaryDir dir;
    const QString database = TestDatabase::copyTemplateTo(dir.filePath("club.fdb"));
    {
        Connection connection("users-setup");
        ConnectionParams params;
        params.database = database;
        QVERIFY(connection.open(params));
        Connection::setDefault(&connection);
        ScriptedPrompter prompter;
        QVERIFY(AddUser("JAN", "GEHEIM"));
        // The default is cleared before the connection goes out of scope at the closing brace, so
        // it never refers to a destroyed connection.
        Connection::setDefault(nullptr);
    }
    QFile ini(dir.filePath("Quorix.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nDatabase=" + database.toUtf8() + "\n");
    ini.close();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", dir.path());
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("QUORIX_BIN_DIR") + "/quorix", {"--unattended", "--ini", ini.fileName()});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY(process.exitCode() != 0);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.contains("aanmelden kan niet zonder gebruiker aan het scherm"), qPrintable(errors));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
