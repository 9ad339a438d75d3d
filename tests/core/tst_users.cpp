/*
 * Exercises user administration: TGebruikersDlg working on a TdmGebruikers data module, together
 * with the AddUser, SaveUserRights and HashPassword helpers. UsersFixture holds a TestDatabase, a
 * ScriptedPrompter and the data module, adds the listed users, and reads results straight from the
 * tables and views, so that checks do not depend on the dialog. Each test builds the dialog on the
 * fixture's data, moves the current user with data.Gebruikers.locate, and works the widgets with
 * simulated clicks and typing. Prompter answers are queued before the click that asks, and
 * DialogDriver fills in the password page.
 */
#include "DialogDriver.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/DmGebruikers.h"
#include "core/PasswordHash.h"
#include "core/UserAccounts.h"
#include "core/ui/GebruikersDlg.h"
#include "core/ui/LoginPages.h"
#include "shared/Procedures.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// A scratch database with users ("NAAM:WACHTWOORD") and the management data.
struct UsersFixture
{
    // Each entry is split at its first ':' into name and password, so "KEES:" gives an empty
    // password. The members below are built before this body runs, so the database exists when
    // AddUser is called. Any failure aborts the whole test run through qFatal.
    explicit UsersFixture(const QStringList &users = {})
    {
        for (const QString &user : users)
            if (!AddUser(user.section(':', 0, 0), user.section(':', 1)))
                qFatal("cannot add %s", qPrintable(user));
    }

    QStringList userNames()
    {
        QSqlQuery query = db.connection().query();
        // Ordered by name, so lists compare in a fixed order.
        query.exec("SELECT NAAM FROM V_GEBRUIKERS ORDER BY NAAM");
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

    QStringList rightsOf(const QString &name)
    {
        QSqlQuery query = db.connection().query();
        // Ordered by VOLGORDE, the same order allRights uses, so a user with every right compares
        // equal to allRights().
        query.prepare("SELECT R.OMSCHRIJVING FROM GEBRUIKERRECHTEN G JOIN RECHTEN R ON R.RECHT_ID = G.RECHT_ID "
                      "WHERE G.NAAM = ? ORDER BY R.VOLGORDE");
        query.addBindValue(name);
        query.exec();
        QStringList rights;
        while (query.next())
            rights << query.value(0).toString();
        return rights;
    }

    QStringList allRights()
    {
        QSqlQuery query = db.connection().query();
        query.exec("SELECT OMSCHRIJVING FROM V_RECHTEN ORDER BY VOLGORDE");
        QStringList rights;
        while (query.next())
            rights << query.value(0).toString();
        return rights;
    }

    // Whether password is the stored password of the user (empty: none).
    bool passwordIs(const QString &name, const QString &password)
    {
        QSqlQuery query = db.connection().query();
        // The hash is computed again from the typed password with the stored salt and iteration
        // count, and compared with the stored hash.
        query.prepare("SELECT WACHTWOORD_HASH, WACHTWOORD_ZOUT, WACHTWOORD_ITERATIES FROM GEBRUIKERS WHERE NAAM = ?");
        query.addBindValue(name);
        // An unknown user gives false.
        if (!query.exec() || !query.next())
            return false;
        if (password.isEmpty())
            return query.value(0).isNull();
        return HashPassword(password, query.value(1).toString(), query.value(2).toInt()) == query.value(0).toString();
    }

    int logRows() { return QueryValue(db.connection(), "SELECT COUNT(*) FROM V_LOGIN").toInt(); }

    TestDatabase db;
    ScriptedPrompter prompter;
    TdmGebruikers data;
};

void selectUser(TdmGebruikers &data, const QString &name)
{
    // Moves the data set's current record; the grid follows it, as deletingAUser checks.
    QVERIFY(data.Gebruikers.locate("NAAM", {name}));
}

void doubleClickCurrentUser(TGebruikersDlg &dialog)
{
    QTableView *grid = dialog.userGrid();
    // The current cell's rectangle is in viewport coordinates, so the clicks go to the viewport at
    // its center.
    const QRect cell = grid->visualRect(grid->currentIndex());
    // A real double click starts with a click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

void selectItem(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    // Exactly one exact match is required; a failing QCOMPARE returns only from this helper.
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.first());
}

} // namespace

