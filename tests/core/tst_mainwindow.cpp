/*
 * Tests the main window and the core services around it: the command table and the menu trees
 * built from it for each bar and switch, rights and handlers enabling commands, the data repairs,
 * banner centring, subwindow tiling, the program's fixed number and date formats and finding and
 * opening help. MainWindowFixture gives most tests a scratch database, the data modules and a
 * CommandManager whose rights callback asks TdmToegang. Login must succeed before a TMainForm is
 * built on that manager. expectedMenu turns the tagged trees below into the text menuText prints,
 * so a whole menu is compared as one string. init resets the INI settings before every test, so
 * switches set by one test do not reach the next.
 */
#include "ModalDialogs.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/CommandManager.h"
#include "core/DataFixups.h"
#include "core/DmGebruikers.h"
#include "core/DmSysteem.h"
#include "core/DmToegang.h"
#include "core/Formats.h"
#include "core/HelpFiles.h"
#include "core/MenuBars.h"
#include "core/PluginFiles.h"
#include "core/QrxSysteemVar.h"
#include "core/UserAccounts.h"
#include "core/WindowLayout.h"
#include "core/ui/GebruikersDlg.h"
#include "core/ui/Help.h"
#include "core/ui/IntroDlg.h"
#include "core/ui/MainForm.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/NumberRules.h"
#include "shared/Procedures.h"

#include "core/ui/Help.h"
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// A scratch database, the data modules the main window works with and a
// logged-in user. Without users in the database everyone is "beheerder"
// with every right.
struct MainWindowFixture
{
    // Members are built in declaration order: db first, so its connection exists when the body
    // makes it the default; toegang after systeem, which it is given; commands last, because its
    // rights lambda captures this and asks toegang.
    MainWindowFixture()
        : toegang(systeem)
        , commands([this](const QString &category) { return toegang.HasRight(category); })
    {
        Connection::setDefault(&db.connection());
        QString error;
        // A failure to open the access data module ends the whole test program, not just the
        // current test.
        if (!toegang.dbLedenToegang.open(db.params(), &error))
            qFatal("%s", qPrintable(error));
    }

    bool login(const QString &name, const QString &password)
    {
        // Login is only tried when authorization is available; a negative result from LoginUser
        // counts as failure.
        return toegang.IsAuthorizationAvailable().has_value() && toegang.LoginUser(name, password) >= 0;
    }

    // Every command runs something, so that only rights and switches decide.
    void giveEveryCommandAHandler()
    {
        // Commands already wired keep their handlers; only the rest get one that does nothing.
        for (const CommandInfo &info : CommandTable()) {
            if (!commands.hasHandler(info.name))
                commands.setHandler(info.name, [](const CommandInfo &) {});
        }
    }

    TestDatabase db;
    TdmSysteem systeem;
    TdmGebruikers gebruikers;
    TdmToegang toegang;
    ScriptedPrompter prompter;
    CommandManager commands;
};

// The visible menu entries, one a line, indented two spaces per level.
QString menuText(const QList<QAction *> &actions, int depth = 0)
{
    QString text;
    for (QAction *action : actions) {
        // Hidden actions are dropped together with their submenus, which matches expectedMenu
        // dropping a switched-off line with everything under it.
        if (!action->isVisible())
            continue;
        // A depth-1 entry gets two leading spaces; a separator prints as a lone "-". Texts keep
        // their "&" mnemonics as stored.
        text += QString(depth * 2, u' ') + (action->isSeparator() ? QStringLiteral("-") : action->text()) + u'\n';
        if (QMenu *menu = action->menu<QMenu *>())
            text += menuText(menu->actions(), depth + 1);
    }
    return text;
}

// A menu tree whose lines may end in tags: "{B}" bookkeeping, "{V}" VAT,
// "{K}" Kolibri, "{D}" the federation plug-in. A line whose tag is not in
// switchedOn is left out with everything under it.
QString expectedMenu(const QString &annotated, const QString &switchedOn)
{
    QString text;
    // Depth of the tagged line being left out, or -1 while nothing is skipped; following lines
    // deeper than it are dropped too.
    int skipBelow = -1;
    const QStringList lines = annotated.split(u'\n', Qt::SkipEmptyParts);
    for (QString line : lines) {
        // Leading spaces over two: "    &Afdrukken" has four spaces and so depth 2.
        const int depth = int(line.size() - line.trimmed().size()) / 2;
        if (skipBelow >= 0 && depth > skipBelow)
            continue;
        // A line at the skipped depth or above ends the skipping. With switchedOn "K", "
        // &Boekhouding {B}" sets skipBelow to 1, its depth-2 and depth-3 lines are dropped, and "
        // &Systeembeheer" at depth 1 is kept again.
        skipBelow = -1;
        // The tag is the character after " {": for "      B&TW overzicht {V}" it is 'V', and
        // truncating at the space leaves "      B&TW overzicht".
        const qsizetype tag = line.indexOf(QStringLiteral(" {"));
        if (tag >= 0) {
            const QChar needed = line.at(tag + 2);
            line.truncate(tag);
            if (!switchedOn.contains(needed)) {
                skipBelow = depth;
                continue;
            }
        }
        text += line + u'\n';
    }
    return text;
}

