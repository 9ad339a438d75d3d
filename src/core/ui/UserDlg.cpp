/*
 * Stacks the pages of the parameter dialog and runs one of them modally. execPage selects a page,
 * sizing, titling and enabling OK for it, then runs the dialog. OK goes through accept, which lets
 * the current page refuse. A page's completeChanged moves the OK button only while that page is
 * the one shown.
 */
#include "UserDlg.h"
#include "shared/ui/WidgetKit.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TUserDlgPage::TUserDlgPage(const QString &caption, int helpContext, QWidget *parent)
    : QWidget(parent)
    , pageCaption(caption)
    , pageHelpContext(helpContext)
{
    // Also kept as the widget's "helpContext" property, the same property selectPage sets on the
    // dialog.
    setProperty("helpContext", helpContext);
}

void TUserDlgPage::setComplete(bool isComplete)
{
    // No signal when nothing changes.
    if (complete == isComplete)
        return;
    complete = isComplete;
    emit completeChanged(complete);
}

TUserDlg::TUserDlg(QWidget *parent)
    : QDialog(parent)
    , pages(new QStackedWidget(this))
    , btnOK(new QPushButton(QStringLiteral("&OK"), this))
    , btnAnnuleren(new QPushButton(QStringLiteral("&Annuleren"), this))
{
    setObjectName(QStringLiteral("UserDlg"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnAnnuleren->setObjectName(QStringLiteral("btnAnnuleren"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TUserDlg::accept);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TUserDlg::reject);

    QDialogButtonBox *buttons = MakeOkCancelRow(btnOK, btnAnnuleren, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

void TUserDlg::addPageWidget(TUserDlgPage *page)
{
    pages->addWidget(page);
    pageList << page;
    // Ignored until selected, so a hidden page does not enlarge the stack.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(page, &TUserDlgPage::completeChanged, this, [this, page](bool complete) {
        // A change on a page in the background leaves OK alone; selectPage sets OK from that page
        // when it is shown.
        if (currentPage() == page)
            btnOK->setEnabled(complete);
    });
}

TUserDlgPage *TUserDlg::page(const QString &caption) const
{
    // With duplicate captions, the page added first wins.
    for (TUserDlgPage *candidate : pageList)
        if (candidate->caption() == caption)
            return candidate;
    return nullptr;
}

TUserDlgPage *TUserDlg::currentPage() const
{
    return qobject_cast<TUserDlgPage *>(pages->currentWidget());
}

bool TUserDlg::execPage(const QString &caption, const QString &title)
{
    TUserDlgPage *found = page(caption);
    // False, without opening the dialog, when no page has that caption.
    return found && execPage(found, title);
}

bool TUserDlg::execPage(TUserDlgPage *page, const QString &title)
{
    // Only pages added to this dialog can be shown.
    if (!pageList.contains(page))
        return false;
    selectPage(page, title);
    return exec() == QDialog::Accepted;
}

// Only the shown page counts for the dialog's size. The first page added is
// already the stack's current one, so the policies are set every time, or
// that page would keep its ignored size and the dialog collapse.
void TUserDlg::selectPage(TUserDlgPage *page, const QString &title)
{
    for (TUserDlgPage *other : pageList) {
        const QSizePolicy::Policy policy = other == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        other->setSizePolicy(policy, policy);
    }
    pages->setCurrentWidget(page);
    adjustSize();
    setWindowTitle(title.isEmpty() ? page->caption() : title);
    setProperty("helpContext", page->helpContext());
    btnOK->setEnabled(page->isComplete());
    // pageShown runs after OK is set from isComplete, so a page that calls setComplete here
    // updates OK through its signal.
    page->pageShown();
    if (QWidget *focus = page->initialFocus())
        focus->setFocus();
}

void TUserDlg::accept()
{
    TUserDlgPage *page = currentPage();
    // With no page shown, the dialog accepts as a plain QDialog.
    if (page && (!page->isComplete() || !page->acceptPage()))
        return;
    QDialog::accept();
}
