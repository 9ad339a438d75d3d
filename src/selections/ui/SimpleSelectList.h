#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// A list from which one item is chosen.
class TfrmSimpleSelectList : public QDialog
{
    Q_OBJECT

public:
    TfrmSimpleSelectList(const QString &caption, const QString &explanation, const QStringList &items,
                         QWidget *parent = nullptr);

    int chosenIndex() const;

    QListWidget *list() const { return lstItems; }
    QLabel *explanationLabel() const { return lblUitleg; }
    QPushButton *okButton() const { return btnOk; }
    QPushButton *cancelButton() const { return btnAnnuleren; }

private:
    QLabel *lblUitleg = nullptr;
    QListWidget *lstItems = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnAnnuleren = nullptr;
};

// The index of the item chosen, or -2 when the user cancelled.
int PickOne(const QString &caption, const QString &explanation, const QStringList &items, QWidget *parent = nullptr);
