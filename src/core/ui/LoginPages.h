#pragma once

#include "UserDlg.h"
#include "core/DmToegang.h"

class QLabel;
class QLineEdit;

// The login edits take names and passwords of at most this many characters.
constexpr int LoginTextLength = 24;

// Page "Aanmelden gebruiker": name and password.
class TLoginPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Aanmelden gebruiker");

    explicit TLoginPage(QWidget *parent = nullptr);
    QWidget *initialFocus() const override;

    QLineEdit *nameEdit() const { return edtNaam; }
    QLineEdit *passwordEdit() const { return edtWachtwoord; }

private:
    QLineEdit *edtNaam = nullptr;
    QLineEdit *edtWachtwoord = nullptr;
};

// Page "Nieuw wachtwoord": the new password typed once more.
class TNewPasswordPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Nieuw wachtwoord");

    explicit TNewPasswordPage(QWidget *parent = nullptr);
    QWidget *initialFocus() const override;
    void pageShown() override;

    QLineEdit *passwordEdit() const { return edtWachtwoord; }

private:
    QLineEdit *edtWachtwoord = nullptr;
};

// Page "Wachtwoord instellen": the administrator types a user's password
// twice; OK refuses two different texts. Both empty means no password.
class TSetPasswordPage : public TUserDlgPage
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Wachtwoord instellen");

    explicit TSetPasswordPage(QWidget *parent = nullptr);
    QWidget *initialFocus() const override;
    void pageShown() override;
    bool acceptPage() override;

    void setUserName(const QString &name);
    QString password() const;

    QLineEdit *passwordEdit() const { return edtWachtwoord; }
    QLineEdit *retypeEdit() const { return edtControle; }

private:
    QLabel *lblGebruiker = nullptr;
    QLineEdit *edtWachtwoord = nullptr;
    QLineEdit *edtControle = nullptr;
};

// The login's questions, asked on the pages of a parameter dialog.
class TUserDlgLogin : public LoginQuestions
{
public:
    explicit TUserDlgLogin(QWidget *parent = nullptr);

    bool askNameAndPassword(QString *name, QString *password) override;
    bool askPasswordAgain(QString *retyped) override;

    TUserDlg &dialog() { return dlg; }

private:
    TUserDlg dlg;
    TLoginPage *loginPage = nullptr;
    TNewPasswordPage *newPasswordPage = nullptr;
};