class TestUsers : public QObject
{
    Q_OBJECT

private slots:
    void addingAUserGivesEveryRight();
    void addingIsRefused_data();
    void addingIsRefused();
    void deletingAUser_data();
    void deletingAUser();
    void doubleClickSetsPasswordTypedTwice();
    void doubleClickWithEmptyPasswordRemovesIt();
    void rightsPageMovesAndSavesRights();
    void administratorRightsAreNotShown();
    void rightsAreRewrittenAllOrNothing();
    void emptyingTheLog();
    void closingWithUsersAsksWhetherTheNameIsKnown();
};

void TestUsers::addingAUserGivesEveryRight()
{
    UsersFixture f;
    TGebruikersDlg dialog(f.data);
    dialog.show();
    // With no users, the tab set and the delete button are disabled and the add panel is hidden.
    QVERIFY(!dialog.tabSet()->isEnabled());
    QVERIFY(!dialog.deleteButton()->isEnabled());
    QVERIFY(!dialog.addPanel()->isVisible());

    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QVERIFY(dialog.addPanel()->isVisible());
    // In add mode the close button turns into "&OK", while adding, the grid and the tabs are
    // disabled.
    QCOMPARE(dialog.closeButton()->text(), QString("&OK"));
    QVERIFY(dialog.cancelButton()->isEnabled());
    QVERIFY(!dialog.addButton()->isEnabled());
    QVERIFY(!dialog.userGrid()->isEnabled());
    QVERIFY(!dialog.tabSet()->isEnabled());

    QTest::keyClicks(dialog.nameEdit(), "jan");
    QTest::keyClicks(dialog.passwordEdit(), "geheim");
    // The retyped password differs from the first only in case and is still accepted. Name and
    // password are stored in upper case, as JAN with GEHEIM below.
    QTest::keyClicks(dialog.retypeEdit(), "GEHEIM");
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);

    QCOMPARE(f.prompter.texts(), QStringList());
    QCOMPARE(f.userNames(), QStringList{"JAN"});
    QCOMPARE(f.rightsOf("JAN"), f.allRights());
    // A new user gets every right, which is 21 here.
    QCOMPARE(f.allRights().size(), 21);
    QVERIFY(f.passwordIs("JAN", "GEHEIM"));

    QVERIFY(!dialog.isAddingUser());
    QVERIFY(!dialog.addPanel()->isVisible());
    QCOMPARE(dialog.closeButton()->text(), QString("&Sluiten"));
    QVERIFY(dialog.tabSet()->isEnabled());
    QVERIFY(dialog.deleteButton()->isEnabled());
    const QAbstractItemModel *grid = dialog.userGrid()->model();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QString("Naam van de gebruiker"));
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), QString("Wachtwoord"));
    QCOMPARE(grid->index(0, 0).data().toString(), QString("JAN"));
    // The password column is a check box, checked while the user has a password.
    QCOMPARE(grid->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void TestUsers::addingIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("retyped");
    QTest::addColumn<QString>("message");

    // "jan" is refused because it matches the existing JAN once it is upper-cased.
    QTest::newRow("name exists") << "jan"
                                 << "X"
                                 << "X"
                                 << "Deze gegevens bestaan al.\nEen tweede record met dezelfde sleutel is niet "
                                    "toegestaan.";
    // A name of only spaces counts as empty.
    QTest::newRow("no name") << "  "
                             << "X"
                             << "X"
                             << "Het veld Naam moet worden ingevuld.";
    QTest::newRow("passwords differ") << "PIET"
                                      << "GEHEIM"
                                      << "GEHEIN"
                                      << "Het wachtwoord is onjuist.";
}

