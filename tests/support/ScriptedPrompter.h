#pragma once

#include "shared/Prompter.h"

#include <QList>
#include <QStringList>

// Records every text shown and answers questions from a queue (No when the
// queue is empty). Installs itself for its lifetime.
class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Warning, Information, Plain, Confirm, YesNoCancel, Password };
    struct Shown
    {
        Kind kind;
        QString text;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void answer(PromptAnswer answer) { answers.append(answer); }
    // The next password question gets this text (none when the queue is empty).
    void answerPassword(const QString &password) { passwords.append(password); }
    const QList<Shown> &shown() const { return shownTexts; }
    QStringList texts() const;
    QString lastText() const { return shownTexts.isEmpty() ? QString() : shownTexts.last().text; }
    void clear() { shownTexts.clear(); }

    void warning(const QString &text) override;
    void information(const QString &text) override;
    void plain(const QString &text) override;
    bool confirm(const QString &text) override;
    PromptAnswer yesNoCancel(const QString &text) override;
    std::optional<QString> askPassword(const QString &text) override;

private:
    PromptAnswer nextAnswer();

    QList<Shown> shownTexts;
    QList<PromptAnswer> answers;
    QStringList passwords;
};
