#pragma once

#include "core/ui/UserDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Answers the parameter dialog whenever it is shown modally: types the texts
// of the next step into the edits of the shown page, in their order, and
// clicks OK; a step of Cancel clicks "&Annuleren". Records the captions of
// the pages it answered.
class DialogDriver
{
public:
    static inline const QString Cancel = QStringLiteral("<Annuleren>");

    struct Step
    {
        QStringList texts;
        std::function<void()> beforeOk; // run after typing, before clicking
    };

    DialogDriver()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { answerShownDialog(); });
        timer.start();
    }

    void add(const QStringList &texts, const std::function<void()> &beforeOk = {}) { steps.append({texts, beforeOk}); }
    void addSteps(const QList<QStringList> &allTexts)
    {
        for (const QStringList &texts : allTexts)
            add(texts);
    }

    QStringList pagesShown() const { return captions; }
    int stepsLeft() const { return int(steps.size()); }

private:
    void answerShownDialog()
    {
        auto *dialog = qobject_cast<TUserDlg *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || busy)
            return;
        busy = true;
        captions << dialog->currentPage()->caption();
        const Step step = steps.isEmpty() ? Step{{Cancel}, {}} : steps.takeFirst();
        if (step.texts == QStringList{Cancel}) {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        } else {
            const QList<QLineEdit *> edits = dialog->currentPage()->findChildren<QLineEdit *>();
            for (int i = 0; i < edits.size(); ++i) {
                edits[i]->clear();
                if (i < step.texts.size())
                    QTest::keyClicks(edits[i], step.texts[i]);
            }
            if (step.beforeOk)
                step.beforeOk();
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        }
        busy = false;
    }

    QTimer timer;
    QList<Step> steps;
    QStringList captions;
    bool busy = false;
};
