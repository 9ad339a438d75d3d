#include "MemberFixture.h"

#include "core/QrxSysteemVar.h"
#include "members/FindOrders.h"
#include "members/IndexSpecs.h"
#include "members/ui/FraFind.h"
#include "members/ui/KiesVolgordeDlg.h"
#include "shared/DateRules.h"
#include "shared/MemberRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <stdexcept>

namespace {

const QStringList memberOrders{"NAAM", "LIDNR", "POSTCODE"};

// Five members whose name, number and postcode orders all differ.
void addMembers(MemberFixture &club)
{
    struct Member
    {
        const char *lidnr;
        const char *naam;
        const char *postcode;
        int huisnummer;
        QDate geboren;
    };
    const Member members[] = {
        {"5", "Visser", "2345 CD", 1, QDate(1990, 3, 1)},   {"12", "Jansen", "1234 AB", 10, QDate(1970, 1, 1)},
        {"30", "Janssen", "1234 AB", 3, QDate(1985, 5, 5)}, {"120", "Bakker", "9999 ZZ", 7, QDate(2001, 2, 2)},
        {"7", "Boer", "1234 AC", 2, QDate(1960, 6, 6)},
    };
    for (const Member &member : members)
        QVERIFY(club.add({{"LIDNR", NormaliseMemberNumber(member.lidnr, false)},
                          {"NAAM", member.naam},
                          {"POSTCODE", member.postcode},
                          {"HUISNUMMER", member.huisnummer},
                          {"GEBOREN", member.geboren}}));
}

QString currentNumber(ClientDataset &members)
{
    return members.value("LIDNR").toString().trimmed();
}

void setFreeOrder(const QString &order, bool unique = false)
{
    QVERIFY(SysVars().SetString("Index", "IndexVelden", order));
    QVERIFY(SysVars().SetBool("INDEX", "UNIEKEINDEX", unique));
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void selectByText(QListWidget *list, const QStringList &texts)
{
    list->clearSelection();
    for (const QString &text : texts) {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(text));
        found.first()->setSelected(true);
    }
}

} // namespace

class TestFindBar : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetToday(QDate(2024, 6, 15)); }
    void cleanup() { SetToday(QDate()); }

    void startingOrder_data();
    void startingOrder();
    void setupStartsOnTheStoredOrder_data();
    void setupStartsOnTheStoredOrder();
    void searchAsYouType_data();
    void searchAsYouType();
    void searchOnOtherDatasets();
    void choosingAnOrderIsRememberedForMembersOnly();
    void applyLiftsTheUniqueRestriction();
    void describesTheOrderAndRefusesNoDataset();
    void orderTable_data();
    void orderTable();
    void freeOrderDialog();
};

void TestFindBar::startingOrder_data()
{
    QTest::addColumn<bool>("freeOrder");
    QTest::addColumn<bool>("memberDataset");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("item");

    QTest::newRow("nothing stored, no free order") << false << true << "" << 0;
    QTest::newRow("unknown, no free order") << false << true << "BGNUMMER" << 0;
    QTest::newRow("name order") << true << true << "NAAM;VOORLETTERS" << 0;
    QTest::newRow("number order") << true << true << "LIDNR" << 1;
    QTest::newRow("postcode order") << false << true << "POSTCODE;HUISNUMMER;TOEVOEGING" << 2;
    QTest::newRow("stored free order") << true << true << "GEBOREN;NAAM" << 3;
    QTest::newRow("unknown with free order") << true << true << "BGNUMMER" << 3;
    QTest::newRow("nothing stored, free order") << true << true << "" << 3;
    QTest::newRow("other dataset") << true << false << "LIDNR" << 0;
}

void TestFindBar::startingOrder()
{
    QFETCH(bool, freeOrder);
    QFETCH(bool, memberDataset);
    QFETCH(QString, stored);
    QFETCH(int, item);
    const QStringList orderTexts = memberOrders + (freeOrder ? QStringList{"GEBOREN;NAAM"} : QStringList{});
    QCOMPARE(StartingOrderItem(orderTexts, memberDataset, stored), item);
}

