/*
 * Records every prompt and answers from queues. Each prompt method appends its kind and text to
 * shownTexts. confirm and yesNoCancel take the next queued answer, and askPassword takes the next
 * queued password. The constructor installs this object through Prompter::install, and the
 * destructor installs nullptr.
 */
#include "ScriptedPrompter.h"

ScriptedPrompter::ScriptedPrompter()
{
    Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    Prompter::install(nullptr);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList all;
    for (const Shown &s : shownTexts)
        all << s.text;
    return all;
}

void ScriptedPrompter::warning(const QString &text)
{
    shownTexts.append({Kind::Warning, text});
}

void ScriptedPrompter::information(const QString &text)
{
    shownTexts.append({Kind::Information, text});
}

void ScriptedPrompter::plain(const QString &text)
{
    shownTexts.append({Kind::Plain, text});
}

bool ScriptedPrompter::confirm(const QString &text)
{
    shownTexts.append({Kind::Confirm, text});
    // Only a queued Yes gives true; an empty queue answers No, so false.
    return nextAnswer() == PromptAnswer::Yes;
}

PromptAnswer ScriptedPrompter::yesNoCancel(const QString &text)
{
    shownTexts.append({Kind::YesNoCancel, text});
    return nextAnswer();
}

std::optional<QString> ScriptedPrompter::askPassword(const QString &text)
{
    shownTexts.append({Kind::Password, text});
    // With no password queued the question gets no answer.
    if (passwords.isEmpty())
        return std::nullopt;
    return passwords.takeFirst();
}

PromptAnswer ScriptedPrompter::nextAnswer()
{
    return answers.isEmpty() ? PromptAnswer::No : answers.takeFirst();
}
