#pragma once

#include <QString>
#include <optional>

// Every message, question and choice that logic needs goes through the one
// installed Prompter. The program installs a message-box prompter; tests
// install a scripted one that records the texts and answers from a list.
enum class PromptAnswer { Yes, No, Cancel };

class Prompter
{
public:
    virtual ~Prompter() = default;

    virtual void warning(const QString &text) = 0;
    virtual void information(const QString &text) = 0;
    // A plain box without icon, for unexpected failures.
    virtual void plain(const QString &text) = 0;
    virtual bool confirm(const QString &text) = 0;
    virtual PromptAnswer yesNoCancel(const QString &text) = 0;
    // Asks for a secret such as a key passphrase, typed without echo; nullopt
    // when none is given. Gives none unless a prompter can ask.
    virtual std::optional<QString> askPassword(const QString &text);

    // The installed prompter; a console prompter when none was installed.
    static Prompter &current();
    // Installs the prompter (not owned); nullptr restores the console prompter.
    static void install(Prompter *prompter);
};

// Writes every message to standard error and answers every question with No:
// the safe answer for quorix-cli and for anything running unattended.
class ConsolePrompter : public Prompter
{
public:
    void warning(const QString &text) override;
    void information(const QString &text) override;
    void plain(const QString &text) override;
    bool confirm(const QString &text) override;
    PromptAnswer yesNoCancel(const QString &text) override;
    std::optional<QString> askPassword(const QString &text) override;
};