void TestUsers::addingIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, retyped);
    QFETCH(QString, message);

    UsersFixture f({"JAN:GEHEIM"});
    TGebruikersDlg dialog(f.data);
    dialog.show();
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QTest::keyClicks(dialog.nameEdit(), name);
    QTest::keyClicks(dialog.passwordEdit(), password);
    QTest::keyClicks(dialog.retypeEdit(), retyped);
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);

    // Exactly one message is shown, the stored data stays the same, and the dialog stays in add
    // mode until Cancel.
    QCOMPARE(f.prompter.texts(), QStringList{message});
    QCOMPARE(f.userNames(), QStringList{"JAN"});
    QVERIFY(f.passwordIs("JAN", "GEHEIM"));
    QVERIFY(dialog.isAddingUser());
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QVERIFY(!dialog.isAddingUser());
    QVERIFY(!dialog.addPanel()->isVisible());
}

void TestUsers::deletingAUser_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("usersAfter");

    QTest::newRow("confirmed") << "JAN" << true << QStringList{"Gebruiker JAN werkelijk verwijderen?"}
                               << QStringList{"BEHEERDER"};
    QTest::newRow("declined") << "JAN" << false << QStringList{"Gebruiker JAN werkelijk verwijderen?"}
                              << QStringList{"BEHEERDER", "JAN"};
    // The administrator cannot be deleted, and no confirmation is asked, even with a Yes queued.
    QTest::newRow("the administrator") << "BEHEERDER" << true << QStringList{"De beheerder kan niet verwijderd worden."}
                                       << QStringList{"BEHEERDER", "JAN"};
}

void TestUsers::deletingAUser()
{
    QFETCH(QString, selected);
    QFETCH(bool, confirm);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, usersAfter);

    UsersFixture f({"BEHEERDER:BAAS", "JAN:GEHEIM"});
    TGebruikersDlg dialog(f.data);
    dialog.show();
    selectUser(f.data, selected);
    QCOMPARE(dialog.userGrid()->currentIndex().data().toString(), selected);
    // The answer must be queued before the click that asks.
    f.prompter.answer(confirm ? PromptAnswer::Yes : PromptAnswer::No);
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);

    QCOMPARE(f.prompter.texts(), messages);
    QCOMPARE(f.userNames(), usersAfter);
    QCOMPARE(dialog.userGrid()->model()->rowCount(), usersAfter.size());
    // Deleting a user also removes its rights rows.
    if (!usersAfter.contains("JAN"))
        QVERIFY(f.rightsOf("JAN").isEmpty());
}