void TestFindBar::setupStartsOnTheStoredOrder_data()
{
    QTest::addColumn<QString>("freeOrder");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("index");

    QTest::newRow("postcode") << ""
                              << "POSTCODE;HUISNUMMER;TOEVOEGING" << 2 << "POSTCODE;HUISNUMMER;TOEVOEGING";
    QTest::newRow("unknown without free order") << ""
                                                << "REKNR" << 0 << "NAAM;VOORLETTERS";
    QTest::newRow("unknown with free order") << "GEBOREN;NAAM"
                                             << "REKNR" << 3 << "GEBOREN;NAAM";
}

void TestFindBar::setupStartsOnTheStoredOrder()
{
    QFETCH(QString, freeOrder);
    QFETCH(QString, stored);
    QFETCH(int, item);
    QFETCH(QString, index);
    MemberFixture club;
    addMembers(club);
    setFreeOrder(freeOrder);
    StoreLastMemberOrder(stored);

    TfraFind bar;
    bar.Setup(&club.data.MutatieLeden, memberOrders + QStringList{FreeMemberOrder()});
    bar.SetOrderCaption(3, "Eigen volgorde");
    QCOMPARE(bar.itemCount(), freeOrder.isEmpty() ? 3 : 4);
    QCOMPARE(bar.fieldNameBox()->itemText(0), QString("Naam"));
    QCOMPARE(bar.fieldNameBox()->itemText(1), QString("Lidnr."));
    QCOMPARE(bar.fieldNameBox()->itemText(2), QString("Postcode"));
    if (!freeOrder.isEmpty())
        QCOMPARE(bar.fieldNameBox()->itemText(3), QString("Eigen volgorde"));
    QCOMPARE(bar.currentItem(), item);
    QCOMPARE(club.data.MutatieLeden.indexFieldNames(), index);
    // Setting up applies the order without storing it.
    QCOMPARE(LastMemberOrder(), stored);
}

void TestFindBar::searchAsYouType_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("found");

    QTest::newRow("name prefix") << 0 << "jan"
                                 << "jan"
                                 << "12";
    QTest::newRow("longer name prefix") << 0 << "janss"
                                        << "janss"
                                        << "30";
    QTest::newRow("second name") << 0 << "bo"
                                 << "bo"
                                 << "7";
    QTest::newRow("after every name") << 0 << "z"
                                      << "z"
                                      << "5";
    QTest::newRow("exact number") << 1 << "12"
                                  << "12"
                                  << "12";
    QTest::newRow("number between") << 1 << "13"
                                    << "13"
                                    << "30";
    QTest::newRow("short number") << 1 << "2"
                                  << "2"
                                  << "5";
    QTest::newRow("numbers are right-aligned") << 1 << "100"
                                               << "100"
                                               << "120";
    QTest::newRow("after every number") << 1 << "999"
                                        << "999"
                                        << "120";
    QTest::newRow("postcode typed together") << 2 << "1234ab"
                                             << "1234 AB"
                                             << "30";
    QTest::newRow("postcode with space") << 2 << "1234 ac"
                                         << "1234 AC"
                                         << "7";
    QTest::newRow("postcode digits") << 2 << "2"
                                     << "2"
                                     << "5";
    QTest::newRow("after every postcode") << 2 << "9999 zz"
                                          << "9999 ZZ"
                                          << "120";
}

void TestFindBar::searchAsYouType()
{
    QFETCH(int, order);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, found);
    MemberFixture club;
    addMembers(club);
    ClientDataset &members = club.data.MutatieLeden;
    TfraFind bar;
    bar.Setup(&members, memberOrders);
    bar.SelectItem(order);
    bar.cmbFieldNameChange();
    members.first();

    QTest::keyClicks(bar.searchEdit(), typed);
    QCOMPARE(bar.searchEdit()->text(), shown);
    QCOMPARE(currentNumber(members), found);
    QVERIFY(club.prompter.texts().isEmpty());

    // Leaving the search edit clears it and leaves the member current.
    bar.mskedtSearchExit();
    QVERIFY(bar.searchEdit()->text().isEmpty());
    QCOMPARE(currentNumber(members), found);
}