// The raw string starts and ends with a newline; splitting with SkipEmptyParts drops the empty
// lines these leave. Hidden-by-switch lines carry their tag, everything else shows always.
const QString mainBarTree = QStringLiteral(R"(
&Hoofdfuncties
  &Boekhouding {B}
    &Invoeren van boekingen ...
    Boeken in&koopfacturen
    A&fschrijvingen
    &Grootboekrekeningen ...
    Boekhouding op &nul stellen
    B&oekjaar afsluiten
    &Afdrukken
      &Balans/Verlies&&winst
      &Grootboekmutaties
      &Saldilijst
      &Vaste gegevens grootboek
      B&TW overzicht {V}
      &Afschrijvingen
      &Crediteurenlijst
    &Exporteren
      &Balans
      Verlies&&&Winst
      &Grootboekmutaties
      &Saldilijst
      &Vaste gegevens
      &Afschrijvingen
      &Crediteuren
    O&penstaande facturen ...
    &Crediteuren ...
    &BTW-codes ... {V}
    &Standaard Rekeningnrs ...
    Consis&tentiecontrole ...
  &Systeembeheer
    &Onderhoud tabellen ...
    &Selectievoorwaarden
      &Ledenselecties ...
      &Notaselecties ...
    &Gebruikersbeheer ...
    &Basisinstellingen ...
    Diverse &instellingen ...
    O&verige Instellingen (Applicatieinstellingen)
    Controle Leden
  &Contributieberekening
    &Wijze van berekening ...
    Groepsbe&heer
    &Bedragcodes ...
    &Leeftijdsgroepen ...
    &Overzicht Contributiebedragen
    Betaal&perioden ...
  &Kolibri {K}
    &Verzenden en Ontvangen...
    &Foutenlijst verwerken...
    &Statusoverzicht...
    &Beheer
      &Importeren schema's...
      &Alle schema's verwijderen
      Alle bondsleden als &nieuw aanmelden
      &Ledenlijst Bond opvragen
  &Vrije volgorde wijzigen ...
  &Printinstellingen
    &Printer
    &Leden Lijsten...
    &Etiketten
    &Combinatie-ola's
      &Voor Nota's...
      V&oor Donaties...
      &Notafacturen
  B&ackup
    &Aanmaken Backup ...
    &Terugzetten Backup ...
  -
  &Einde
&Ledenscherm(Ledenbestand)
H&elp
  &Inhoudsopgave
  In&dex
  I&nfo ...
  &Kolibri info... {K}
)");

// The "Sportbond_2" heading carries the plug-in tag and equals federationName, the name menuTrees
// sets and whose library file it creates.
const QString memberCardBarTree = QStringLiteral(R"(
&Bestand
  &Venster sluiten
  &Standaardwaarden...
  &Beheer extra velden ...
  Be&heer bonds velden ... {K}
  &Instellen kolommen in lijstscherm ...
  V&eldbeheer inschrijf- en machtigingsformulier ...
  Ve&ldbeheer voor uitwisseling ..
  &Wissel Historie/Actief
  Ei&nde
&Lidkaart
  Vol&gorde kiezen ...
    &Naam
    &Lidnr
    &Postcode
    &Eigen
  &Eerste lid
  &Vorig lid
  V&olgend lid
  &Laatste lid
  &Toevoegen
  &Wijzigen
  O&pzeggen
  &Memo
&Opties
  &Collectief wijzigen
  &Beheer gewijzigde records
  O&pzeggen/Overzetten
  &Opzeggingen verwijderen ...
  &Merken
  &Tellen
  &Exporteren leden
  Exporteren nota's
  &Groepssamenstelling
&Afdrukken
  &Afdrukken lijsten ...
  &Etiketten ...
  &Notalijst ...
  &Inschrijfformulieren ...
  &Machtigingsformulieren ...
  E&tiket huidige lidkaart...
&Nota's
  &Selectieopties ...
  &Nota's aanmaken
  &Acceptgiro's, incasso en kwitanties ...
  &Ontvangsten invoeren met betalingskenmerk
  &Bestand met ontvangsten verwerken ...
Sportbond_2 {D}
  &Import
  &Export
&Venster
  &Lijst
  &Nota's
  &Trapsgewijs
  N&aast elkaar
  &Onder elkaar
H&elp
  I&nhoudsopgave
  In&dex
  &Info ...
  &Kolibri info... {K}
)");

// No line has a tag, so every switch combination expects this tree as written.
const QString historyBarTree = QStringLiteral(R"(
&Bestand
  &Venster sluiten
  &Wissel Historie/Actief
  -
  &Einde
&Lidkaart
  &Eerste lid
  &Vorig lid
  V&olgend lid
  &Laatste lid
  -
  &Wijzigen
  &Historie verwijderen
  -
  &Memo ...
&Opties
  &Volgorde kiezen
    &Naam
    &Lidnr
    &Postcode
    &Eigen
  &Exporteren leden
&Afdrukken
  &Afdrukken lijsten ...
  &Etiketten ...
H&elp
  &Help
  &Info ...
)");

const QString federationName = QStringLiteral("Sportbond_2");

// Geometries in the order of the windows given, to compare with the lists SideBySide and
// OneUnderOther return.
QList<QRect> subWindowPlaces(const QList<QMdiSubWindow *> &windows)
{
    QList<QRect> places;
    for (const QMdiSubWindow *window : windows)
        places.append(window->geometry());
    return places;
}

// The rows of a table as sorted text, for before-and-after comparisons.
QStringList tableRows(Connection &connection, const QString &table, const QString &condition = QString())
{
    QStringList rows;
    QSqlQuery query = connection.query();
    // An empty condition selects every row.
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    // A failed query gives the single row "error" rather than an empty list, so a missing table
    // cannot compare equal to an empty one.
    if (!query.exec(QStringLiteral("SELECT * FROM ") + table + where))
        return {QStringLiteral("error")};
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString().trimmed());
        rows << values.join(u'|');
    }
    // Sorted as text, so query order does not matter; note "10|..." sorts before "8|...".
    rows.sort();
    return rows;
}

void exec(Connection &connection, const QString &sql)
{
    QSqlQuery query = connection.query();
    // On failure QVERIFY records it and returns from this helper only; the calling test carries
    // on.
    QVERIFY2(query.exec(sql), qPrintable(sql + ": " + query.lastError().text()));
}

// Used both to clear these rows before inserting them and to limit the comparisons to them.
const QString selectionsTouched = QStringLiteral("SEL_ID IN (8, 9, 10)");
const QString listsTouched = QStringLiteral("REPORT IN ('NOTALIJST', 'TESTLIJST')");

