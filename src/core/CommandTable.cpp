/*
 * Builds the program's one list of command descriptions and a lookup of them by name. Small
 * builder functions fill a CommandInfo for each kind of command, and wrappers such as bookkeeping
 * or kolibri return a copy with one flag set, so each table line composes a kind with its
 * conditions. makeTable lists the commands grouped by menu and then adds a hint and a shortcut to
 * two entries by name. CommandTable builds that list on first use and returns the same one
 * afterwards, and FindCommand indexes it by name on its first call and returns pointers into it.
 */
#include "CommandTable.h"

#include <QHash>

namespace {

// Converts the UTF-8 literals to QString and fills the fields every kind shares; the flags,
// radioGroup, hint and shortcut keep the CommandInfo defaults and are set only by the wrappers
// below or after the table is built. opens is empty and mode is -1 unless the caller passes them.
CommandInfo command(CommandKind kind, const char *name, const char *caption, const char *category, int help,
                    const char *opens = "", int mode = -1)
{
    CommandInfo info;
    info.name = QString::fromUtf8(name);
    info.caption = QString::fromUtf8(caption);
    info.category = QString::fromUtf8(category);
    info.helpContext = help;
    info.kind = kind;
    info.opens = QString::fromUtf8(opens);
    info.mode = mode;
    return info;
}

// Dialog entries name the class they open in opens; mode tells apart several entries that open the
// same class, as with TBoekenDlg, given 0 by CreateInvoerenBoekingen and 1 by
// CreateBoekenInkoopFacturen.
CommandInfo dialog(const char *name, const char *caption, const char *category, int help, const char *opens,
                   int mode = -1)
{
    return command(CommandKind::Dialog, name, caption, category, help, opens, mode);
}

// Submenus get no opens text and no mode; CommandManager counts a submenu as runnable without a
// handler.
CommandInfo submenu(const char *name, const char *caption, const char *category, int help)
{
    return command(CommandKind::Submenu, name, caption, category, help);
}

// For tasks, windows, member-card, federation and help entries the last argument is stored in
// opens as a short text of the work or, for actLedenScherm, a class name.
CommandInfo task(const char *name, const char *caption, const char *category, int help, const char *work)
{
    return command(CommandKind::Task, name, caption, category, help, work);
}

CommandInfo window(const char *name, const char *caption, const char *category, int help, const char *work)
{
    return command(CommandKind::Window, name, caption, category, help, work);
}

CommandInfo card(const char *name, const char *caption, const char *category, int help, const char *work)
{
    return command(CommandKind::MemberCard, name, caption, category, help, work);
}

// Federation entries take no help context argument and all get 0.
CommandInfo federation(const char *name, const char *caption, const char *category, const char *work)
{
    return command(CommandKind::Federation, name, caption, category, 0, work);
}

// Help entries all get the category "Help", which CreateInfo and actKolibriInfo also use, so
// hasRight answers for them together.
CommandInfo help(const char *name, const char *caption, int help, const char *work)
{
    return command(CommandKind::Help, name, caption, "Help", help, work);
}

// Each wrapper takes the entry by value and returns it with one flag set, so wrappers nest and can
// be applied to any builder's result, as in kolibri(federation(...)).
CommandInfo bookkeeping(CommandInfo info)
{
    info.needsBookkeeping = true;
    return info;
}

CommandInfo vat(CommandInfo info)
{
    info.needsVat = true;
    return info;
}

CommandInfo kolibri(CommandInfo info)
{
    info.needsKolibri = true;
    return info;
}

// Used for CloseApplication and ActLidKaartEindeApp, so CommandManager enables them without asking
// hasRight; they still need a handler and must not be suspended.
CommandInfo alwaysEnabled(CommandInfo info)
{
    info.alwaysEnabled = true;
    return info;
}

// The sort orders of the member card and list: one checked at a time.
CommandInfo sortOrder(const char *name, const char *caption, int order)
{
    // All four sort orders share the category Lidkaart, help context 564 and the opens text "sort
    // order"; mode then takes the order passed in, 0 for actOptieVolgordeNaam up to 3 for
    // actOptieVolgordeEigen.
    CommandInfo info = card(name, caption, "Lidkaart", 564, "sort order");
    info.mode = order;
    // Any non-zero radioGroup makes CommandManager put the action, checkable, into one
    // QActionGroup per number; only these four entries get 100, so only they exclude each other.
    info.radioGroup = 100;
    return info;
}

QList<CommandInfo> makeTable()
{
    // Category names shared by many entries; the category is the string CommandManager passes to
    // hasRight, so entries that share one are allowed or refused together.
    const char *const bk = "Boekhouding";
    const char *const sys = "Systeembeheer";
    const char *const contr = "Contributieberekening";
    const char *const kol = "Kolibri";
    const char *const print = "Printinstellingen";
    const char *const backup = "Database Backup";
    const char *const file = "Bestand";
    const char *const opties = "Opties";
    const char *const afdr = "Afdrukken";
    const char *const notas = "Nota's";

    // In captions '&' marks the mnemonic letter and '&&' shows a literal ampersand, so
    // "Verlies&&&Winst" shows as "Verlies&Winst" with W as mnemonic. CommandManager creates and
    // updates the actions in this order, and because actions, handlers and the name index are
    // keyed by name, a repeated name would leave only one action and one index entry for it.
    QList<CommandInfo> table{
        // Main menu, bookkeeping.
        bookkeeping(submenu("ActUseBoekhouding", "&Boekhouding", bk, 606)),
        dialog("CreateInvoerenBoekingen", "&Invoeren van boekingen ...", bk, 614, "TBoekenDlg", 0),
        dialog("CreateBoekenInkoopFacturen", "Boeken in&koopfacturen", bk, 617, "TBoekenDlg", 1),
        dialog("CreateAfschrijvingen", "A&fschrijvingen", bk, 618, "TAfschrijfDlg"),
        dialog("CreateGrootboekrekeningen", "&Grootboekrekeningen ...", bk, 875, "TBoekhoudDlg"),
        task("CreateBoekhoudingOpNul", "Boekhouding op &nul stellen", bk, 629, "bookkeeping reset to zero"),
        task("CreateBoekjaarAfsluiten", "B&oekjaar afsluiten", bk, 630, "year-end closing"),
        task("CreateAfdrukkenBalansVerliesWinst", "&Balans/Verlies&&winst", bk, 632, "bookkeeping list"),
        task("CreateAfdrukkenGrootboekmutaties", "&Grootboekmutaties", bk, 633, "bookkeeping list"),
        task("CreateAfdrukkenSaldilijst", "&Saldilijst", bk, 634, "bookkeeping list"),
        task("CreateAfdrukkenVastegegevens", "&Vaste gegevens grootboek", bk, 635, "bookkeeping list"),
        vat(task("CreateAfdrukkenBTWOverzicht", "B&TW overzicht", bk, 636, "VAT overview")),
        task("CreateAfdrukkenAfschrijvingen", "&Afschrijvingen", bk, 637, "bookkeeping list"),
        task("CreateAfdrukkenCrediteurenlijst", "&Crediteurenlijst", bk, 638, "bookkeeping list"),
        task("actExportBalans", "&Balans", bk, 637, "bookkeeping export"),
        task("actExportVerliesWinst", "Verlies&&&Winst", bk, 637, "bookkeeping export"),
        task("actExportGrootboekmutaties", "&Grootboekmutaties", bk, 637, "bookkeeping export"),
        task("actExportSaldilijst", "&Saldilijst", bk, 637, "bookkeeping export"),
        task("actExportVastegegevens", "&Vaste gegevens", bk, 637, "bookkeeping export"),
        task("actExportAfschrijvingen", "&Afschrijvingen", bk, 637, "bookkeeping export"),
        task("actExportCrediteuren", "&Crediteuren", bk, 637, "bookkeeping export"),
        dialog("CreateOpenFact", "O&penstaande facturen ...", bk, 639, "TOpenFactDlg"),
        dialog("CreateCredit", "&Crediteuren ...", bk, 642, "TCreditDlg"),
        vat(dialog("CreateBTWCodes", "&BTW-codes ...", bk, 653, "TBTWCodesDlg")),
        dialog("CreateBoekStd", "&Standaard Rekeningnrs ...", bk, 658, "TBoekStdDlg"),
        dialog("actConsistentiecontrole", "Consis&tentiecontrole ...", bk, 661, "TConsistentieDlg"),

        // Main menu, system management.
        submenu("ActSysteembeheer", "&Systeembeheer", sys, 455),
        dialog("CreateOnderhoudTabellen", "&Onderhoud tabellen ...", sys, 456, "TMultInstDlg", 2),
        dialog("CreateLedenSelecties", "&Ledenselecties ...", sys, 460, "TSelectieDlg", 0),
        dialog("CreateNotaselecties", "&Notaselecties ...", sys, 464, "TSelectieDlg", 1),
        dialog("CreateGebruikersBeheer", "&Gebruikersbeheer ...", sys, 468, "TGebruikersDlg"),
        task("CreateBasisinstellingen", "&Basisinstellingen ...", sys, 488, "basic settings"),
        dialog("CreateDiverseInstellingen", "Diverse &instellingen ...", sys, 511, "TDivInstDlg", 2),
        dialog("ActOverigeInstellingen", "O&verige Instellingen (Applicatieinstellingen)", sys, 516,
               "TfrmAppInstellingen"),
        task("ActRepareerLeden", "Controle Leden", sys, 0, "member data check"),

        // Main menu, contributions.
        submenu("ActContributieberekening", "&Contributieberekening", contr, 751),
        dialog("CreateWijzevanberekening", "&Wijze van berekening ...", contr, 477, "TDivInstDlg", 0),
        dialog("CreateContributieGroepsbeheer", "Groepsbe&heer", contr, 478, "TGroepenDlg"),
        dialog("CreateContributieBedragcodes", "&Bedragcodes ...", contr, 483, "TMultInstDlg", 1),
        dialog("CreateContributieLeeftijdsgroepen", "&Leeftijdsgroepen ...", contr, 484, "TMultInstDlg", 0),
        task("actContributiebedragen", "&Overzicht Contributiebedragen", contr, 485, "list of contribution amounts"),
        dialog("CreateBetaalperioden", "Betaal&perioden ...", contr, 486, "TDivInstDlg", 1),

        // Main menu, federation exchange.
        kolibri(federation("actVerzendenEnOntvangen", "&Verzenden en Ontvangen...", kol, "send and receive")),
        federation("actFoutenLijstVerwerken", "&Foutenlijst verwerken...", kol, "process the error list"),
        federation("actStatusOverzicht", "&Statusoverzicht...", kol, "status overview"),
        kolibri(federation("actImporterenSchemas", "&Importeren schema's...", kol, "import the schemas")),
        kolibri(federation("actSchemasVerwijderen", "&Alle schema's verwijderen", kol, "remove all schemas")),
        federation("actAlleBondsledenAlsNieuwAanmelden", "Alle bondsleden als &nieuw aanmelden", kol,
                   "register all federation members again"),
        federation("actLedenLijstBondOpvragen", "&Ledenlijst Bond opvragen", kol, "request the federation's list"),

        dialog("actVrijeVolgordeWijzigen", "&Vrije volgorde wijzigen ...", "Vrije Volgorde", 752, "TKiesVolgordeDlg"),

        // Main menu, print settings.
        submenu("ActPrintinstellingen", "&Printinstellingen", print, 753),
        task("actInstPrinter", "&Printer", print, 754, "printer choice"),
        dialog("ActInstLijsten", "&Leden Lijsten...", print, 755, "TInstRepDlg", 0),
        dialog("ActInstEtiketten", "&Etiketten", print, 763, "TInstRepDlg", 1),
        dialog("ActOlaVoorNota", "&Voor Nota's...", print, 764, "TCombiDlg", 0),
        dialog("ActOlaVoorDonatie", "V&oor Donaties...", print, 764, "TCombiDlg", 1),
        dialog("ActOlaNotaFacturen", "&Notafacturen", print, 765, "TCombiDlg", 2),

        // Main menu, backup.
        submenu("ActUseBackup", "B&ackup", backup, 851),
        dialog("actBackup", "&Aanmaken Backup ...", backup, 852, "TfrmBackup"),
        dialog("actRestore", "&Terugzetten Backup ...", backup, 853, "TfrmRestore"),

        alwaysEnabled(command(CommandKind::Program, "CloseApplication", "&Einde", file, 520, "close the program")),

        window("actLedenScherm", "&Ledenscherm(Ledenbestand)", "Ledenscherm", 521, "TLedenScherm"),

        // Help.
        help("actHelpInhoud", "&Inhoudsopgave", 871, "contents"),
        help("actHelpGebruikteTermen", "In&dex", 872, "contents"),
        dialog("CreateInfo", "I&nfo ...", "Help", 873, "TIntroDlg"),
        kolibri(federation("actKolibriInfo", "&Kolibri info...", "Help", "federation exchange information")),
        help("ActHelp", "&Help", 595, "Inhoud"),

        // Member card, file.
        card("actVensterSluiten", "&Venster sluiten", file, 531, "close the member card"),
        dialog("CreateStandaardWaarden", "&Standaardwaarden...", file, 526, "TStandardDlg"),
        dialog("actBeheerExtraVelden", "&Beheer extra velden ...", file, 858, "TExtraVelden"),
        kolibri(dialog("actBeheerBondsvelden", "Be&heer bonds velden ...", file, 0, "TBondsVelden")),
        dialog("ActInstellenKolommen", "&Instellen kolommen in lijstscherm ...", file, 528, "TInstColumns", 0),
        dialog("actVeldbeheerFormulieren", "V&eldbeheer inschrijf- en machtigingsformulier ...", file, 529,
               "TInstColumns", 1),
        dialog("actVeldbeheerUitwisseling", "Ve&ldbeheer voor uitwisseling ..", file, 530, "TInstColumns", 2),
        card("actCreateHistorieLedenSchermExecute", "&Wissel Historie/Actief", file, 859, "switch history/current"),
        alwaysEnabled(command(CommandKind::Program, "ActLidKaartEindeApp", "Ei&nde", file, 532, "close the program")),

        // Member card, the card itself.
        submenu("actLidkaart", "&Lidkaart", "Lidkaart", 0),
        sortOrder("actOptieVolgordeNaam", "&Naam", 0),
        sortOrder("actOptieVolgordeLidnr", "&Lidnr", 1),
        sortOrder("actOptieVolgordePostcode", "&Postcode", 2),
        sortOrder("actOptieVolgordeEigen", "&Eigen", 3),
        card("actLidkaartEersteLid", "&Eerste lid", "Lidkaart", 534, "first member"),
        card("actLidkaartVorigeLid", "&Vorig lid", "Lidkaart", 534, "previous member"),
        card("actLidkaartVolgendLid", "V&olgend lid", "Lidkaart", 534, "next member"),
        card("actLidkaartLaatsteLid", "&Laatste lid", "Lidkaart", 534, "last member"),
        card("actLidkaartToevoegen", "&Toevoegen", "Leden toevoegen", 540, "add a member"),
        card("actLidkaartWijzigen", "&Wijzigen", "Leden wijzigen", 536, "edit the member"),
        card("actLidkaartOpzeggen", "O&pzeggen", "Leden verwijderen", 544, "cancel the membership"),
        card("actHistorieVerwijderen", "&Historie verwijderen", "Historie verwijderen", 0, "remove the history record"),
        card("actLidkaartMemo", "&Memo", "Leden Memo", 860, "the member's memo"),

        // Member card, options.
        dialog("ActCollectiefWijzigen", "&Collectief wijzigen", opties, 861, "TSelOptDlg", 4),
        dialog("ActGewijzigdeRecords", "&Beheer gewijzigde records", opties, 560, "TfrmBeheerGewijzigdeRecords"),
        dialog("ActOpzeggenOverzetten", "O&pzeggen/Overzetten", opties, 862, "TSelOptDlg", 3),
        dialog("actVerwijderOpzeggingen", "&Opzeggingen verwijderen ...", opties, 559, "TDelOpzegDlg"),
        dialog("ActMerken", "&Merken", opties, 863, "TSelOptDlg", 0),
        dialog("ActTellen", "&Tellen", opties, 864, "TSelOptDlg", 1),
        dialog("ActExporteren", "&Exporteren leden", opties, 865, "TSelOptDlg", 2),
        dialog("actExportNotas", "Exporteren nota's", opties, 865, "TSelOptDlg", 6),
        dialog("ActGroepsSamenstelling", "&Groepssamenstelling", opties, 866, "TSelOptDlg", 5),

        // Member card, printing.
        dialog("actLidAfdrukkenLijsten", "&Afdrukken lijsten ...", afdr, 869, "TPrintDlg", 0),
        dialog("actLidAfdrukkenEtiketten", "&Etiketten ...", afdr, 567, "TPrintDlg", 1),
        dialog("actLidAfdrukkenNotalijst", "&Notalijst ...", afdr, 568, "TPrintDlg", 3),
        task("actLidAfdrukkenFormulieren", "&Inschrijfformulieren ...", afdr, 569, "registration forms"),
        task("actLidAfdrukkenMachtigingsformulieren", "&Machtigingsformulieren ...", afdr, 570, "authorisation forms"),
        dialog("actEtiketHuidigeLidkaart", "E&tiket huidige lidkaart...", afdr, 567, "TPrintDlg", 1),

        // Member card, invoices.
        dialog("actNotaSelectieOpties", "&Selectieopties ...", notas, 870, "TNotaOptDlg"),
        dialog("actNotaAanmaken", "&Nota's aanmaken", notas, 573, "TMaakNotaDlg"),
        dialog("actNotaAcceptGiroEtc", "&Acceptgiro's, incasso en kwitanties ...", notas, 576, "TVerwNotaDlg"),
        command(CommandKind::Unused, "actNotaAcceptgiroExport", "Acceptgiro e&xport", notas, 0),
        dialog("actNotaInvoerenOntvangsten", "&Ontvangsten invoeren met betalingskenmerk", notas, 581, "TBetaalDlg", 0),
        dialog("actNotaBestandVerwerken", "&Bestand met ontvangsten verwerken ...", notas, 582, "TBetaalDlg", 1),

        // Member card, federation.
        federation("actBondImport", "&Import", "Bond", "federation import"),
        federation("actBondExport", "&Export", "Bond", "federation export"),

        // Member card, windows.
        window("CreateVensterLijst", "&Lijst", "Leden Lijst", 584, "toggle the member list"),
        window("CreateVensterNotas", "&Nota's", "Leden Nota", 670, "toggle the invoice list"),
        window("VensterTrapsgewijs", "&Trapsgewijs", "Venster", 592, "cascade"),
        window("VensterNaastElkaar", "N&aast elkaar", "Venster", 593, "side by side"),
        window("VensterOnderElkaar", "&Onder elkaar", "Venster", 594, "one under the other"),

        command(CommandKind::Unused, "CreateContributieWijzeBerekening", "&Wijze van berekening", contr, 0),
    };

    // Matching by name keeps these two additions independent of where the entries stand in the
    // list; every other entry keeps the hint and shortcut CommandInfo gives by default.
    for (CommandInfo &info : table) {
        if (info.name == QLatin1String("CloseApplication"))
            info.hint = QStringLiteral("Sluit Quorix voor Windows");
        if (info.name == QLatin1String("actEtiketHuidigeLidkaart"))
            info.shortcut = QStringLiteral("F7");
    }
    return table;
}

} // namespace

const QList<CommandInfo> &CommandTable()
{
    // The function-local static is built on the first call, with thread-safe initialisation under
    // C++11, and never changes afterwards, so references and pointers into it stay valid for the
    // rest of the program.
    static const QList<CommandInfo> table = makeTable();
    return table;
}

const CommandInfo *FindCommand(const QString &name)
{
    // The index is built once from the static table and holds pointers into it; for a repeated
    // name the later entry wins because insert replaces the earlier one.
    static const QHash<QString, const CommandInfo *> byName = [] {
        QHash<QString, const CommandInfo *> index;
        for (const CommandInfo &info : CommandTable())
            index.insert(info.name, &info);
        return index;
    }();
    // An unknown name gives nullptr.
    return byName.value(name, nullptr);
}
