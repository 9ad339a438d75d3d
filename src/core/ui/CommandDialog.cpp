/*
 * Runs a dialog modally as a command's window, passing on the command's help context when it has
 * one.
 */
#include "CommandDialog.h"

#include "core/CommandTable.h"

#include <QDialog>

int ExecCommandDialog(QDialog &dialog, const CommandInfo &command)
{
    if (command.helpContext != 0)
        dialog.setProperty("helpContext", command.helpContext);
    return dialog.exec();
}