// The stored selections and list definitions as far as the repairs touch
// them, with the rows an older version left behind. Tables the database does
// not have yet are made with just the columns the repairs use.
void createOldSelectionsAndLists(Connection &connection)
{
    // Created only when absent, with only the columns the repairs use.
    if (!TableExists(connection, "SELECTIE"))
        exec(connection, "CREATE TABLE SELECTIE (SEL_ID INTEGER NOT NULL PRIMARY KEY, EXPRESSIE1 VARCHAR(250))");
    if (!TableExists(connection, "SYSLIJST"))
        exec(connection, "CREATE TABLE SYSLIJST (REPORT VARCHAR(30) NOT NULL, VOLGNR INTEGER NOT NULL, "
                         "LETTERS INTEGER, KOP VARCHAR(40), EXPRESSIE VARCHAR(250), VELDTYPE CHAR(1), "
                         "TOTAL SMALLINT, ISBEDRAG SMALLINT, ATTRIB VARCHAR(20), PRIMARY KEY (REPORT, VOLGNR))");
    // Existing rows are deleted first, so the inserts below cannot collide with rows already
    // there.
    exec(connection, "DELETE FROM SELECTIE WHERE " + selectionsTouched);
    exec(connection, "DELETE FROM SYSLIJST WHERE " + listsTouched);
    // Row 8 is lower case and 9 upper case; after the repair both read HOOFDBEW<>0, while 10 stays
    // HOOFDBEW=-1.
    exec(connection, "INSERT INTO SELECTIE (SEL_ID, EXPRESSIE1) VALUES (8, 'hoofdbew=-1 AND (OPZEGDATUM IS NULL)')");
    exec(connection, "INSERT INTO SELECTIE (SEL_ID, EXPRESSIE1) VALUES (9, 'HOOFDBEW=-1')");
    exec(connection, "INSERT INTO SELECTIE (SEL_ID, EXPRESSIE1) VALUES (10, 'HOOFDBEW=-1')");
    // Each entry is {VOLGNR, LETTERS, KOP}; KOP also forms the expression TABEL.<KOP>. Eleven
    // columns, Adres 30 wide and Openstaand at 11.
    const char *const columns[][3] = {{"1", "40", "Naam"},     {"2", "10", "Lidnr"},      {"3", "30", "Adres"},
                                      {"4", "10", "Nota"},     {"5", "10", "Periode"},    {"6", "10", "Soort"},
                                      {"7", "10", "Datum"},    {"8", "5", "Vrw"},         {"9", "10", "Bedrag"},
                                      {"10", "10", "Betaald"}, {"11", "10", "Openstaand"}};
    for (const auto &column : columns)
        exec(connection, QStringLiteral("INSERT INTO SYSLIJST (REPORT, VOLGNR, LETTERS, KOP, EXPRESSIE, VELDTYPE, "
                                        "TOTAL, ISBEDRAG) VALUES ('NOTALIJST', %1, %2, '%3', 'TABEL.%3', 'C', 0, 0)")
                             .arg(column[0], column[1], column[2]));
    // A row of another report, mostly NULL, which the repair must leave as it is.
    exec(connection, "INSERT INTO SYSLIJST (REPORT, VOLGNR, LETTERS, KOP) VALUES ('TESTLIJST', 3, 30, 'Adres')");
}

QString storedSetting(const QString &category, const QString &name)
{
    // Reads the raw stored text; fixupsRollBackOnError expects nothing back for a setting the
    // repair never wrote.
    return SysVars().GetRaw(category, name);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void commandTableIsComplete();
    void menuTrees_data();
    void menuTrees();
    void switchesApplyWithoutRestart();
    void pluginNames_data();
    void pluginNames();

    void rightsEnableCommands();
    void unwiredCommandsWaitDisabled();
    void commandMayRebuildTheMenuItRunsFrom();
    void userManagementRefreshesRights();
    void infoOpensTheStartWindowInInfoMode();

    void fixupsRepairOnceAndThenChangeNothing_data();
    void fixupsRepairOnceAndThenChangeNothing();
    void fixupsRollBackOnError();

    void bannerCentring_data();
    void bannerCentring();
    void bannerShowsClubAndFollowsResize();
    void closeDownShowsMessageAndClosesChildren();
    void tilings_data();
    void tilings();
    void windowCommandsTileShownWindows();
    void formatsIgnoreTheSystemLocale();
    void helpIsFoundAndOpenedAtItsTopic();

    void screenshot();
};

void TestMainWindow::init()
{
    // A default-constructed set replaces whatever a previous test put in the federation and club
    // settings.
    Ini() = IniSettings();
}

void TestMainWindow::commandTableIsComplete()
{
    TestDatabase db;
    const QList<CommandInfo> &table = CommandTable();
    // The exact count pins the table: adding or removing a command means changing this number.
    QCOMPARE(table.size(), 119);

    QSet<QString> names;
    QSet<QString> categories;
    for (const CommandInfo &info : table) {
        QVERIFY2(!names.contains(info.name), qPrintable(info.name));
        names.insert(info.name);
        categories.insert(info.category);
        // Addresses are compared, so FindCommand must return the table's own entry.
        QCOMPARE(FindCommand(info.name), &info);
        if (info.kind == CommandKind::Dialog)
            QVERIFY2(info.opens.startsWith(u'T'), qPrintable(info.name));
    }

    // Every category must be a right that can be granted, or a command is
    // disabled for every user under administration.
    const QSet<QString> alwaysGranted{"Bond", "Kolibri"};
    for (const QString &category : categories) {
        const bool right =
            QueryValue(db.connection(), "SELECT COUNT(*) FROM RECHTEN WHERE OMSCHRIJVING = ?", {category}).toInt() == 1;
        QVERIFY2(right || alwaysGranted.contains(category), qPrintable(category));
    }

    // Every item names a command, and every command but the unused ones has an item.
    QSet<QString> inMenus;
    // A std::function, because the lambda calls itself for the children.
    std::function<void(const QList<MenuItem> &)> collect = [&](const QList<MenuItem> &items) {
        for (const MenuItem &item : items) {
            if (!item.command.isEmpty()) {
                // Unlike collectCommands, hidden items and headings count too, so every command
                // named anywhere in the three bars must exist.
                QVERIFY2(names.contains(item.command), qPrintable(item.command));
                inMenus.insert(item.command);
            }
            collect(item.children);
        }
    };
    for (MenuBarKind bar : {MenuBarKind::Main, MenuBarKind::MemberCard, MenuBarKind::MemberHistory})
        collect(MenuBarItems(bar));
    for (const CommandInfo &info : table) {
        // Only commands of kind Unused may lack a menu item.
        if (info.kind != CommandKind::Unused)
            QVERIFY2(inMenus.contains(info.name), qPrintable(info.name));
    }
}