// On another dataset an order of exactly "POSTCODE" is searched as typed
// into a whole postcode; an edited row is never posted by a search.
void TestFindBar::searchOnOtherDatasets()
{
    MemberFixture club;
    addMembers(club);
    ClientDataset addresses("Adressen");
    addresses.setQuery("SELECT LIDNR, POSTCODE, GEBOREN FROM LEDEN");
    QVERIFY(addresses.open());
    TfraFind bar;
    bar.Setup(&addresses, {"POSTCODE", "GEBOREN"});
    QCOMPARE(addresses.indexFieldNames(), QString("POSTCODE"));

    QTest::keyClicks(bar.searchEdit(), "1234ac");
    QCOMPARE(bar.searchEdit()->text(), QString("1234 AC"));
    QCOMPARE(currentNumber(addresses), QString("7"));

    bar.SelectItem(1);
    bar.cmbFieldNameChange();
    QTest::keyClicks(bar.searchEdit(), "01-01-1980");
    QCOMPARE(currentNumber(addresses), QString("30"));
    QVERIFY(addresses.edit());
    addresses.setValue("LIDNR", "gewijzigd");
    bar.searchEdit()->clear();
    QTest::keyClicks(bar.searchEdit(), "01-01-2000");
    QCOMPARE(addresses.state(), DatasetState::Edit);
    QCOMPARE(currentNumber(addresses), QString("gewijzigd"));
}

void TestFindBar::choosingAnOrderIsRememberedForMembersOnly()
{
    MemberFixture club;
    addMembers(club);
    StoreLastMemberOrder("NAAM;VOORLETTERS");
    ClientDataset creditors("Crediteuren");
    creditors.setQuery("SELECT LIDNR, NAAM FROM LEDEN");
    QVERIFY(creditors.open());
    TfraFind other;
    other.Setup(&creditors, {"NAAM", "LIDNR"});
    other.fieldNameBox()->setCurrentIndex(1);
    emit other.fieldNameBox()->activated(1);
    QCOMPARE(creditors.indexFieldNames(), QString("LIDNR"));
    QCOMPARE(LastMemberOrder(), QString("NAAM;VOORLETTERS"));

    TfraFind bar;
    bar.Setup(&club.data.MutatieLeden, memberOrders);
    QSignalSpy chosen(&bar, &TfraFind::orderChosen);
    QTest::keyClicks(bar.searchEdit(), "jan");
    bar.fieldNameBox()->setCurrentIndex(2);
    emit bar.fieldNameBox()->activated(2);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), 2);
    QCOMPARE(club.data.MutatieLeden.indexFieldNames(), QString("POSTCODE;HUISNUMMER;TOEVOEGING"));
    QCOMPARE(LastMemberOrder(), QString("POSTCODE;HUISNUMMER;TOEVOEGING"));
    QVERIFY(bar.searchEdit()->text().isEmpty());
    // Postcodes are typed in capitals.
    QTest::keyClicks(bar.searchEdit(), "9999 z");
    QCOMPARE(bar.searchEdit()->text(), QString("9999 Z"));
}

// The printing may restrict the member query to one member per postcode;
// applying an order lifts that again.
void TestFindBar::applyLiftsTheUniqueRestriction()
{
    MemberFixture club;
    addMembers(club);
    ClientDataset &members = club.data.MutatieLeden;
    QVERIFY(club.data.SetUniqueRestriction(members, true, "POSTCODE"));
    QCOMPARE(members.recordCount(), 4);
    TfraFind bar;
    bar.Setup(&members, memberOrders);
    QCOMPARE(members.recordCount(), 5);
    QVERIFY(!members.queryText().contains("selectie blok"));
}

void TestFindBar::describesTheOrderAndRefusesNoDataset()
{
    MemberFixture club;
    addMembers(club);
    TfraFind bar;
    bar.Setup(&club.data.MutatieLeden, memberOrders + QStringList{"GEBOREN;NAAM"});
    bar.SelectItem(3);
    QCOMPARE(bar.OrderDescription(), QString("geb. datum, naam"));
    bar.SelectItem(1);
    QCOMPARE(bar.OrderDescription(), QString("lidnr."));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, bar.Setup(nullptr, memberOrders));
    try {
        bar.Setup(nullptr, memberOrders);
    } catch (const std::invalid_argument &error) {
        QCOMPARE(QString(error.what()), QString("DataSet mag niet nil zijn!"));
    }
}

