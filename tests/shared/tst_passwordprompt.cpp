/*
 * Drives the password dialog of MessageBoxPrompter without anyone at the keyboard. Before
 * askPassword opens its modal dialog, whenModalShown is given a callback that inspects the dialog
 * and then types or cancels. One test checks that the input is masked, that the question is shown
 * and that the typed text comes back; the other checks that cancelling gives no value.
 */
#include "ModalDialogs.h"

#include "shared/ui/MessageBoxPrompter.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The program's prompter asks for a key passphrase in a dialog that hides what
// is typed.
class TestPasswordPrompt : public QObject
{
    Q_OBJECT

private slots:
    void typedPassphraseIsHiddenAndReturned();
    void cancelGivesNoPassphrase();
};

void TestPasswordPrompt::typedPassphraseIsHiddenAndReturned()
{
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString question;
    // The callback runs while askPassword is blocked in the dialog, so it stores what it sees in
    // captured locals, which are checked after the call returns.
    whenModalShown([&](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        echo = edit->echoMode();
        question = dialog->findChild<QLabel *>()->text();
        QTest::keyClicks(edit, QStringLiteral("geheim"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    MessageBoxPrompter prompter;
    const std::optional<QString> answer =
        prompter.askPassword(QStringLiteral("Wachtwoord van het certificaatbestand club.p12:"));
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(question, QStringLiteral("Wachtwoord van het certificaatbestand club.p12:"));
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, QStringLiteral("geheim"));
}

void TestPasswordPrompt::cancelGivesNoPassphrase()
{
    // Text is typed before Cancel is pressed, so the test shows that cancelling discards typed
    // input instead of returning it.
    whenModalShown([](QWidget *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(), QStringLiteral("half"));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    MessageBoxPrompter prompter;
    QVERIFY(!prompter.askPassword(QStringLiteral("Wachtwoord:")).has_value());
}

QTEST_MAIN(TestPasswordPrompt)
#include "tst_passwordprompt.moc"