void TestMainWindow::menuTrees_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<bool>("kolibri");
    QTest::addColumn<bool>("bookkeeping");
    QTest::addColumn<bool>("vat");
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<QString>("expected");

    // Eight rows cover every combination of the three switches on the main bar; the plug-in stays
    // off since its tree has no {D} line.
    for (const bool kolibri : {false, true}) {
        for (const bool bookkeeping : {false, true}) {
            for (const bool vat : {false, true}) {
                // For instance bookkeeping on, the others off gives "B": the Boekhouding branch
                // stays, while its two {V} lines and the Kolibri entries go.
                QString on = QString(kolibri ? "K" : "") + (bookkeeping ? "B" : "") + (vat ? "V" : "");
                QTest::addRow("main, kolibri %d, bookkeeping %d, vat %d", kolibri, bookkeeping, vat)
                    << 0 << kolibri << bookkeeping << vat << false << expectedMenu(mainBarTree, on);
            }
        }
    }
    for (const bool kolibri : {false, true}) {
        for (const bool plugin : {false, true}) {
            QString on = QString(kolibri ? "K" : "") + (plugin ? "D" : "");
            // Four rows for the member card, with bookkeeping and VAT always on.
            QTest::addRow("member card, kolibri %d, plug-in %d", kolibri, plugin)
                << 1 << kolibri << true << true << plugin << expectedMenu(memberCardBarTree, on);
        }
    }
    // The history bar with every switch on; its tree has no tags to drop.
    QTest::newRow("member card in history, kolibri")
        << 2 << true << true << true << true << expectedMenu(historyBarTree, "KBVD");
}

void TestMainWindow::menuTrees()
{
    QFETCH(int, bar);
    QFETCH(bool, kolibri);
    QFETCH(bool, bookkeeping);
    QFETCH(bool, vat);
    QFETCH(bool, plugin);
    QFETCH(QString, expected);

    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    // Set before TMainForm is built, so the menu BuildMenu makes sees them.
    QVERIFY(SysVars().SetBool("Basis", "Boekhouding", bookkeeping));
    QVERIFY(SysVars().SetBool("Basis", "BTW", vat));
    Ini().bond.kolibri = kolibri;
    Ini().bond.bondsNaam = federationName;
    // The plug-in counts as present when a file with its library name exists in the program
    // folder; an empty file is enough.
    QTemporaryDir programFolder;
    if (plugin) {
        QFile library(programFolder.filePath("libsportbond_2.so"));
        QVERIFY(library.open(QIODevice::WriteOnly));
    }

    TMainForm mainForm(fixture.commands);
    // Set before BuildMenu, so the plug-in is looked for in the temporary folder.
    mainForm.setProgramFolder(programFolder.path());
    // bar is 0 for the main bar, 1 for the member card and 2 for its history view, as the data
    // rows give them.
    mainForm.BuildMenu(bar);
    QCOMPARE(menuText(mainForm.menuBar()->actions()), expected);
}

void TestMainWindow::switchesApplyWithoutRestart()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    QVERIFY(SysVars().SetBool("Basis", "Boekhouding", false));
    TMainForm mainForm(fixture.commands);
    // The constructor already built the main bar, with Kolibri and bookkeeping off.
    QString menu = menuText(mainForm.menuBar()->actions());
    QVERIFY(!menu.contains("&Kolibri"));
    QVERIFY(!menu.contains("&Boekhouding"));

    // As the settings dialogs do after saving.
    Ini().bond.kolibri = true;
    // Each switch is followed by its visibility update on the manager; BuildMenu then rebuilds the
    // bar without a restart.
    fixture.commands.UpdateFederationVisibility();
    QVERIFY(SysVars().SetBool("Basis", "Boekhouding", true));
    fixture.commands.UpdateBookkeepingVisibility();
    mainForm.BuildMenu(0);
    menu = menuText(mainForm.menuBar()->actions());
    // Matching with the newlines and two spaces pins the level: a direct entry of a top menu, here
    // the first menu and Help.
    QVERIFY(menu.contains("\n  &Kolibri\n"));
    QVERIFY(menu.contains("\n  &Kolibri info...\n"));
    QVERIFY(menu.contains("\n  &Boekhouding\n"));
    // VAT was never switched on, so its overview stays hidden inside the now visible bookkeeping
    // branch.
    QVERIFY(!menu.contains("B&TW overzicht"));
}

void TestMainWindow::pluginNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("library"); // empty: refused

    // Only letters, digits and underscore pass; the library is the name in lower case between
    // "lib" and ".so".
    QTest::newRow("letters, digits, underscore") << "Sportbond_2"
                                                 << "libsportbond_2.so";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("path") << "../lib/evil"
                          << "";
    QTest::newRow("absolute path") << "/tmp/evil"
                                   << "";
    QTest::newRow("with extension") << "bond.dll"
                                    << "";
    QTest::newRow("space") << "Sport bond"
                           << "";
    QTest::newRow("letter outside ASCII") << "Bönd"
                                          << "";
}

void TestMainWindow::pluginNames()
{
    QFETCH(QString, name);
    QFETCH(QString, library);
    // The folder joined with the library file name, or an empty string when the name is refused.
    const QString path = PluginLibraryPath(name, "/opt/quorix/bin");
    QCOMPARE(path, library.isEmpty() ? QString() : "/opt/quorix/bin/" + library);
    // IsValidPluginName must agree with whether PluginLibraryPath gives a path.
    QCOMPARE(IsValidPluginName(name), !library.isEmpty());
}

