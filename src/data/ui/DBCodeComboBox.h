#pragma once

#include <QComboBox>
#include <QStringList>

class ClientDataset;
class TFieldDataLink;

// A combo box bound to one field of a dataset that shows a text for each code
// and stores the code: Items are the texts, CodeList the codes in the same
// order. Clicking, opening the list or typing puts the dataset into edit;
// leaving the combo stores the chosen code (or the typed text) in the field.
// With QuickLookup on, typing selects the first item that begins with what was
// typed, without regard to case; with ShowCode on, each text starts with its
// code.
class TDBCodeComboBox : public QComboBox
{
    Q_OBJECT

public:
    // DropDown: a list and a free edit; DropDownList: only the list; Simple:
    // an edit with the list below it.
    enum class Style { DropDown, DropDownList, Simple };

    explicit TDBCodeComboBox(QWidget *parent = nullptr);

    void setDataset(ClientDataset *dataset);
    ClientDataset *dataset() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    void setStyle(Style style);
    Style style() const { return comboStyle; }
    bool showCode() const { return codeShown; }
    void setShowCode(bool show);
    bool quickLookup() const { return lookup; }
    void setQuickLookup(bool on) { lookup = on; }

    QStringList items() const;
    QStringList codeList() const { return codes; }
    // Replaces items and codes; the field's value is shown again.
    void setCodeItems(const QStringList &codeList, const QStringList &texts);
    void clearCodeItems();
    // Appends the text (after the code when ShowCode is on) with its code.
    void AddCodeItem(const QString &code, const QString &text);

    // The code of the selected item, or the typed text when none is selected.
    QString CodeValue() const;
    // Writes CodeValue into the field; false, with the text selected, when
    // the field refuses it.
    bool StoreValue();
    QString lastError() const { return error; }

signals:
    // The combo refused a key or a paste (the user hears a beep).
    void beeped();
    // Leaving the combo could not store its value.
    void storeFailed(const QString &error);

protected:
    TFieldDataLink *link() const { return fieldLink; }
    void beep();
    // Whether the focus may leave; the checking combo refuses at times.
    virtual bool mayLeave(QWidget *next);

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showPopup() override;

private:
    void showFieldValue(bool force = false);
    void followEditing();
    bool isLinked() const;
    bool canModify() const;
    bool startEdit();
    void keepFocus();
    void textTyped(const QString &text);
    void itemChosen(int index);
    bool quickLookupKey(QKeyEvent *event);
    void paste();
    void restoreFieldValue();
    QString caretPrefix() const;
    void selectWithCaret(int index, int caret);
    QString shownText(const QString &code, const QString &text) const;

    TFieldDataLink *fieldLink;
    QStringList codes;
    Style comboStyle = Style::DropDown;
    bool codeShown = false;
    bool lookup = true;
    bool showing = false;
    int listCaret = 0; // the prefix typed into a list without an edit
    QString error;
};

// A code combo box that checks its text when it is left while the dataset is
// being edited: empty while Required, or not one of the items while
// ForceValid, raises the error signal and keeps the focus, unless the focus
// goes to a cancel button (property "cancelButton" true, or a button that
// closes with Cancel: property "modalResult" "Cancel").
class TDBCodeChkCombo : public TDBCodeComboBox
{
    Q_OBJECT

public:
    explicit TDBCodeChkCombo(QWidget *parent = nullptr);

    bool required() const { return isRequired; }
    void setRequired(bool on) { isRequired = on; }
    bool forceValid() const { return mustBeValid; }
    void setForceValid(bool on) { mustBeValid = on; }

    bool InError() const;

signals:
    void requiredError();
    void invalidError();

protected:
    bool mayLeave(QWidget *next) override;

private:
    bool isEmptyError() const;
    bool isInvalidError() const;
    bool canKeepFocus() const;

    bool isRequired = false;
    bool mustBeValid = true;
};

// Whether the widget is a button that cancels (see TDBCodeChkCombo).
bool IsCancelButton(const QWidget *widget);
