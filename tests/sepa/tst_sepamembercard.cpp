#include "../members/MemberFixture.h"

#include "members/ui/LedenScherm.h"
#include "sepa/Mandates.h"
#include "shared/DateRules.h"

#include <QLineEdit>
#include <QTest>

namespace {

// The member card open offscreen on a scratch club.
struct CardFixture : MemberFixture
{
    CardFixture() { SetToday(QDate(2026, 12, 1)); }
    ~CardFixture()
    {
        delete card;
        SetToday(QDate());
    }

    TLedenScherm &open()
    {
        card = new TLedenScherm(data);
        card->setAttribute(Qt::WA_DeleteOnClose, false);
        card->resize(1000, 760);
        card->show();
        return *card;
    }

    QLineEdit *edit(const QString &field) { return card->findChild<QLineEdit *>(QStringLiteral("ed") + field); }
    void type(const QString &field, const QString &text) { edit(field)->setText(text); }

    void typeMember(const QString &name)
    {
        type(QStringLiteral("NAAM"), name);
        type(QStringLiteral("STRAAT"), QStringLiteral("Dorpsstraat"));
        type(QStringLiteral("HUISNUMMER"), QStringLiteral("1"));
        type(QStringLiteral("POSTCODE"), QStringLiteral("1234 AB"));
        type(QStringLiteral("PLAATS"), QStringLiteral("Dorp"));
    }

    qint64 currentId() { return data.MutatieLeden.value(QStringLiteral("RECORD_ID")).toLongLong(); }

    TLedenScherm *card = nullptr;
};

} // namespace

class TestSepaMemberCard : public QObject
{
    Q_OBJECT

private slots:
    void theCardEditsTheIbanAndBic();
    void theCardRefusesAWrongIbanAndKeepsTheEdit();
};

void TestSepaMemberCard::theCardEditsTheIbanAndBic()
{
    CardFixture f;
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    f.typeMember(QStringLiteral("Jansen"));
    f.type(QStringLiteral("IBAN"), QStringLiteral("nl91 abna 0417 1643 00"));
    f.type(QStringLiteral("BIC"), QStringLiteral("abnanl2a"));
    QVERIFY2(card.Opslaan(), qPrintable(f.prompter.texts().join('\n')));
    const qint64 id = f.currentId();
    QCOMPARE(f.column(id, "IBAN").toString(), QStringLiteral("NL91ABNA0417164300"));
    QCOMPARE(f.column(id, "BIC").toString(), QStringLiteral("ABNANL2A"));
    QCOMPARE(f.edit(QStringLiteral("IBAN"))->text(), QStringLiteral("NL91ABNA0417164300"));
    if (const QString folder = qEnvironmentVariable("QUORIX_SCREENSHOT_DIR"); !folder.isEmpty())
        card.grab().save(folder + QStringLiteral("/member-card-iban.png"));
    // Another account on the card: the next collection is a first one again.
    QVERIFY(MarkMandatesRecurring(f.connection(), {id}, nullptr));
    QVERIFY(card.Wijzigen());
    f.type(QStringLiteral("IBAN"), QStringLiteral("NL20 INGB 0001 2345 67"));
    QVERIFY(card.Opslaan());
    QCOMPARE(ReadMandate(f.connection(), id)->sequence, SequenceType::First);
}

void TestSepaMemberCard::theCardRefusesAWrongIbanAndKeepsTheEdit()
{
    CardFixture f;
    TLedenScherm &card = f.open();
    QVERIFY(card.Toevoegen());
    f.typeMember(QStringLiteral("Jansen"));
    f.type(QStringLiteral("IBAN"), QStringLiteral("NL91 ABNA 0417 1643 01"));
    QVERIFY(!card.Opslaan());
    QVERIFY(card.isEditing());
    QVERIFY2(f.prompter.lastText().contains(QStringLiteral("controlecijfers kloppen niet")),
             qPrintable(f.prompter.lastText()));
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 0);
    f.type(QStringLiteral("IBAN"), QStringLiteral("NL91 ABNA 0417 1643 00"));
    QVERIFY(card.Opslaan());
    QCOMPARE(f.count(QStringLiteral("LEDEN")), 1);
}

QTEST_MAIN(TestSepaMemberCard)
#include "tst_sepamembercard.moc"
