#pragma once

#include "Prompter.h"

#include <QStringList>

// Keeps what the member save and the procedures would show, so that a
// failing row is reported with its reason instead of a message box per row.
// Installed for its lifetime; questions are answered No.
class CollectingPrompter : public Prompter
{
public:
    CollectingPrompter()
        : previous(&Prompter::current())
    {
        Prompter::install(this);
    }
    ~CollectingPrompter() override { Prompter::install(previous); }
    CollectingPrompter(const CollectingPrompter &) = delete;
    CollectingPrompter &operator=(const CollectingPrompter &) = delete;

    void warning(const QString &text) override { texts << text; }
    void information(const QString &text) override { texts << text; }
    void plain(const QString &text) override { texts << text; }
    bool confirm(const QString &text) override
    {
        texts << text;
        return false;
    }
    PromptAnswer yesNoCancel(const QString &text) override
    {
        texts << text;
        return PromptAnswer::No;
    }

    // Everything kept so far on one line, and forgotten.
    QString take()
    {
        const QString text = texts.join(u' ').simplified();
        texts.clear();
        return text;
    }

private:
    Prompter *previous;
    QStringList texts;
};