void TestMainWindow::rightsEnableCommands()
{
    MainWindowFixture fixture;
    QVERIFY(AddUser("JAN", "GEHEIM"));
    const QStringList granted{"Help", "Systeembeheer", "Leden Lijst"};
    QVERIFY(SaveUserRights("JAN", granted));
    QVERIFY(fixture.login("JAN", "GEHEIM"));
    // Kolibri is switched on so its commands and menu are shown; every command gets a handler, so
    // only rights decide.
    Ini().bond.kolibri = true;
    fixture.giveEveryCommandAHandler();
    TMainForm mainForm(fixture.commands);

    for (const CommandInfo &info : CommandTable()) {
        // Commands always enabled, those of a granted category and the "Bond" and "Kolibri"
        // categories are enabled; all others must be disabled.
        const bool allowed = info.alwaysEnabled || granted.contains(info.category) || info.category == "Bond" ||
                             info.category == "Kolibri";
        QVERIFY2(fixture.commands.action(info.name)->isEnabled() == allowed, qPrintable(info.name));
    }

    // The menu entries follow their commands, the submenus their heading command.
    const QList<QAction *> top = mainForm.menuBar()->actions();
    QMenu *main = top.at(0)->menu<QMenu *>();
    const auto entry = [](QMenu *menu, const QString &caption) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    };
    // The bookkeeping heading follows its command, whose category is not granted.
    QVERIFY(!entry(main, "&Boekhouding")->isEnabled());
    QVERIFY(entry(main, "&Systeembeheer")->isEnabled());
    QVERIFY(entry(main, "&Kolibri")->isEnabled());
    QVERIFY(entry(main, "&Einde")->isEnabled());
    QVERIFY(!top.at(1)->isEnabled()); // the member card
    // An entry of the Kolibri submenu is enabled although "Kolibri" is not among the granted
    // rights.
    QVERIFY(entry(entry(main, "&Kolibri")->menu<QMenu *>(), "&Statusoverzicht...")->isEnabled());

    // A right granted and read again shows when a menu opens.
    QVERIFY(SaveUserRights("JAN", granted + QStringList{"Boekhouding"}));
    // Rights are read again, but the entries only follow when a menu is about to show; emitting
    // aboutToShow acts as opening the menu.
    fixture.toegang.RefreshRights();
    emit main->aboutToShow();
    QVERIFY(entry(main, "&Boekhouding")->isEnabled());
}

void TestMainWindow::unwiredCommandsWaitDisabled()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    TMainForm mainForm(fixture.commands);
    // No module is wired in this test, so the member card command has no handler.
    QAction *memberCard = fixture.commands.action("actLedenScherm");
    QVERIFY(!memberCard->isEnabled());
    QCOMPARE(memberCard->statusTip(), CommandManager::ComesLaterHint);
    // The member card entry of the menu bar shows the same disabled state and tip as its command.
    QAction *entry = mainForm.menuBar()->actions().at(1);
    QVERIFY(!entry->isEnabled());
    QCOMPARE(entry->statusTip(), CommandManager::ComesLaterHint);

    // setHandler on a known name returns true and at once enables the action and its entry and
    // clears the tip.
    QVERIFY(fixture.commands.setHandler("actLedenScherm", [](const CommandInfo &) {}));
    QVERIFY(memberCard->isEnabled());
    QVERIFY(entry->isEnabled());
    QCOMPARE(entry->statusTip(), QString());
    // An unknown name is refused with false.
    QVERIFY(!fixture.commands.setHandler("actBestaatNiet", [](const CommandInfo &) {}));
}

void TestMainWindow::commandMayRebuildTheMenuItRunsFrom()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    TMainForm mainForm(fixture.commands);
    int runs = 0;
    // The handler rebuilds the main bar while the menu it was triggered from is still in use.
    fixture.commands.setHandler("CreateBasisinstellingen", [&](const CommandInfo &) {
        ++runs;
        mainForm.BuildMenu(0);
    });
    const QString before = menuText(mainForm.menuBar()->actions());
    QMenu *main = mainForm.menuBar()->actions().at(0)->menu<QMenu *>();
    // Positions follow mainBarTree: &Systeembeheer second in the main menu, &Basisinstellingen
    // fourth in it; the text check below guards this.
    QMenu *system = main->actions().at(1)->menu<QMenu *>();
    QAction *entry = system->actions().at(3);
    QCOMPARE(entry->text(), QString("&Basisinstellingen ..."));
    // QPointer turns null once the old menu is destroyed.
    QPointer<QMenu> oldMenu = main;

    entry->trigger();
    // Pending deferred deletions are run, so a menu removed with deleteLater is gone before
    // oldMenu is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(runs, 1);
    QVERIFY(oldMenu.isNull());
    // The rebuilt bar has the same entries as before, and the handler ran exactly once.
    QCOMPARE(menuText(mainForm.menuBar()->actions()), before);
}

void TestMainWindow::userManagementRefreshesRights()
{
    MainWindowFixture fixture;
    QVERIFY(AddUser("JAN", "GEHEIM"));
    QVERIFY(SaveUserRights("JAN", {"Systeembeheer"}));
    QVERIFY(fixture.login("JAN", "GEHEIM"));
    TMainForm mainForm(fixture.commands);
    QAction *backup = fixture.commands.action("ActUseBackup");
    QVERIFY(!backup->isEnabled());

    fixture.prompter.answer(PromptAnswer::Yes); // the dialog asks whether the password is remembered
    QString opened;
    // Runs when the modal dialog appears, inside the execute call below.
    whenModalShown([&opened](QWidget *dialog) {
        opened = dialog->metaObject()->className();
        // Granted while the dialog is open, as its rights page would.
        QVERIFY(SaveUserRights("JAN", {"Systeembeheer", "Database Backup"}));
        dialog->close();
    });
    fixture.commands.execute("CreateGebruikersBeheer");
    QCOMPARE(opened, QString("TGebruikersDlg"));
    // After the dialog closes the rights are read again, so the right granted meanwhile enables
    // the backup action.
    QVERIFY(backup->isEnabled());
}

