/*
 * Opens the user guide in the desktop browser and warns through the current Prompter when the
 * index is missing or the URL cannot be opened. A widget's help topic comes from the helpContext
 * property on it or on its nearest parent that has one.
 */
#include "Help.h"

#include "core/HelpFiles.h"
#include "shared/Prompter.h"

#include <QDesktopServices>
#include <QWidget>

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

int HelpContextOf(const QWidget *widget)
{
    // Walks up through the parent widgets. A missing or non-numeric property converts to 0 and is
    // skipped.
    for (; widget; widget = widget->parentWidget())
        if (const int context = widget->property("helpContext").toInt(); context != 0)
            return context;
    return 0;
}

bool OpenContextHelp(const QWidget *focus, const QString &programFolder)
{
    return OpenHelp(HelpTopicForContext(HelpContextOf(focus)), programFolder);
}
