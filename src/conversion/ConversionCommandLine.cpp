#include "ConversionCommandLine.h"

#include "DatabaseState.h"
#include "DmImport.h"

#include "shared/CommandLineDatabase.h"
#include "shared/Connection.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "quorix-cli: %s\n", text.toLocal8Bit().constData());
}

void printLine(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

} // namespace

int RunDbfImportCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Vult de lege ledentabel met de records van een dBase-bestand. Het koppelbestand noemt per regel een "
        "veld van het dBase-bestand en het ledenveld dat het vult: dbfveld=LEDENVELD. NAAM, STRAAT, NUMMER of "
        "HUISNUMMER, POSTCODE en PLAATS moeten gekoppeld zijn. Alles of niets wordt overgenomen."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("bestand"), QStringLiteral("Het dBase-bestand (.dbf)."));
    const QCommandLineOption map(QStringLiteral("map"), QStringLiteral("Het koppelbestand."),
                                 QStringLiteral("koppelbestand"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                      QStringLiteral("bestand"));
    parser.addOptions({map, database});
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli dbf-import")) + arguments)) {
        printError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(parser.helpText());
        return 0;
    }
    if (parser.positionalArguments().size() != 1 || parser.value(map).isEmpty()) {
        printError(QStringLiteral("gebruik: quorix-cli dbf-import BESTAND --map KOPPELBESTAND"));
        return 2;
    }
    const QString fileName = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
    ImportMapping mapping;
    QString error;
    if (!ReadImportMappingFile(parser.value(map), &mapping, &error)) {
        printError(error);
        return 1;
    }
    Connection connection(QStringLiteral("dbf-import"));
    ConnectionParams params;
    if (!OpenCommandLineDatabase(connection, iniPath, parser.value(database), &params, &error)) {
        printError(error);
        return 1;
    }
    const ConversionStartState state = CheckConversionStart(connection);
    if (!state.mayStart()) {
        printError(state.statusText());
        return 1;
    }
    TdmImport import(connection);
    SilentProgress progress;
    const ImportResult result = import.run(fileName, mapping, &progress);
    if (!result.ok) {
        printError(result.error);
        return 1;
    }
    printLine(TdmImport::DoneText(result.imported));
    return 0;
}
