/*
 * Checks CheckEdit the way a dialog uses it. CheckedForm watches its value edit and, when focus
 * leaves it, calls CheckEdit with the check kind, the edit, and the object name of the widget
 * taking focus. Each data row types a text and moves focus to the next edit or to the cancel
 * button. It then compares the resulting text, the widget that ends up with focus, and the
 * messages captured by ScriptedPrompter. Today is fixed for each row and reset at its end.
 */
#include "ScriptedPrompter.h"

#include "shared/DateRules.h"
#include "shared/ui/CheckEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A small form whose value edit is checked when the user leaves it, the way
// the program's dialogs use CheckEdit.
class CheckedForm : public QWidget
{
public:
    explicit CheckedForm(EditCheck kind)
        : kind(kind)
    {
        auto *layout = new QVBoxLayout(this);
        // Adding the widgets to the layout parents them to the form, so the pointers made by the
        // member initialisers are deleted with it.
        for (QWidget *widget : std::initializer_list<QWidget *>{value, next, cancel})
            layout->addWidget(widget);
        value->setObjectName("edtWaarde");
        next->setObjectName("edtVolgende");
        cancel->setObjectName("btnAnnuleren");
        // Only the value edit is watched; leaving the other edit runs no check.
        value->installEventFilter(this);
    }

    QLineEdit *value = new QLineEdit;
    QLineEdit *next = new QLineEdit;
    QPushButton *cancel = new QPushButton("&Annuleren");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == value && event->type() == QEvent::FocusOut) {
            const QWidget *target = QApplication::focusWidget();
            // The button's object name is "btnAnnuleren" while "BTNANNULEREN" is passed, so the
            // cancel row only passes if CheckEdit compares these names without regard to case.
            CheckEdit(kind, value, target ? target->objectName() : QString(), {"BTNANNULEREN"});
        }
        // Returning the base result lets the focus-out event still reach the edit.
        return QWidget::eventFilter(watched, event);
    }

private:
    EditCheck kind;
};

} // namespace

class TestCheckEdit : public QObject
{
    Q_OBJECT

private slots:
    void leavingTheEdit_data();
    void leavingTheEdit();
};

void TestCheckEdit::leavingTheEdit_data()
{
    QTest::addColumn<EditCheck>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("towardsCancel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("messages");
    // Leading sign and zeros are dropped: "+007" becomes "7".
    QTest::newRow("integer normalised") << EditCheck::Integer << "+007" << false << "7"
                                        << "edtVolgende" << QStringList();
    // A short date is padded and expanded: "1/2/3" becomes "01-02-2003".
    QTest::newRow("date normalised") << EditCheck::Date << "1/2/3" << false << "01-02-2003"
                                     << "edtVolgende" << QStringList();
    // On an empty or invalid date, focus goes back to the value edit and the typed text is left as
    // it was.
    QTest::newRow("empty date refused") << EditCheck::Date << "" << false << ""
                                        << "edtWaarde" << QStringList{"DatumMoet"};
    QTest::newRow("invalid date keeps the focus") << EditCheck::Date << "31-02-2020" << false << "31-02-2020"
                                                  << "edtWaarde" << QStringList{"DatumFout"};
    QTest::newRow("cancel skips the check") << EditCheck::Date << "31-02-2020" << true << "31-02-2020"
                                            << "btnAnnuleren" << QStringList();
    // Decimal2 reads "." as the thousands separator and "," as the decimal comma, so "1.234,5"
    // becomes "1234,50". LocalNumber reads "1,234.56" the other way round and shows "1234,56".
    QTest::newRow("decimal with 2 decimals") << EditCheck::Decimal2 << "1.234,5" << false << "1234,50"
                                             << "edtVolgende" << QStringList();
    QTest::newRow("local number") << EditCheck::LocalNumber << "1,234.56" << false << "1234,56"
                                  << "edtVolgende" << QStringList();
    QTest::newRow("local number refused") << EditCheck::LocalNumber << "abc" << false << "abc"
                                          << "edtWaarde" << QStringList{"GetalFout"};
}

void TestCheckEdit::leavingTheEdit()
{
    QFETCH(EditCheck, kind);
    QFETCH(QString, typed);
    QFETCH(bool, towardsCancel);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(QStringList, messages);
    SetToday(QDate(2025, 6, 15));
    ScriptedPrompter prompter;
    CheckedForm form(kind);
    form.show();
    // Focus changes only produce focus-out events in an active window, so the row waits for
    // activation before typing.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.value->setFocus();
    QTest::keyClicks(form.value, typed);

    QWidget *target = towardsCancel ? static_cast<QWidget *>(form.cancel) : form.next;
    target->setFocus(Qt::TabFocusReason);
    // Lets the focus-out filter run, and any focus it sends back settle, before the checks read
    // the focus widget.
    QCoreApplication::processEvents();

    QCOMPARE(form.value->text(), text);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(prompter.texts(), messages);
    SetToday(QDate());
}

QTEST_MAIN(TestCheckEdit)
#include "tst_checkedit.moc"
