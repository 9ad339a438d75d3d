#pragma once

#include <QDialog>
#include <QList>
#include <memory>

class QPushButton;
class QStackedWidget;

// One page of the parameter dialog: the controls of one use, a caption that
// names it and becomes the dialog's title, and a help context.
class TUserDlgPage : public QWidget
{
    Q_OBJECT

public:
    TUserDlgPage(const QString &caption, int helpContext, QWidget *parent = nullptr);

    QString caption() const { return pageCaption; }
    int helpContext() const { return pageHelpContext; }

    // The control that has the focus when the page is shown.
    virtual QWidget *initialFocus() const { return nullptr; }
    // Called when the page is about to be shown.
    virtual void pageShown() {}
    // Called on OK; false keeps the dialog open (the page has said why).
    virtual bool acceptPage() { return true; }

    // OK is enabled only while the page is complete (by default it is).
    bool isComplete() const { return complete; }
    void setComplete(bool isComplete);

signals:
    void completeChanged(bool complete);

private:
    QString pageCaption;
    int pageHelpContext = 0;
    bool complete = true;
};

// The parameter dialog: one page per use, with "&OK" and "&Annuleren". A
// command adds the pages it needs, selects one, fills it, shows it modally
// and reads its fields when not cancelled.
class TUserDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TUserDlg(QWidget *parent = nullptr);

    // Adds a page of type Page, made with args; the dialog owns it.
    template <class Page, class... Args> Page *addPage(Args &&...args)
    {
        auto *page = new Page(std::forward<Args>(args)...);
        addPageWidget(page);
        return page;
    }
    TUserDlgPage *page(const QString &caption) const;

    // Shows the page with that caption modally; true when confirmed with OK.
    // The window title is the page's caption unless a title is given.
    bool execPage(const QString &caption, const QString &title = QString());
    bool execPage(TUserDlgPage *page, const QString &title = QString());
    TUserDlgPage *currentPage() const;

    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnAnnuleren; }

    void accept() override;

private:
    void addPageWidget(TUserDlgPage *page);
    void selectPage(TUserDlgPage *page, const QString &title);

    QStackedWidget *pages = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QList<TUserDlgPage *> pageList;
};
