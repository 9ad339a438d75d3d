#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;
class QPushButton;

// "Selecteer een of meerdere items uit de lijst": a sorted list from which
// several items are chosen, at most a given number.
class TfrmSelectNew : public QDialog
{
    Q_OBJECT

public:
    // maxCount 0: no maximum; readOnly: the choice can be seen, not changed.
    TfrmSelectNew(const QStringList &items, const QStringList &selected, int maxCount, bool readOnly,
                  QWidget *parent = nullptr);

    QStringList selectedItems() const;

    QListWidget *list() const { return lstItems; }
    QPushButton *allButton() const { return btnAlles; }
    QPushButton *noneButton() const { return btnGeen; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }

    // Closes with OK unless more items are chosen than allowed.
    void confirm();

private:
    void selectAll(bool on);

    int maximum;
    QListWidget *lstItems = nullptr;
    QPushButton *btnAlles = nullptr;
    QPushButton *btnGeen = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
};

// The items chosen from items (selected ones chosen at the start), or
// nothing when the user cancelled.
std::optional<QStringList> SelectItems(const QStringList &items, const QStringList &selected, int maxCount,
                                       bool readOnly, QWidget *parent = nullptr);
