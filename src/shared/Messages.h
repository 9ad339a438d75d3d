#pragma once

#include "Prompter.h"

#include <QString>

// The message helpers every window and data module uses. Stored messages
// live in DBFOUTEN by a key of at most ten characters.

// Shows the stored text of key as a warning; the first "@" is replaced by
// argument, every "|" becomes a line break. A key longer than ten characters
// is shown as it is; a key without stored text shows "Onbekende fout".
void ShowStoredMessage(const QString &key, const QString &argument = QString());

// The text ShowStoredMessage would show, without showing it.
QString StoredMessageText(const QString &key, const QString &argument = QString());

// Shows an error that an engine reported, as a warning; nothing when the
// text is empty (nothing went wrong, or it was shown already).
void ShowError(const QString &text);

// The title is not shown; it is kept because callers pass one.
void ShowInformation(const QString &title, const QString &text);
bool AskConfirmation(const QString &text);
PromptAnswer AskYesNoCancel(const QString &text);
