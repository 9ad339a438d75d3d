#pragma once

#include "invoicing/PaymentReferences.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// "Aanpassen betalingskenmerken": after printing, the treasurer matches the
// numbers to the cards that actually came out of the printer. The right list
// holds the cards in print order with their numbers; numbers taken off cards
// wait in the left list until they are placed on blank cards again.
class TKenmerkDlg : public QDialog
{
    Q_OBJECT

public:
    // displays: per card its number (right-aligned in 10) and name.
    explicit TKenmerkDlg(const QStringList &displays, QWidget *parent = nullptr);

    // The number of each card, in print order (after OK).
    QList<qint64> numbers() const { return cards.numbers(); }

    QListWidget *cardList() const { return lstRechts; }
    QListWidget *poolList() const { return lstLinks; }
    QPushButton *placeButton() const { return btnPlaats; }
    QPushButton *placeAllButton() const { return btnPlaatsAlle; }
    QPushButton *takeOutButton() const { return btnHaalWeg; }
    QPushButton *takeOutAllButton() const { return btnHaalAlleWeg; }
    QPushButton *resetButton() const { return btnHerstel; }
    QPushButton *okButton() const { return btnOK; }

    void takeOutSelected();
    void takeOutAll();
    void placeSelected();
    void placeAll();
    void reset();

private:
    void refreshLists(int currentCard = -1);
    int firstSelectedCard() const;

    ReferenceSlots cards;
    QListWidget *lstRechts = nullptr;
    QListWidget *lstLinks = nullptr;
    QPushButton *btnPlaats = nullptr;
    QPushButton *btnPlaatsAlle = nullptr;
    QPushButton *btnHaalWeg = nullptr;
    QPushButton *btnHaalAlleWeg = nullptr;
    QPushButton *btnHerstel = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
};
