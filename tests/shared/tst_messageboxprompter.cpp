/*
 * Drives MessageBoxPrompter's real modal dialogs through whenModalShown, which hands each shown
 * dialog to a callback that reads it and then clicks or types. The callback must be set before the
 * prompter call, because that call does not return until the dialog closes. The tests check button
 * captions and how each button maps to an answer, and that askPassword hides typing and returns
 * the text, or nothing on cancel.
 */
#include "ModalDialogs.h"

#include "shared/ui/MessageBoxPrompter.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// The program's prompter: questions answered in Dutch, and a key passphrase
// asked in a dialog that hides what is typed.
class TestMessageBoxPrompter : public QObject
{
    Q_OBJECT

private slots:
    void questionsOfferDutchAnswers_data();
    void questionsOfferDutchAnswers();
    void typedPassphraseIsHiddenAndReturned();
    void cancelGivesNoPassphrase();
};

void TestMessageBoxPrompter::questionsOfferDutchAnswers_data()
{
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("expectedCaptions");
    QTest::addColumn<int>("expectedAnswer");

    const QStringList twoAnswers{QStringLiteral("&Ja"), QStringLiteral("&Nee")};
    const QStringList threeAnswers{QStringLiteral("&Ja"), QStringLiteral("&Nee"), QStringLiteral("Annuleren")};
    QTest::newRow("confirm, Ja") << false << "&Ja" << twoAnswers << int(PromptAnswer::Yes);
    QTest::newRow("confirm, Nee") << false << "&Nee" << twoAnswers << int(PromptAnswer::No);
    QTest::newRow("three answers, Nee") << true << "&Nee" << threeAnswers << int(PromptAnswer::No);
    // "Annuleren" has no "&" accelerator, unlike Ja and Nee, so captions are matched exactly as
    // shown.
    QTest::newRow("three answers, Annuleren") << true << "Annuleren" << threeAnswers << int(PromptAnswer::Cancel);
}

void TestMessageBoxPrompter::questionsOfferDutchAnswers()
{
    QFETCH(bool, withCancel);
    QFETCH(QString, clicked);
    QFETCH(QStringList, expectedCaptions);
    QFETCH(int, expectedAnswer);

    QStringList captions;
    // Records every caption and clicks the one matching the row. If none matches, it rejects the
    // box so the call still returns, and the comparisons then report the mismatch.
    whenModalShown([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QAbstractButton *toClick = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            captions << button->text();
            if (button->text() == clicked)
                toClick = button;
        }
        if (toClick)
            toClick->click();
        else
            box->reject();
    });
    MessageBoxPrompter prompter;
    PromptAnswer answer = PromptAnswer::Cancel;
    if (withCancel)
        answer = prompter.yesNoCancel(QStringLiteral("Wijzigingen opslaan?"));
    else
        answer = prompter.confirm(QStringLiteral("Doorgaan?")) ? PromptAnswer::Yes : PromptAnswer::No;

    // Sorted because the order of QMessageBox buttons follows the platform's layout, not the order
    // they were added.
    captions.sort();
    QStringList expected = expectedCaptions;
    expected.sort();
    QCOMPARE(captions, expected);
    QCOMPARE(int(answer), expectedAnswer);
}

void TestMessageBoxPrompter::typedPassphraseIsHiddenAndReturned()
{
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString question;
    whenModalShown([&](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        echo = edit->echoMode();
        question = dialog->findChild<QLabel *>()->text();
        QTest::keyClicks(edit, QStringLiteral("geheim"));
        // Return accepts the dialog through its default button, so the typed text comes back.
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

void TestMessageBoxPrompter::cancelGivesNoPassphrase()
{
    whenModalShown([](QWidget *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(), QStringLiteral("half"));
        // "half" has been typed, yet Cancel must yield an empty optional rather than the partial
        // text.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    MessageBoxPrompter prompter;
    QVERIFY(!prompter.askPassword(QStringLiteral("Wachtwoord:")).has_value());
}

QTEST_MAIN(TestMessageBoxPrompter)
#include "tst_messageboxprompter.moc"
