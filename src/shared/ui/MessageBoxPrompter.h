#pragma once

#include "shared/Prompter.h"

// Shows messages and questions in message boxes over the active window.
class MessageBoxPrompter : public Prompter
{
public:
    void warning(const QString &text) override;
    void information(const QString &text) override;
    void plain(const QString &text) override;
    bool confirm(const QString &text) override;
    PromptAnswer yesNoCancel(const QString &text) override;
    std::optional<QString> askPassword(const QString &text) override;
};
