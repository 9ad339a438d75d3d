#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TdmLeden;

// "Vrije volgorde": the user composes the free member order from the member
// fields ("Beschikbare velden") into "Volgorde velden". "&OK" stores it with
// its unique flag and rebuilds the order table; the find bars take it up the
// next time they are set up.
class TKiesVolgordeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TKiesVolgordeDlg(TdmLeden &data, QWidget *parent = nullptr);

    QListWidget *availableList() const { return lstBeschikbaar; }
    QListWidget *chosenList() const { return lstVolgorde; }

    // "&Herstel": both lists as stored.
    void Herstel();
    // "&>" and "&<": the selected items to the end of the other list.
    void Include();
    void Exclude();
    // The field names of "Volgorde velden", in order.
    QStringList chosenFields() const;

    void accept() override;

private:
    void moveSelected(QListWidget *source, QListWidget *target);
    void updateButtons();

    TdmLeden &data;
    QListWidget *lstBeschikbaar = nullptr;
    QListWidget *lstVolgorde = nullptr;
    QPushButton *btnInclude = nullptr;
    QPushButton *btnExclude = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnHerstel = nullptr;
    QCheckBox *chkUniek = nullptr;
    QLabel *lblUniek = nullptr;
};