void TestFindBar::orderTable_data()
{
    QTest::addColumn<QString>("freeOrder");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("warning");

    QTest::newRow("no free order") << "" << false << "Geboren"
                                   << "";
    QTest::newRow("free order") << "GEBOREN;NAAM" << true << "GEBOREN;NAAM"
                                << "";
    const QString fifty = "GEBOREN;NAAM;VOORLETTERS;TUSSENVOEGSEL;POSTCODE;HU"; // 50 characters
    QTest::newRow("too long") << fifty + "ISNUMMER;LIDNR" << false << "GEBOREN;NAAM;VOORLETTERS;TUSSENVOEGSEL;POSTCODE"
                              << "Vrije volgorde is te lang, ingekort tot: "
                                 "'GEBOREN;NAAM;VOORLETTERS;TUSSENVOEGSEL;POSTCODE'";
    QTest::newRow("exactly fifty") << fifty << false << fifty << "";
}

void TestFindBar::orderTable()
{
    QFETCH(QString, freeOrder);
    QFETCH(bool, unique);
    QFETCH(QString, entry);
    QFETCH(QString, warning);
    MemberFixture club;
    setFreeOrder(freeOrder, unique);
    IndexSpecs().Rebuild();
    QCOMPARE(club.prompter.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});

    const QStringList fixed{"Naam", "Lidnr", "Postcode"};
    for (int n = 0; n < fixed.size(); ++n) {
        QCOMPARE(IndexSpecs().Get(n).volgorde, fixed[n]);
        QVERIFY(!IndexSpecs().Get(n).uniek);
    }
    QCOMPARE(IndexSpecs().Get(3).volgorde, entry);
    QCOMPARE(IndexSpecs().Get(3).uniek, unique);
    QCOMPARE(IndexSpecs().Get(4).volgorde, QString("RecordId"));
    QCOMPARE(IndexSpecs().Get(-1).volgorde, QString());
    QVERIFY(!IndexSpecs().Get(-1).uniek);
    // Only the printing's copy is cut.
    QCOMPARE(FreeMemberOrder(), freeOrder);
}

void TestFindBar::freeOrderDialog()
{
    MemberFixture club;
    setFreeOrder("GEBOREN;NAAM", true);
    TKiesVolgordeDlg dialog(club.data);
    QListWidget *available = dialog.availableList();
    QListWidget *chosen = dialog.chosenList();
    auto *include = dialog.findChild<QPushButton *>("btnInclude");
    auto *exclude = dialog.findChild<QPushButton *>("btnExclude");
    auto *ok = dialog.findChild<QPushButton *>("btnOK");
    auto *herstel = dialog.findChild<QPushButton *>("btnHerstel");
    QCOMPARE(itemTexts(chosen), (QStringList{"Geb. datum", "Naam"}));
    QVERIFY(available->findItems("Naam", Qt::MatchExactly).isEmpty());
    QVERIFY(!herstel->isEnabled());

    // Three at once arrive bottom-most first; the source keeps one selected
    // at the place of the first that left.
    const int firstPlace = available->row(available->findItems("Voorletters", Qt::MatchExactly).first());
    selectByText(available, {"Voorletters", "Straat", "Plaats"});
    include->click();
    QCOMPARE(itemTexts(chosen), (QStringList{"Geb. datum", "Naam", "Plaats", "Straat", "Voorletters"}));
    QCOMPARE(available->selectedItems().size(), 1);
    QCOMPARE(available->row(available->selectedItems().first()), firstPlace);
    QVERIFY(herstel->isEnabled());

    selectByText(chosen, {"Naam"});
    exclude->click();
    QCOMPARE(itemTexts(chosen), (QStringList{"Geb. datum", "Plaats", "Straat", "Voorletters"}));
    QCOMPARE(available->item(available->count() - 1)->text(), QString("Naam"));

    herstel->click();
    QCOMPARE(itemTexts(chosen), (QStringList{"Geb. datum", "Naam"}));
    selectByText(chosen, {"Geb. datum", "Naam"});
    exclude->click();
    QVERIFY(!ok->isEnabled());
    QVERIFY(!exclude->isEnabled());
    selectByText(available, {"Plaats"});
    include->click();
    selectByText(available, {"Lidnr."});
    include->click();
    QVERIFY(ok->isEnabled());
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(FreeMemberOrder(), QString("PLAATS;LIDNR"));
    QVERIFY(FreeMemberOrderUnique());
    QCOMPARE(IndexSpecs().Get(3).volgorde, QString("PLAATS;LIDNR"));
}

QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
