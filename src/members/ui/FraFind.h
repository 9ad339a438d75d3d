#pragma once

#include "members/FindOrders.h"

#include <QGroupBox>

class ClientDataset;
class QComboBox;
class QLineEdit;

// The find bar "Zoeken": a choice of sort orders for a dataset ("Zoeken op:")
// and a search as you type on the first field of the chosen order ("met
// waarde:"). Embedded by the member card, the member list and the windows
// that browse other datasets.
class TfraFind : public QGroupBox
{
    Q_OBJECT

public:
    explicit TfraFind(QWidget *parent = nullptr);

    // Offers one item per non-empty order, captioned by the display
    // label of its first field, then selects and applies the starting order
    // (for the member datasets the order the member windows applied last).
    // A null dataset throws std::invalid_argument "DataSet mag niet nil zijn!".
    void Setup(ClientDataset *dataset, const QStringList &orderTexts, const QList<bool> &uniqueFlags = {});
    // Renames an existing item, keeping the selection.
    void SetOrderCaption(int item, const QString &caption);
    // Sorts the dataset on the selected order and sets the search edit's mask
    // and case for it.
    void ApplyOrder();
    // "naam" or "geboren, naam": the selected order in words.
    QString OrderDescription() const;

    int itemCount() const;
    int currentItem() const;
    // Selects an item as another window chose it: nothing is applied.
    void SelectItem(int item);

    // The order chosen: applied, search edit cleared and styled, and for the
    // member datasets remembered as the order applied last.
    void cmbFieldNameChange();
    // Searches for the text of the search edit.
    void mskedtSearchChange();
    // Leaving the search edit clears it.
    void mskedtSearchExit();

    const FindOrders &orders() const { return findOrders; }
    QComboBox *fieldNameBox() const { return cmbFieldName; }
    QLineEdit *searchEdit() const { return mskedtSearch; }

signals:
    // The user chose an order in the combo box; it has been applied.
    void orderChosen(int item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySearchStyle();
    bool searchTextIsBlank() const;

    FindOrders findOrders;
    QComboBox *cmbFieldName = nullptr;
    QLineEdit *mskedtSearch = nullptr;
};
