/*
 * Describes the three menu bars as trees of MenuItem, built from small helpers, and hands them out
 * through MenuBarItems. It also works out which menus and commands are switched off while a member
 * card window is locked to one member. The trees are built once, on the first MenuBarItems call,
 * and kept in a static array indexed by the MenuBarKind value. CommandsLockedToOneMember walks a
 * bar's tree and collects the commands of its locked menus; IsMenuLockedToOneMember matches
 * top-level captions with their "&" removed.
 */
#include "MenuBars.h"

namespace {

using Rule = MenuItem::Rule;

// An empty command, as used by plain submenus and the separator, leaves the item without a
// command; collectCommands then skips it.
MenuItem item(const char *caption, const char *command)
{
    MenuItem info;
    info.caption = QString::fromUtf8(caption);
    info.command = QString::fromUtf8(command);
    return info;
}

// A submenu. A non-empty command names the command whose right governs the whole submenu; rule is
// None unless a setting must switch the submenu on.
MenuItem menu(const char *caption, const char *command, QList<MenuItem> children, Rule rule = Rule::None)
{
    MenuItem info = item(caption, command);
    info.children = std::move(children);
    info.rule = rule;
    return info;
}

// Recognised by isSeparator only through its "-" caption; its empty command adds nothing to a
// locked set.
MenuItem separator()
{
    return item("-", "");
}

// The item stays in the tree but is marked invisible. Because collectCommands ignores visible, its
// command still counts among a bar's locked commands.
MenuItem neverBuilt(MenuItem info)
{
    info.visible = false;
    return info;
}

// Shared by the member card's "Volgorde kiezen" submenu and the history bar's "Opties" submenu;
// each call returns a fresh list.
QList<MenuItem> sortOrders()
{
    return {
        item("&Naam", "actOptieVolgordeNaam"),
        item("&Lidnr", "actOptieVolgordeLidnr"),
        item("&Postcode", "actOptieVolgordePostcode"),
        item("&Eigen", "actOptieVolgordeEigen"),
    };
}

// The four moves through the members, placed at the head of the history bar's "Lidkaart" menu and
// after the sort-order submenu in the member card's.
QList<MenuItem> memberMoves()
{
    return {
        item("&Eerste lid", "actLidkaartEersteLid"),
        item("&Vorig lid", "actLidkaartVorigeLid"),
        item("V&olgend lid", "actLidkaartVolgendLid"),
        item("&Laatste lid", "actLidkaartLaatsteLid"),
    };
}

// The whole menu is governed by ActUseBoekhouding, but its "Afdrukken" and "Exporteren" submenus
// have no command of their own. In the captions "&&" is a literal ampersand: "Verlies&&&Winst"
// shows "Verlies&Winst" with W as its mnemonic.
MenuItem bookkeepingMenu()
{
    return menu("&Boekhouding", "ActUseBoekhouding",
                {
                    item("&Invoeren van boekingen ...", "CreateInvoerenBoekingen"),
                    item("Boeken in&koopfacturen", "CreateBoekenInkoopFacturen"),
                    item("A&fschrijvingen", "CreateAfschrijvingen"),
                    item("&Grootboekrekeningen ...", "CreateGrootboekrekeningen"),
                    item("Boekhouding op &nul stellen", "CreateBoekhoudingOpNul"),
                    item("B&oekjaar afsluiten", "CreateBoekjaarAfsluiten"),
                    menu("&Afdrukken", "",
                         {
                             item("&Balans/Verlies&&winst", "CreateAfdrukkenBalansVerliesWinst"),
                             item("&Grootboekmutaties", "CreateAfdrukkenGrootboekmutaties"),
                             item("&Saldilijst", "CreateAfdrukkenSaldilijst"),
                             item("&Vaste gegevens grootboek", "CreateAfdrukkenVastegegevens"),
                             item("B&TW overzicht", "CreateAfdrukkenBTWOverzicht"),
                             item("&Afschrijvingen", "CreateAfdrukkenAfschrijvingen"),
                             item("&Crediteurenlijst", "CreateAfdrukkenCrediteurenlijst"),
                         }),
                    menu("&Exporteren", "",
                         {
                             item("&Balans", "actExportBalans"),
                             item("Verlies&&&Winst", "actExportVerliesWinst"),
                             item("&Grootboekmutaties", "actExportGrootboekmutaties"),
                             item("&Saldilijst", "actExportSaldilijst"),
                             item("&Vaste gegevens", "actExportVastegegevens"),
                             item("&Afschrijvingen", "actExportAfschrijvingen"),
                             item("&Crediteuren", "actExportCrediteuren"),
                         }),
                    item("O&penstaande facturen ...", "CreateOpenFact"),
                    item("&Crediteuren ...", "CreateCredit"),
                    item("&BTW-codes ...", "CreateBTWCodes"),
                    item("&Standaard Rekeningnrs ...", "CreateBoekStd"),
                    item("Consis&tentiecontrole ...", "actConsistentiecontrole"),
                });
}

// Governed by ActSysteembeheer. "Controle Leden" is the only entry without an "&" mnemonic.
MenuItem systemMenu()
{
    return menu("&Systeembeheer", "ActSysteembeheer",
                {
                    item("&Onderhoud tabellen ...", "CreateOnderhoudTabellen"),
                    menu("&Selectievoorwaarden", "",
                         {
                             item("&Ledenselecties ...", "CreateLedenSelecties"),
                             item("&Notaselecties ...", "CreateNotaselecties"),
                         }),
                    item("&Gebruikersbeheer ...", "CreateGebruikersBeheer"),
                    item("&Basisinstellingen ...", "CreateBasisinstellingen"),
                    item("Diverse &instellingen ...", "CreateDiverseInstellingen"),
                    item("O&verige Instellingen (Applicatieinstellingen)", "ActOverigeInstellingen"),
                    item("Controle Leden", "ActRepareerLeden"),
                });
}

// Governed by ActContributieberekening; each entry opens one part of the contribution calculation.
MenuItem contributionMenu()
{
    return menu("&Contributieberekening", "ActContributieberekening",
                {
                    item("&Wijze van berekening ...", "CreateWijzevanberekening"),
                    item("Groepsbe&heer", "CreateContributieGroepsbeheer"),
                    item("&Bedragcodes ...", "CreateContributieBedragcodes"),
                    item("&Leeftijdsgroepen ...", "CreateContributieLeeftijdsgroepen"),
                    item("&Overzicht Contributiebedragen", "actContributiebedragen"),
                    item("Betaal&perioden ...", "CreateBetaalperioden"),
                });
}

// Has no governing command, so no right controls it; Rule::Kolibri alone decides whether it
// appears.
MenuItem exchangeMenu()
{
    return menu("&Kolibri", "",
                {
                    item("&Verzenden en Ontvangen...", "actVerzendenEnOntvangen"),
                    item("&Foutenlijst verwerken...", "actFoutenLijstVerwerken"),
                    item("&Statusoverzicht...", "actStatusOverzicht"),
                    menu("&Beheer", "",
                         {
                             item("&Importeren schema's...", "actImporterenSchemas"),
                             item("&Alle schema's verwijderen", "actSchemasVerwijderen"),
                             item("Alle bondsleden als &nieuw aanmelden", "actAlleBondsledenAlsNieuwAanmelden"),
                             item("&Ledenlijst Bond opvragen", "actLedenLijstBondOpvragen"),
                         }),
                },
                Rule::Kolibri);
}

// Governed by ActPrintinstellingen, with the combination forms in a nested submenu that has no
// command of its own.
MenuItem printSettingsMenu()
{
    return menu("&Printinstellingen", "ActPrintinstellingen",
                {
                    item("&Printer", "actInstPrinter"),
                    item("&Leden Lijsten...", "ActInstLijsten"),
                    item("&Etiketten", "ActInstEtiketten"),
                    menu("&Combinatie-ola's", "",
                         {
                             item("&Voor Nota's...", "ActOlaVoorNota"),
                             item("V&oor Donaties...", "ActOlaVoorDonatie"),
                             item("&Notafacturen", "ActOlaNotaFacturen"),
                         }),
                });
}

// "Hoofdfuncties" holds the function menus in display order, with "Einde" after a separator. The
// member screen is a top-level item with a command rather than a submenu.
QList<MenuItem> mainBar()
{
    return {
        menu("&Hoofdfuncties", "",
             {
                 bookkeepingMenu(),
                 systemMenu(),
                 contributionMenu(),
                 exchangeMenu(),
                 item("&Vrije volgorde wijzigen ...", "actVrijeVolgordeWijzigen"),
                 printSettingsMenu(),
                 menu("B&ackup", "ActUseBackup",
                      {
                          item("&Aanmaken Backup ...", "actBackup"),
                          item("&Terugzetten Backup ...", "actRestore"),
                      }),
                 separator(),
                 item("&Einde", "CloseApplication"),
             }),
        item("&Ledenscherm(Ledenbestand)", "actLedenScherm"),
        menu("H&elp", "",
             {
                 item("&Inhoudsopgave", "actHelpInhoud"),
                 item("In&dex", "actHelpGebruikteTermen"),
                 item("I&nfo ...", "CreateInfo"),
                 item("&Kolibri info...", "actKolibriInfo"),
             }),
    };
}

// The first menu, "Bestand", is the one whose entries CommandsLockedToOneMember locks one by one,
// so only "Venster sluiten" and "Einde" stay usable. "Lidkaart" is built by concatenation: the
// sort-order submenu, the moves, then the edit commands. "Nota's" holds the never-built export
// item. "Bond" appears only under Rule::Federation.
QList<MenuItem> memberCardBar()
{
    return {
        menu("&Bestand", "",
             {
                 item("&Venster sluiten", "actVensterSluiten"),
                 item("&Standaardwaarden...", "CreateStandaardWaarden"),
                 item("&Beheer extra velden ...", "actBeheerExtraVelden"),
                 item("Be&heer bonds velden ...", "actBeheerBondsvelden"),
                 item("&Instellen kolommen in lijstscherm ...", "ActInstellenKolommen"),
                 item("V&eldbeheer inschrijf- en machtigingsformulier ...", "actVeldbeheerFormulieren"),
                 item("Ve&ldbeheer voor uitwisseling ..", "actVeldbeheerUitwisseling"),
                 item("&Wissel Historie/Actief", "actCreateHistorieLedenSchermExecute"),
                 item("Ei&nde", "ActLidKaartEindeApp"),
             }),
        menu("&Lidkaart", "actLidkaart",
             QList<MenuItem>{menu("Vol&gorde kiezen ...", "", sortOrders())} + memberMoves() +
                 QList<MenuItem>{
                     item("&Toevoegen", "actLidkaartToevoegen"),
                     item("&Wijzigen", "actLidkaartWijzigen"),
                     item("O&pzeggen", "actLidkaartOpzeggen"),
                     item("&Memo", "actLidkaartMemo"),
                 }),
        menu("&Opties", "",
             {
                 item("&Collectief wijzigen", "ActCollectiefWijzigen"),
                 item("&Beheer gewijzigde records", "ActGewijzigdeRecords"),
                 item("O&pzeggen/Overzetten", "ActOpzeggenOverzetten"),
                 item("&Opzeggingen verwijderen ...", "actVerwijderOpzeggingen"),
                 item("&Merken", "ActMerken"),
                 item("&Tellen", "ActTellen"),
                 item("&Exporteren leden", "ActExporteren"),
                 item("Exporteren nota's", "actExportNotas"),
                 item("&Groepssamenstelling", "ActGroepsSamenstelling"),
             }),
        menu("&Afdrukken", "",
             {
                 item("&Afdrukken lijsten ...", "actLidAfdrukkenLijsten"),
                 item("&Etiketten ...", "actLidAfdrukkenEtiketten"),
                 item("&Notalijst ...", "actLidAfdrukkenNotalijst"),
                 item("&Inschrijfformulieren ...", "actLidAfdrukkenFormulieren"),
                 item("&Machtigingsformulieren ...", "actLidAfdrukkenMachtigingsformulieren"),
                 item("E&tiket huidige lidkaart...", "actEtiketHuidigeLidkaart"),
             }),
        menu("&Nota's", "",
             {
                 item("&Selectieopties ...", "actNotaSelectieOpties"),
                 item("&Nota's aanmaken", "actNotaAanmaken"),
                 item("&Acceptgiro's, incasso en kwitanties ...", "actNotaAcceptGiroEtc"),
                 neverBuilt(item("Acceptgiro e&xport", "actNotaAcceptgiroExport")),
                 item("&Ontvangsten invoeren met betalingskenmerk", "actNotaInvoerenOntvangsten"),
                 item("&Bestand met ontvangsten verwerken ...", "actNotaBestandVerwerken"),
             }),
        menu("Bon&d", "",
             {
                 item("&Import", "actBondImport"),
                 item("&Export", "actBondExport"),
             },
             Rule::Federation),
        menu("&Venster", "",
             {
                 item("&Lijst", "CreateVensterLijst"),
                 item("&Nota's", "CreateVensterNotas"),
                 item("&Trapsgewijs", "VensterTrapsgewijs"),
                 item("N&aast elkaar", "VensterNaastElkaar"),
                 item("&Onder elkaar", "VensterOnderElkaar"),
             }),
        menu("H&elp", "",
             {
                 item("I&nhoudsopgave", "actHelpInhoud"),
                 item("In&dex", "actHelpGebruikteTermen"),
                 item("&Info ...", "CreateInfo"),
                 item("&Kolibri info...", "actKolibriInfo"),
             }),
    };
}

// A smaller bar for former members. Its "Lidkaart", "Opties" and "Afdrukken" are all lockable
// menus, and its help menu has a single ActHelp entry instead of the contents and index pair.
QList<MenuItem> memberHistoryBar()
{
    return {
        menu("&Bestand", "",
             {
                 item("&Venster sluiten", "actVensterSluiten"),
                 item("&Wissel Historie/Actief", "actCreateHistorieLedenSchermExecute"),
                 separator(),
                 item("&Einde", "CloseApplication"),
             }),
        menu("&Lidkaart", "actLidkaart",
             memberMoves() +
                 QList<MenuItem>{
                     separator(),
                     item("&Wijzigen", "actLidkaartWijzigen"),
                     item("&Historie verwijderen", "actHistorieVerwijderen"),
                     separator(),
                     item("&Memo ...", "actLidkaartMemo"),
                 }),
        menu("&Opties", "",
             {
                 menu("&Volgorde kiezen", "", sortOrders()),
                 item("&Exporteren leden", "ActExporteren"),
             }),
        menu("&Afdrukken", "",
             {
                 item("&Afdrukken lijsten ...", "actLidAfdrukkenLijsten"),
                 item("&Etiketten ...", "actLidAfdrukkenEtiketten"),
             }),
        menu("H&elp", "",
             {
                 item("&Help", "ActHelp"),
                 item("&Info ...", "CreateInfo"),
             }),
    };
}

} // namespace

