/*
 * Tests CheckDirectory and CheckDiskSpace on a fresh temporary folder. A ScriptedPrompter lives in
 * each test and is never passed to either function, so it must be what receives their questions:
 * it gives a set answer to confirmations and records every text shown. The tests then check the
 * return value, the folder on disk and the questions asked.
 */
#include "ScriptedPrompter.h"

#include "shared/FileRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileRules : public QObject
{
    Q_OBJECT

private slots:
    void checkDirectory_data();
    void checkDirectory();
    void diskSpace();
};

void TestFileRules::checkDirectory_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("questions");
    // Only a missing folder triggers a question: "existing" expects 0 confirmations even though
    // the scripted answer is No.
    QTest::newRow("existing") << "." << true << int(PromptAnswer::No) << true << true << 0;
    QTest::newRow("missing, not asked") << "nieuw" << false << int(PromptAnswer::Yes) << false << false << 0;
    QTest::newRow("missing, yes") << "nieuw/diep" << true << int(PromptAnswer::Yes) << true << true << 1;
    QTest::newRow("missing, no") << "nieuw" << true << int(PromptAnswer::No) << false << false << 1;
    // The plain file "bestand" is made before each row, so this path asks once, gets Yes and still
    // fails, because no folder can be made under a file.
    QTest::newRow("under a file") << "bestand/map" << true << int(PromptAnswer::Yes) << false << false << 1;
}

void TestFileRules::checkDirectory()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, ask);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(bool, exists);
    QFETCH(int, questions);
    QTemporaryDir dir;
    QFile file(dir.filePath("bestand"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer(answer));

    QString path = dir.filePath(relativePath);
    QCOMPARE(CheckDirectory(path, ask), result);
    // CheckDirectory rewrites path through its reference into an absolute form ending in '/', even
    // for ".".
    QVERIFY(path.endsWith('/'));
    QVERIFY(QDir::isAbsolutePath(path));
    QCOMPARE(QDir(path).exists(), exists);
    int asked = 0;
    for (const auto &shown : prompter.shown())
        asked += shown.kind == ScriptedPrompter::Kind::Confirm;
    QCOMPARE(asked, questions);
    if (questions)
        QVERIFY(prompter.shown().first().text.endsWith("bestaat niet, aanmaken?"));
}

void TestFileRules::diskSpace()
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    QVERIFY(CheckDiskSpace(dir.path(), 1024));
    QVERIFY(CheckDiskSpace(dir.filePath("nog/niet/gemaakt.fbk"), 1024));
    // Half of qint64's maximum exceeds any real free space, so only this call fails. The two
    // before show nothing, even for a file whose folders do not exist yet, leaving exactly one
    // "NoSpace" message.
    QVERIFY(!CheckDiskSpace(dir.path(), std::numeric_limits<qint64>::max() / 2));
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(prompter.lastText().startsWith("NoSpace"));
}

QTEST_GUILESS_MAIN(TestFileRules)
#include "tst_filerules.moc"