void TestUsers::doubleClickSetsPasswordTypedTwice()
{
    UsersFixture f({"JAN:GEHEIM", "KEES:"});
    TGebruikersDlg dialog(f.data);
    dialog.show();
    selectUser(f.data, "KEES");
    DialogDriver driver;
    // Pages are answered in the order they were added: first a mismatched pair, which must give
    // the message and show the page again, then a matching pair.
    driver.add({"NIEUW", "NIEUX"});
    driver.add({"nieuw", "nieuw"});
    doubleClickCurrentUser(dialog);

    // The page is shown twice, once for each try.
    QCOMPARE(driver.pagesShown(), (QStringList{TSetPasswordPage::Caption, TSetPasswordPage::Caption}));
    QCOMPARE(f.prompter.texts(), QStringList{"Het wachtwoord is onjuist."});
    // "nieuw" is stored in upper case.
    QVERIFY(f.passwordIs("KEES", "NIEUW"));
    QVERIFY(f.passwordIs("JAN", "GEHEIM"));
    // The selection stays on the edited user.
    QCOMPARE(dialog.userGrid()->currentIndex().data().toString(), QString("KEES"));
    const QModelIndex mark = dialog.userGrid()->currentIndex().siblingAtColumn(1);
    QCOMPARE(mark.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void TestUsers::doubleClickWithEmptyPasswordRemovesIt()
{
    // With a single user, that user is current without selectUser.
    UsersFixture f({"JAN:GEHEIM"});
    TGebruikersDlg dialog(f.data);
    dialog.show();
    f.prompter.answer(PromptAnswer::Yes);
    DialogDriver driver;
    driver.add({"", ""});
    doubleClickCurrentUser(dialog);

    // An empty password typed twice asks before removing it; Yes clears the hash, and the check
    // box goes off.
    QCOMPARE(f.prompter.texts(), QStringList{"Wachtwoord verwijderen?"});
    QVERIFY(f.passwordIs("JAN", ""));
    const QModelIndex mark = dialog.userGrid()->currentIndex().siblingAtColumn(1);
    QCOMPARE(mark.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TestUsers::rightsPageMovesAndSavesRights()
{
    UsersFixture f({"BEHEERDER:BAAS", "JAN:GEHEIM"});
    QVERIFY(SaveUserRights("JAN", {"Boekhouding", "Help"}));
    TGebruikersDlg dialog(f.data);
    dialog.show();
    selectUser(f.data, "JAN");
    dialog.showPage(TGebruikersDlg::PageRechten);

    QCOMPARE(dialog.currentPage(), TGebruikersDlg::PageRechten);
    // The label ends with two spaces after the name.
    QCOMPARE(dialog.navigatorLabel()->text(), QString("Gebruiker: JAN  "));
    QCOMPARE(itemTexts(dialog.grantedRights()), (QStringList{"Boekhouding", "Help"}));
    QStringList available = f.allRights();
    available.removeAll("Boekhouding");
    available.removeAll("Help");
    // The available list holds every other right, in VOLGORDE order.
    QCOMPARE(itemTexts(dialog.availableRights()), available);

    selectItem(dialog.grantedRights(), "Help");
    QTest::mouseClick(dialog.revokeButton(), Qt::LeftButton);
    // After a right moves, the selection in its source list goes to the first row.
    QCOMPARE(dialog.grantedRights()->currentRow(), 0);
    selectItem(dialog.availableRights(), "Systeembeheer");
    QTest::mouseClick(dialog.grantButton(), Qt::LeftButton);
    QCOMPARE(dialog.availableRights()->currentRow(), 0);
    QCOMPARE(itemTexts(dialog.grantedRights()), (QStringList{"Boekhouding", "Systeembeheer"}));
    // A revoked right is appended at the end of the available list, not put back in VOLGORDE
    // order.
    QCOMPARE(itemTexts(dialog.availableRights()).last(), QString("Help"));

    // OK saves the granted list and goes back to the users page.
    QTest::mouseClick(dialog.rightsOkButton(), Qt::LeftButton);
    QCOMPARE(dialog.currentPage(), TGebruikersDlg::PageGebruikers);
    QCOMPARE(f.rightsOf("JAN"), (QStringList{"Boekhouding", "Systeembeheer"}));

    dialog.showPage(TGebruikersDlg::PageRechten);
    selectItem(dialog.grantedRights(), "Boekhouding");
    QTest::mouseClick(dialog.revokeButton(), Qt::LeftButton);
    // Cancel drops the revocation, so the stored rights stay the same.
    QTest::mouseClick(dialog.rightsCancelButton(), Qt::LeftButton);
    QCOMPARE(dialog.currentPage(), TGebruikersDlg::PageGebruikers);
    QCOMPARE(f.rightsOf("JAN"), (QStringList{"Boekhouding", "Systeembeheer"}));
    QCOMPARE(f.prompter.texts(), QStringList());
}

void TestUsers::administratorRightsAreNotShown()
{
    // The name is stored trimmed and in upper case, so it is found as "BEHEERDER".
    UsersFixture f({" beheerder :BAAS", "JAN:GEHEIM"});
    TGebruikersDlg dialog(f.data);
    dialog.show();
    selectUser(f.data, "BEHEERDER");
    dialog.showPage(TGebruikersDlg::PageRechten);

    // Opening the rights page for the administrator shows a message and stays on the users page,
    // with the tab index and the navigator label left unchanged.
    QCOMPARE(f.prompter.texts(), QStringList{"Rechten van de beheerder mogen niet gewijzigd worden"});
    QCOMPARE(dialog.currentPage(), TGebruikersDlg::PageGebruikers);
    QCOMPARE(dialog.tabSet()->currentIndex(), int(TGebruikersDlg::PageGebruikers));
    QVERIFY(dialog.navigatorLabel()->text().isEmpty());
}

void TestUsers::rightsAreRewrittenAllOrNothing()
{
    UsersFixture f({"JAN:GEHEIM"});
    const QStringList before = f.rightsOf("JAN");
    // AddUser granted every right.
    QCOMPARE(before.size(), 21);

    QString error;
    // One unknown right makes the whole save fail: no right is changed, no message box is shown,
    // and the reason comes back through the error pointer.
    QVERIFY(!SaveUserRights("JAN", {"Boekhouding", "Bestaat niet", "Help"}, &error));
    QCOMPARE(f.rightsOf("JAN"), before);
    QVERIFY(f.prompter.shown().isEmpty());
    QVERIFY2(error.contains("Het recht \"Bestaat niet\" bestaat niet."), qPrintable(error));

    // A valid list replaces the whole set, rather than being added to it.
    QVERIFY(SaveUserRights("JAN", {"Help"}));
    QCOMPARE(f.rightsOf("JAN"), QStringList{"Help"});
}

void TestUsers::emptyingTheLog()
{
    UsersFixture f({"JAN:GEHEIM"});
    for (const char *name : {"PIET", "KLAAS"})
        QVERIFY(CallProcedure(f.db.connection(), "SP_LOGIN_ADD", {QString(name)}).ok);
    TGebruikersDlg dialog(f.data);
    dialog.show();
    dialog.showPage(TGebruikersDlg::PageFouteAanmeldingen);
    const QAbstractItemModel *log = dialog.logGrid()->model();
    QCOMPARE(log->rowCount(), 2);
    QCOMPARE(log->headerData(2, Qt::Horizontal).toString(), QString("Gebruiker"));
    // Column 2 holds the user name, with a width of 180.
    QCOMPARE(dialog.logGrid()->columnWidth(2), 180);

    f.prompter.answer(PromptAnswer::No);
    QTest::mouseClick(dialog.clearLogButton(), Qt::LeftButton);
    // No keeps the rows.
    QCOMPARE(f.logRows(), 2);
    f.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.clearLogButton(), Qt::LeftButton);
    QCOMPARE(f.prompter.texts(), (QStringList{"Alle gegevens verwijderen?", "Alle gegevens verwijderen?"}));
    QCOMPARE(f.logRows(), 0);
    // After Yes, both the table and the grid's model are empty.
    QCOMPARE(log->rowCount(), 0);
}

void TestUsers::closingWithUsersAsksWhetherTheNameIsKnown()
{
    const QString question =
        "U kunt dit pakket alleen opstarten als u\neen geldige gebruikersnaam opgeeft.\nHeeft u die onthouden?";
    UsersFixture f({"JAN:GEHEIM"});
    TGebruikersDlg dialog(f.data);
    dialog.show();
    dialog.showPage(TGebruikersDlg::PageFouteAanmeldingen);
    f.prompter.answer(PromptAnswer::No);
    // With users present, leaving the log page asks the question; No keeps the dialog open and
    // goes back to the users page.
    QTest::mouseClick(dialog.logCloseButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.currentPage(), TGebruikersDlg::PageGebruikers);

    f.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.prompter.texts(), (QStringList{question, question}));
    // Yes closes the dialog and closes the user data set.
    QVERIFY(!f.data.Gebruikers.isOpen());

    UsersFixture empty;
    TGebruikersDlg emptyDialog(empty.data);
    emptyDialog.show();
    // Without users, the dialog closes without asking.
    QTest::mouseClick(emptyDialog.closeButton(), Qt::LeftButton);
    QVERIFY(!emptyDialog.isVisible());
    QCOMPARE(empty.prompter.texts(), QStringList());
}

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
