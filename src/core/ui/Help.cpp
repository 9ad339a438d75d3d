#include "Help.h"

#include "core/HelpFiles.h"
#include "shared/Prompter.h"

#include <QDesktopServices>

bool OpenHelp(const QString &topic, const QString &programFolder)
{
    const QString index = LocateHelpIndex(programFolder);
    if (index.isEmpty()) {
        Prompter::current().warning(QStringLiteral("De handleiding is niet gevonden (help/index.html)."));
        return false;
    }
    if (!QDesktopServices::openUrl(HelpUrl(index, topic))) {
        Prompter::current().warning(QStringLiteral("De handleiding kon niet worden geopend:\n") + index);
        return false;
    }
    return true;
}
