#include "conversion/ConversionCommandLine.h"
#include "conversion/ui/MainformConversie.h"
#include "shared/QtTranslation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

// conversie [--ini FILE]: the windows; conversie --batch --from DIR: without.
int main(int argc, char *argv[])
{
    // --batch is looked for before any application object exists, so a batch run gets a
    // QCoreApplication without windows. It receives every argument except the program name,
    // --batch included.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--batch") == 0) {
            QCoreApplication app(argc, argv);
            InstallDutchQtTranslation();
            return RunConversionBatch(QCoreApplication::arguments().mid(1));
        }
    }
    QApplication app(argc, argv);
    InstallDutchQtTranslation();
    QApplication::setApplicationDisplayName(QStringLiteral("Quorix Database Conversie"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorix Conversie & Import: zet de gegevens van Quorix 5 over naar een lege database of importeert een "
        "dBase-bestand. Met --batch --from MAP zonder vensters (zie conversie --batch --help)."));
    parser.addHelpOption();
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Het INI-bestand met de instellingen."),
                                 QStringLiteral("bestand"));
    parser.addOption(ini);
    // process shows the help and exits for --help; without --ini the file name is empty.
    parser.process(app);
    return RunConversionProgram(parser.value(ini));
}
