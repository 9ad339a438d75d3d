#pragma once

struct CommandInfo;
class QDialog;

// Shows dialog modally as the window of command, with the command's help
// context as the dialog's property "helpContext", and returns its result.
int ExecCommandDialog(QDialog &dialog, const CommandInfo &command);