// The array order must match the enum values: MemberHistory (2) gives memberHistoryBar(). The
// static is initialised once, and the returned reference stays valid for the rest of the program.
const QList<MenuItem> &MenuBarItems(MenuBarKind bar)
{
    static const QList<MenuItem> bars[] = {mainBar(), memberCardBar(), memberHistoryBar()};
    return bars[static_cast<int>(bar)];
}

namespace {

// Depth-first over the tree. It adds a submenu's own governing command, such as "actLidkaart", as
// well as those of its children. The set keeps each command once.
void collectCommands(const MenuItem &item, QSet<QString> *names)
{
    if (!item.command.isEmpty())
        names->insert(item.command);
    for (const MenuItem &child : item.children)
        collectCommands(child, names);
}

} // namespace

bool IsMenuLockedToOneMember(const QString &caption)
{
    // The caption is compared after every "&" is removed, so "&Lidkaart" and "&Nota's" match,
    // while "Bon&d" becomes "Bond" and is not locked. The comparison is case-sensitive.
    static const QStringList lockedMenus{QStringLiteral("Lidkaart"), QStringLiteral("Opties"),
                                         QStringLiteral("Afdrukken"), QStringLiteral("Nota's"),
                                         QStringLiteral("Venster")};
    return lockedMenus.contains(QString(caption).remove(u'&'));
}

QSet<QString> CommandsLockedToOneMember(MenuBarKind bar)
{
    // Compared with the commands of the first menu's direct children; an allowed child is skipped
    // together with its subtree.
    static const QStringList stillAllowed{QStringLiteral("actVensterSluiten"), QStringLiteral("ActLidKaartEindeApp")};
    QSet<QString> locked;
    const QList<MenuItem> &menus = MenuBarItems(bar);
    // Index 0 is the first menu: its own command is never collected, only those of its children
    // not allowed. Later menus are collected whole, own command included, when their caption is
    // lockable. For the member card bar, the result is all of "Bestand" except the two allowed
    // commands, plus "Lidkaart", "Opties", "Afdrukken", "Nota's" and "Venster". "Bond" and "Help"
    // stay free.
    for (qsizetype i = 0; i < menus.size(); ++i) {
        if (i == 0) {
            for (const MenuItem &item : menus[i].children)
                if (!stillAllowed.contains(item.command))
                    collectCommands(item, &locked);
        } else if (IsMenuLockedToOneMember(menus[i].caption)) {
            collectCommands(menus[i], &locked);
        }
    }
    return locked;
}
