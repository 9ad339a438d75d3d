#pragma once

#include "data/MultiCodes.h"

#include <QListWidget>
#include <QStringList>
#include <functional>
#include <optional>

class ClientDataset;
class TFieldDataLink;

// A list bound to one text field that holds several codes ("~A~B~"). It
// shows the description of each code (AllItems at the code's place in
// AllCodes, or the code itself when unknown). A double-click or a typed
// character opens the list of every description to choose from; Delete
// removes the selected codes; Escape shows the stored value again.
class TDBMultiSelect : public QListWidget
{
    Q_OBJECT

public:
    // Asks the user for the chosen descriptions; nothing when cancelled.
    using Chooser = std::function<std::optional<QStringList>(const QStringList &items, const QStringList &selected,
                                                             int maxCount, bool readOnly)>;

    explicit TDBMultiSelect(QWidget *parent = nullptr);

    void setDataset(ClientDataset *dataset);
    void setDataField(const QString &fieldName);
    void setReadOnly(bool readOnly);

    void setAllCodes(const QStringList &codes) { allCodes = codes; }
    QStringList AllCodes() const { return allCodes; }
    void setAllItems(const QStringList &items) { allItems = items; }
    QStringList AllItems() const { return allItems; }
    void setMaxSelCount(int count) { maxSelCount = count; }
    int MaxSelCount() const { return maxSelCount; }
    void setCodeSeparatorChar(QChar character) { separator = character; }
    QChar CodeSeparatorChar() const { return separator; }
    // The chooser; SelectItems unless replaced.
    void setChooser(const Chooser &chooser) { choose = chooser; }

    // The value the control holds (written to the field when it is left).
    QString value() const { return current; }

    // Lets the user choose the codes; true when a new value was stored.
    bool chooseCodes();
    // Removes the codes of the selected lines and stores the value.
    bool removeSelectedCodes();

signals:
    void valueChanged(const QString &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showStoredValue();
    void showValue();
    bool store(const QString &value);
    int usableLength() const;
    QString codeOfLine(const QListWidgetItem *item) const;
    bool listsMatch() const;

    TFieldDataLink *link;
    QStringList allCodes;
    QStringList allItems;
    int maxSelCount = 0;
    QChar separator = DefaultCodeSeparator;
    QString current;
    Chooser choose;
};