void TestMainWindow::infoOpensTheStartWindowInInfoMode()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    TMainForm mainForm(fixture.commands);
    bool closeButtonShown = false;
    QVariant helpContext;
    whenModalShown([&](QWidget *shown) {
        auto *dialog = qobject_cast<TIntroDlg *>(shown);
        QVERIFY(dialog);
        // In info mode the start window shows its close button; clicking it ends the modal loop.
        closeButtonShown = dialog->closeButton()->isVisible();
        helpContext = dialog->property("helpContext");
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    });
    fixture.commands.execute("CreateInfo");
    QVERIFY(closeButtonShown);
    QCOMPARE(helpContext.toInt(), 873);
}

void TestMainWindow::fixupsRepairOnceAndThenChangeNothing_data()
{
    QTest::addColumn<bool>("withTables"); // else as created, where a table may still be missing
    QTest::newRow("old selections and list definitions") << true;
    QTest::newRow("nothing old to repair") << false;
}

void TestMainWindow::fixupsRepairOnceAndThenChangeNothing()
{
    QFETCH(bool, withTables);
    TestDatabase db;
    Connection &connection = db.connection();
    if (withTables)
        createOldSelectionsAndLists(connection);

    // Returns true when every repair succeeded.
    QVERIFY(ApplyDataFixups(connection));
    QCOMPARE(QueryValue(connection, "SELECT FOUTTEKST FROM DBFOUTEN WHERE FOUTID = 'TESTFILE'").toString(),
             QString("Dit is een testbestand ..."));
    // The repair writes this setting when it is not set yet.
    QCOMPARE(storedSetting("AutoControle", "Leden"), QString("1"));
    if (withTables) {
        // Only the columns the repair touches; the table has more.
        QCOMPARE(tableRows(connection, "(SELECT SEL_ID, EXPRESSIE1 FROM SELECTIE) S", selectionsTouched),
                 QStringList({"10|HOOFDBEW=-1", "8|HOOFDBEW<>0 AND (OPZEGDATUM IS NULL)", "9|HOOFDBEW<>0"}));
        // Against the eleven rows inserted: Adres narrows from 30 to 25, Kenmerk is added at 7 as
        // a numeric 'N' column 5 wide, and Datum through Openstaand move up one place to 8 through
        // 12.
        QStringList invoiceList{
            "NOTALIJST|1|40|Naam|TABEL.Naam|C|0|0|<null>",
            "NOTALIJST|10|10|Bedrag|TABEL.Bedrag|C|0|0|<null>",
            "NOTALIJST|11|10|Betaald|TABEL.Betaald|C|0|0|<null>",
            "NOTALIJST|12|10|Openstaand|TABEL.Openstaand|C|0|0|<null>",
            "NOTALIJST|2|10|Lidnr|TABEL.Lidnr|C|0|0|<null>",
            "NOTALIJST|3|25|Adres|TABEL.Adres|C|0|0|<null>",
            "NOTALIJST|4|10|Nota|TABEL.Nota|C|0|0|<null>",
            "NOTALIJST|5|10|Periode|TABEL.Periode|C|0|0|<null>",
            "NOTALIJST|6|10|Soort|TABEL.Soort|C|0|0|<null>",
            "NOTALIJST|7|5|Kenmerk|TABEL.Kenmerk|N|0|0|<null>",
            "NOTALIJST|8|10|Datum|TABEL.Datum|C|0|0|<null>",
            "NOTALIJST|9|5|Vrw|TABEL.Vrw|C|0|0|<null>",
        };
        QStringList rows = tableRows(connection, "SYSLIJST", listsTouched);
        // The other report's row must survive unchanged; removeOne fails if it is missing.
        QVERIFY(rows.removeOne("TESTLIJST|3|30|Adres|<null>|<null>|<null>|<null>|<null>"));
        // Sorted the same way tableRows sorts its result.
        invoiceList.sort();
        QCOMPARE(rows, invoiceList);
    }

    // SELECTIE and SYSLIJST join the comparison only where they exist, which in the second row
    // they may not.
    QStringList tables{"DBFOUTEN", "INSTELLINGEN"};
    for (const char *table : {"SELECTIE", "SYSLIJST"}) {
        if (TableExists(connection, table))
            tables << table;
    }
    QList<QStringList> before;
    for (const QString &table : tables)
        before << tableRows(connection, table);
    // A second run must leave every compared table exactly as the first run left it.
    QVERIFY(ApplyDataFixups(connection));
    for (qsizetype i = 0; i < tables.size(); ++i)
        QCOMPARE(tableRows(connection, tables[i]), before[i]);

    // A setting the user chose is kept.
    QVERIFY(SysVars().SetString("AutoControle", "Leden", "0"));
    QVERIFY(ApplyDataFixups(connection));
    // The repair only writes the setting when absent, so the user's "0" stays.
    QCOMPARE(storedSetting("AutoControle", "Leden"), QString("0"));
}

void TestMainWindow::fixupsRollBackOnError()
{
    TestDatabase db;
    Connection &connection = db.connection();
    createOldSelectionsAndLists(connection);
    // A list edited by hand: moving "Openstaand" to 12 now collides.
    exec(connection, "INSERT INTO SYSLIJST (REPORT, VOLGNR, LETTERS, KOP) VALUES ('NOTALIJST', 12, 10, 'Extra')");
    // Snapshots taken before the failing run, to show it undid everything.
    const QStringList selections = tableRows(connection, "SELECTIE");
    const QStringList lists = tableRows(connection, "SYSLIJST");
    const QString testFile =
        QueryValue(connection, "SELECT COUNT(*) FROM DBFOUTEN WHERE FOUTID = 'TESTFILE'").toString();

    // The collision makes the repair fail as a whole: selections, lists, the DBFOUTEN row and the
    // setting stay as before, and no transaction is left open.
    QVERIFY(!ApplyDataFixups(connection));
    QCOMPARE(tableRows(connection, "SELECTIE"), selections);
    QCOMPARE(tableRows(connection, "SYSLIJST"), lists);
    QCOMPARE(QueryValue(connection, "SELECT COUNT(*) FROM DBFOUTEN WHERE FOUTID = 'TESTFILE'").toString(), testFile);
    QCOMPARE(storedSetting("AutoControle", "Leden"), QString());
    QVERIFY(!connection.inTransaction());
}

