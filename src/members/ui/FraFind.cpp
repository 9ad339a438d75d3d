/*
 * A group box pairs a combo box of sort orders with a search edit, and hands all sorting and
 * searching to its FindOrders member. Setup fills the combo and applies the starting order. A
 * user's choice in the combo applies the order, clears the edit, remembers the order, and then
 * emits orderChosen. Each text change searches, and losing focus clears the edit through the event
 * filter.
 */
#include "FraFind.h"

#include "shared/ui/WidgetKit.h"
#include "data/ClientDataset.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// Qt's default maximum length of a QLineEdit, restored so the edit stays unlimited after
// upper-case forcing is undone.
constexpr int unlimitedLength = 32767;
}

TfraFind::TfraFind(QWidget *parent)
    : QGroupBox(QStringLiteral("Zoeken"), parent)
{
    setObjectName(QStringLiteral("fraFind"));
    cmbFieldName = new QComboBox(this);
    cmbFieldName->setObjectName(QStringLiteral("cmbFieldName"));
    cmbFieldName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mskedtSearch = new QLineEdit(this);
    mskedtSearch->setObjectName(QStringLiteral("mskedtSearch"));
    // Lets eventFilter see the edit's focus loss, which clears the search.
    mskedtSearch->installEventFilter(this);

    auto *searchOn = new QLabel(QStringLiteral("Zoeken op:"), this);
    searchOn->setBuddy(cmbFieldName);
    auto *withValue = new QLabel(QStringLiteral("met waarde:"), this);
    withValue->setBuddy(mskedtSearch);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(searchOn);
    layout->addWidget(cmbFieldName);
    layout->addSpacing(12);
    layout->addWidget(withValue);
    layout->addWidget(mskedtSearch, 1);

    // activated fires only on a user's choice, not on setCurrentIndex. As a result, Setup and
    // SelectItem neither apply an order nor emit orderChosen.
    connect(cmbFieldName, &QComboBox::activated, this, [this](int item) {
        cmbFieldNameChange();
        emit orderChosen(item);
    });
    connect(mskedtSearch, &QLineEdit::textChanged, this, [this] { mskedtSearchChange(); });
}

void TfraFind::Setup(ClientDataset *dataset, const QStringList &orderTexts, const QList<bool> &uniqueFlags)
{
    findOrders.setup(dataset, orderTexts, uniqueFlags);
    cmbFieldName->clear();
    for (int item = 0; item < findOrders.count(); ++item)
        cmbFieldName->addItem(findOrders.caption(item));
    // setCurrentIndex emits no activated, so the starting order is applied directly below.
    cmbFieldName->setCurrentIndex(findOrders.startingItem());
    ApplyOrder();
}

void TfraFind::SetOrderCaption(int item, const QString &caption)
{
    if (item >= 0 && item < cmbFieldName->count())
        cmbFieldName->setItemText(item, caption);
}

void TfraFind::ApplyOrder()
{
    findOrders.apply(cmbFieldName->currentIndex());
    applySearchStyle();
}

QString TfraFind::OrderDescription() const
{
    return findOrders.description(cmbFieldName->currentIndex());
}

int TfraFind::itemCount() const
{
    return cmbFieldName->count();
}

int TfraFind::currentItem() const
{
    return cmbFieldName->currentIndex();
}

void TfraFind::SelectItem(int item)
{
    if (item >= 0 && item < cmbFieldName->count())
        cmbFieldName->setCurrentIndex(item);
}

void TfraFind::cmbFieldNameChange()
{
    ApplyOrder();
    mskedtSearch->clear();
    findOrders.rememberAppliedOrder();
}

void TfraFind::applySearchStyle()
{
    const SearchEditStyle style = findOrders.searchStyle();
    mskedtSearch->setInputMask(style.inputMask);
    // A validator on the edit is taken as the sign that upper case is forced. The style is
    // switched only when the requested case differs, so an existing validator is never installed
    // twice.
    const bool upperCase = mskedtSearch->validator() != nullptr;
    if (style.upperCase && !upperCase) {
        ForceUpperCase(mskedtSearch, unlimitedLength);
    } else if (!style.upperCase && upperCase) {
        delete mskedtSearch->validator();
        mskedtSearch->setMaxLength(unlimitedLength);
    }
}

bool TfraFind::searchTextIsBlank() const
{
    const QString text = mskedtSearch->text();
    if (mskedtSearch->inputMask().isEmpty())
        return text.isEmpty();
    // A masked edit keeps its separators: only what was typed counts.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

void TfraFind::mskedtSearchChange()
{
    // A blank edit leaves the dataset where it is.
    if (searchTextIsBlank())
        return;
    const SearchStep step = findOrders.search(mskedtSearch->text());
    // setText emits textChanged, so this slot runs again and searches on the rewritten text.
    if (!step.rewrittenText.isEmpty())
        mskedtSearch->setText(step.rewrittenText);
}

void TfraFind::mskedtSearchExit()
{
    mskedtSearch->clear();
}

bool TfraFind::eventFilter(QObject *watched, QEvent *event)
{
    // The base result is returned, so the focus-out still reaches the edit itself.
    if (watched == mskedtSearch && event->type() == QEvent::FocusOut)
        mskedtSearchExit();
    return QGroupBox::eventFilter(watched, event);
}
