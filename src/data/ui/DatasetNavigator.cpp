/*
 * Builds one tool button per entry of the steps table, each calling a ClientDataset member
 * function through a member pointer.
 */
#include "DatasetNavigator.h"

#include "data/ClientDataset.h"

#include <QBoxLayout>
#include <QStyle>
#include <QToolButton>

QList<QToolButton *> AddDatasetNavigator(QBoxLayout *row, QWidget *parent, std::function<ClientDataset *()> target)
{
    const struct
    {
        QStyle::StandardPixmap icon;
        const char *hint;
        // Pointer to a navigation member of ClientDataset; the click handler ignores its bool
        // result.
        bool (ClientDataset::*step)();
    } steps[] = {{QStyle::SP_MediaSkipBackward, "Eerste", &ClientDataset::first},
                 {QStyle::SP_MediaSeekBackward, "Vorige", &ClientDataset::prior},
                 {QStyle::SP_MediaSeekForward, "Volgende", &ClientDataset::next},
                 {QStyle::SP_MediaSkipForward, "Laatste", &ClientDataset::last}};
    QList<QToolButton *> buttons;
    for (const auto &step : steps) {
        auto *button = new QToolButton(parent);
        button->setIcon(parent->style()->standardIcon(step.icon));
        button->setToolTip(QString::fromLatin1(step.hint));
        button->setAccessibleName(QString::fromLatin1(step.hint));
        // target is copied into each lambda and called at every click, so the dataset it returns
        // may change after the buttons exist.
        QObject::connect(button, &QToolButton::clicked, parent, [target, move = step.step] {
            if (ClientDataset *rows = target())
                (rows->*move)();
        });
        row->addWidget(button);
        buttons << button;
    }
    return buttons;
}