void TestMainWindow::bannerCentring_data()
{
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("labelWidth");
    QTest::addColumn<int>("left");

    // The rows pin the rule: half of client minus label width, halves rounded to even, never below
    // 1. 803 and 200 give 301.5, rounded to 302; 500 and 500 give 0, raised to 1; negatives give 1
    // too.
    QTest::newRow("even widths") << 800 << 200 << 300;
    QTest::newRow("half a pixel rounds to even, down") << 801 << 200 << 300;
    QTest::newRow("half a pixel rounds to even, up") << 803 << 200 << 302;
    QTest::newRow("label as wide as the client") << 500 << 500 << 1;
    QTest::newRow("left of exactly 1") << 202 << 200 << 1;
    QTest::newRow("left of 2") << 204 << 200 << 2;
    QTest::newRow("label wider than the client") << 300 << 900 << 1;
    QTest::newRow("no client area") << 0 << 120 << 1;
}

void TestMainWindow::bannerCentring()
{
    QFETCH(int, clientWidth);
    QFETCH(int, labelWidth);
    QFETCH(int, left);
    QCOMPARE(CentredBannerLeft(clientWidth, labelWidth), left);
}

void TestMainWindow::bannerShowsClubAndFollowsResize()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    Ini().vereniging.verenigingsNaam = "Tennisclub De Netten";
    Ini().vereniging.vestigingsPlaats = "Zwolle";
    TMainForm mainForm(fixture.commands);
    // The title is "Quorix" followed by the three version numbers the build defines.
    QCOMPARE(mainForm.windowTitle(),
             QString("Quorix %1.%2.%3").arg(QUORIX_VERSION_MAJOR).arg(QUORIX_VERSION_MINOR).arg(QUORIX_VERSION_PATCH));
    QCOMPARE(mainForm.clubNameLabel()->text(), QString("Tennisclub De Netten"));
    QCOMPARE(mainForm.clubPlaceLabel()->text(), QString("Zwolle"));
    // Lists and forms read them from the settings store.
    QCOMPARE(storedSetting("Licentie", "Naam"), QString("Tennisclub De Netten"));
    QCOMPARE(storedSetting("Licentie", "Plaats"), QString("Zwolle"));

    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));
    // The narrowest size is less than the label may need, which is where the lower bound of 1
    // applies.
    for (const QSize size : {QSize(1200, 700), QSize(640, 480), QSize(300, 400)}) {
        mainForm.resize(size);
        // Events are processed so the labels have moved before their positions are read.
        QCoreApplication::processEvents();
        // The client width is the MDI area's viewport, the same value the main window centres
        // against.
        const int client = mainForm.mdiArea()->viewport()->width();
        for (QLabel *label : {mainForm.clubNameLabel(), mainForm.clubPlaceLabel()})
            QCOMPARE(label->x(), CentredBannerLeft(client, label->width()));
    }
}

void TestMainWindow::closeDownShowsMessageAndClosesChildren()
{
    MainWindowFixture fixture;
    QVERIFY(AddUser("JAN", "GEHEIM"));
    // A user without any right, to show that closing down needs none.
    QVERIFY(SaveUserRights("JAN", {}));
    QVERIFY(fixture.login("JAN", "GEHEIM"));
    TMainForm mainForm(fixture.commands);
    mainForm.show();
    QPointer<QMdiSubWindow> first = mainForm.mdiArea()->addSubWindow(new QWidget);
    QPointer<QMdiSubWindow> second = mainForm.mdiArea()->addSubWindow(new QWidget);
    first->show();
    second->show();

    // "Einde" works whatever the rights.
    fixture.commands.execute("CloseApplication");
    QVERIFY(!mainForm.isVisible());
    // Exactly one message was shown before closing.
    QCOMPARE(fixture.prompter.texts(), QStringList{"Quorix wordt nu afgesloten.\n"
                                                   "Maak regelmatig een backup van uw gegevens\n"
                                                   "(en sla deze extern op)."});
    // Closing the main window also destroyed both subwindows.
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

void TestMainWindow::tilings_data()
{
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QList<QRect>>("places");

    // The area is split into equal parts, the last part taking what division leaves: 100 wide over
    // three gives 33, 33 and 34, and 301 high over two gives 150 and 151. Places are offset from
    // the area's top left; zero windows give an empty list.
    QTest::newRow("side by side, even") << true << QRect(0, 0, 900, 600)
                                        << QList<QRect>{{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}};
    QTest::newRow("side by side, remainder")
        << true << QRect(0, 0, 100, 50) << QList<QRect>{{0, 0, 33, 50}, {33, 0, 33, 50}, {66, 0, 34, 50}};
    QTest::newRow("one under the other") << false << QRect(10, 20, 400, 301)
                                         << QList<QRect>{{10, 20, 400, 150}, {10, 170, 400, 151}};
    QTest::newRow("a single window fills the area") << false << QRect(0, 0, 400, 300) << QList<QRect>{{0, 0, 400, 300}};
    QTest::newRow("no windows") << true << QRect(0, 0, 400, 300) << QList<QRect>{};
}

void TestMainWindow::tilings()
{
    QFETCH(bool, sideBySide);
    QFETCH(QRect, area);
    QFETCH(QList<QRect>, places);
    // The window count comes from the length of the expected list.
    const int count = int(places.size());
    QCOMPARE(sideBySide ? SideBySide(area, count) : OneUnderOther(area, count), places);
}

void TestMainWindow::windowCommandsTileShownWindows()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    TMainForm mainForm(fixture.commands);
    mainForm.resize(1000, 700);
    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));
    QList<QMdiSubWindow *> windows;
    for (int i = 0; i < 4; ++i) {
        windows << mainForm.mdiArea()->addSubWindow(new QWidget);
        windows.last()->show();
    }
    // The minimized window is left out of every tiling and stays minimized; the maximized one is
    // tiled with the others.
    windows[2]->showMinimized();
    windows[0]->showMaximized();
    const QList<QMdiSubWindow *> tiled{windows[0], windows[1], windows[3]};
    // The viewport rectangle is the area the tilings are measured against.
    const QRect area = mainForm.mdiArea()->viewport()->rect();

    fixture.commands.execute("VensterNaastElkaar");
    QCOMPARE(subWindowPlaces(tiled), SideBySide(area, 3));
    QVERIFY(windows[2]->isMinimized());

    fixture.commands.execute("VensterOnderElkaar");
    QCOMPARE(subWindowPlaces(tiled), OneUnderOther(area, 3));

    fixture.commands.execute("VensterTrapsgewijs");
    // Cascading is only checked for offsetting the windows from each other.
    QVERIFY(windows[1]->geometry().topLeft() != windows[3]->geometry().topLeft());
}

