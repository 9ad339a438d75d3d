/*
 * Chooses the prompter that logic talks to and supplies a console fallback that writes each
 * message to standard error with a prefix and answers every question negatively. current() gives
 * the installed prompter when install() set one, else a function-local ConsolePrompter created on
 * first use.
 */
#include "Prompter.h"

#include <cstdio>

namespace {
// Not owned: install() only stores the pointer, so the installed prompter must outlive every use
// through current().
Prompter *installedPrompter = nullptr;

void writeLine(const char *prefix, const QString &text)
{
    std::fprintf(stderr, "%s%s\n", prefix, text.toLocal8Bit().constData());
}
} // namespace

Prompter &Prompter::current()
{
    static ConsolePrompter console;
    return installedPrompter ? *installedPrompter : console;
}

std::optional<QString> Prompter::askPassword(const QString &)
{
    // The base prompter gives no passphrase, so callers treat a prompter that cannot ask as having
    // no answer.
    return std::nullopt;
}

void Prompter::install(Prompter *prompter)
{
    installedPrompter = prompter;
}

void ConsolePrompter::warning(const QString &text)
{
    writeLine("Waarschuwing: ", text);
}

void ConsolePrompter::information(const QString &text)
{
    writeLine("", text);
}

void ConsolePrompter::plain(const QString &text)
{
    writeLine("Fout: ", text);
}

bool ConsolePrompter::confirm(const QString &text)
{
    writeLine("Vraag (antwoord Nee): ", text);
    return false;
}

PromptAnswer ConsolePrompter::yesNoCancel(const QString &text)
{
    writeLine("Vraag (antwoord Annuleren): ", text);
    return PromptAnswer::Cancel;
}

std::optional<QString> ConsolePrompter::askPassword(const QString &text)
{
    writeLine("Vraag (geen antwoord): ", text);
    return std::nullopt;
}