void TestMainWindow::formatsIgnoreTheSystemLocale()
{
    // A foreign default locale is set first; once the fixture and main form exist, the default
    // locale must carry the program's separators again.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    TMainForm mainForm(fixture.commands);
    const QLocale locale;
    QCOMPARE(locale.decimalPoint(), QString(NumberFormat::decimalSeparator));
    QCOMPARE(locale.groupSeparator(), QString(NumberFormat::thousandsSeparator));
    // Dots group thousands and a comma separates the two decimals.
    QCOMPARE(locale.toString(-1234567.5, 'f', 2), QString("-1.234.567,50"));
    const QDate date(2024, 3, 7);
    QCOMPARE(date.toString(ProgramFormats::DateFormat), DateToText(date));
    QCOMPARE(locale.toString(date, QLocale::ShortFormat), DateToText(date));
    // Seconds are dropped, and an invalid time gives an empty string.
    QCOMPARE(ProgramFormats::TimeToText(QTime(9, 5, 59)), QString("09:05"));
    QCOMPARE(ProgramFormats::TimeToText(QTime()), QString());
}

// Receives file URLs in place of the desktop, through the slot name passed to setUrlHandler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

void TestMainWindow::helpIsFoundAndOpenedAtItsTopic()
{
    QTemporaryDir root;
    const QString program = root.filePath("quorix/bin");
    QVERIFY(QDir().mkpath(program));
    const auto writePage = [](const QString &path) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile page(path);
        QVERIFY(page.open(QIODevice::WriteOnly));
    };
    // Neither beside the program nor in the data folders.
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    qputenv("XDG_DATA_DIRS", root.filePath("none").toUtf8());
    QCOMPARE(LocateHelpIndex(program), QString());

    writePage(root.filePath("data/quorix/help/index.html"));
    // Later-written locations win over earlier ones: the data folder, then docs/help two levels
    // above bin, then share/quorix/help beside bin; pages found relative to the program are given
    // as canonical paths.
    QCOMPARE(LocateHelpIndex(program), root.filePath("data/quorix/help/index.html"));
    writePage(root.filePath("docs/help/index.html"));
    QCOMPARE(LocateHelpIndex(program), QFileInfo(root.filePath("docs/help/index.html")).canonicalFilePath());
    writePage(root.filePath("quorix/share/quorix/help/index.html"));
    QCOMPARE(LocateHelpIndex(program),
             QFileInfo(root.filePath("quorix/share/quorix/help/index.html")).canonicalFilePath());

    const QUrl url = HelpUrl("/usr/share/quorix/help/index.html", "Inhoud");
    // The topic becomes a lower-case fragment of a file URL.
    QCOMPARE(url.toString(), QString("file:///usr/share/quorix/help/index.html#inhoud"));

    // The commands hand the page to the desktop; whichever page they find,
    // one exists in the data folder.
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    TMainForm mainForm(fixture.commands);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    // Going by the checks below, the first call opens the page at "inhoud" and the second without
    // a fragment.
    fixture.commands.execute("ActHelp");
    fixture.commands.execute("actHelpInhoud");
    // F1 opens the chapter of the window that has the focus.
    QWidget window;
    window.setProperty("helpContext", 534);
    auto *edit = new QLineEdit(&window);
    // The edit has no context of its own and gets the one of the window it sits in; the main form
    // has none and gives 0.
    QCOMPARE(HelpContextOf(edit), 534);
    QCOMPARE(HelpContextOf(&mainForm), 0);
    mainForm.show();
    QMdiSubWindow *child = mainForm.mdiArea()->addSubWindow(&window);
    child->show();
    mainForm.activateWindow();
    edit->setFocus();
    // Focus may arrive only after events are processed, so QTRY_COMPARE polls for it.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    // F1 gives the third URL, with fragment "lidkaart" for context 534.
    QTest::keyClick(edit, Qt::Key_F1);
    // The window lives on the stack, so it is taken back from the subwindow before either is
    // destroyed.
    child->setWidget(nullptr);
    // The URL handler and environment are restored before the checks, so a failing check cannot
    // leave them set.
    QDesktopServices::unsetUrlHandler("file");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    QCOMPARE(catcher.urls.size(), 3);
    QCOMPARE(catcher.urls[0].fileName(), QString("index.html"));
    QCOMPARE(catcher.urls[0].fragment(), QString("inhoud"));
    QCOMPARE(catcher.urls[1].fragment(), QString());
    QCOMPARE(catcher.urls[2].fragment(), QString("lidkaart"));
    // None of the help actions showed a message.
    QVERIFY(fixture.prompter.texts().isEmpty());
}

// Writes the main window to $QUORIX_SCREENSHOT_DIR/main-window.png, for the
// user guide; nothing to do without that variable.
void TestMainWindow::screenshot()
{
    const QString folder = qEnvironmentVariable("QUORIX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("QUORIX_SCREENSHOT_DIR is not set");
    MainWindowFixture fixture;
    QVERIFY(fixture.login("beheerder", ""));
    Ini().vereniging.verenigingsNaam = "Tennisvereniging De Netten";
    Ini().vereniging.vestigingsPlaats = "Zwolle";
    TMainForm mainForm(fixture.commands);
    // A fixed size, so each screenshot has the same dimensions.
    mainForm.resize(1024, 640);
    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));
    // Pending events are processed so the window is fully laid out before it is grabbed.
    QCoreApplication::processEvents();
    QVERIFY(mainForm.grab().save(QDir(folder).filePath("main-window.png")));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
