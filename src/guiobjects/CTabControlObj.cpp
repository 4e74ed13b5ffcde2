#include "guiobjects/CTabControlObj.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

TabBarCtrl::TabBarCtrl(QWidget* parent) : QWidget(parent), bar_(this), area_(this)
{
    bar_.setTabsClosable(false);
    bar_.setMovable(false);
    bar_.setUsesScrollButtons(true);
    bar_.setExpanding(false);
    bar_.setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(&bar_, &QTabBar::currentChanged, this, [this](int index) {
        Select(index);
        if (!programmatic_ && WhenAction)
            WhenAction();
    });
}

void TabBarCtrl::AddCtrl(QWidget* page, const QVariant& key, const QString& text, bool makeActive)
{
    if (!page)
        return;
    page->setParent(&area_);
    page->hide();
    page->setGeometry(area_.rect());
    // The page fills the page area whatever rectangle its description gave:
    // a screen's zoom places every object at its described rectangle, which
    // would leave a page's controls clipped to that rectangle.
    page->installEventFilter(this);
    pages_.push_back(page);
    programmatic_ = true;
    const bool wasEmpty = bar_.count() == 0;
    const int index = bar_.addTab(text);
    bar_.setTabData(index, key);
    // QTabBar selects the first tab it gets; a page added while another is
    // shown stays hidden until chosen.
    if (makeActive || wasEmpty)
        bar_.setCurrentIndex(index);
    programmatic_ = false;
    Select(bar_.currentIndex());
    LayoutPages();
}

void TabBarCtrl::RemoveCtrl(const QVariant& key)
{
    const int index = FindKey(key);
    if (index < 0)
        return;
    QWidget* page = pages_[static_cast<size_t>(index)];
    pages_.erase(pages_.begin() + index);
    if (page) {
        page->removeEventFilter(this);
        page->hide();
        page->setParent(nullptr);
    }
    programmatic_ = true;
    bar_.removeTab(index);
    programmatic_ = false;
    Select(bar_.currentIndex());
}

int TabBarCtrl::FindKey(const QVariant& key) const
{
    for (int i = 0; i < bar_.count(); ++i)
        if (bar_.tabData(i) == key)
            return i;
    return -1;
}

void TabBarCtrl::SetData(const QVariant& key)
{
    SetCursor(FindKey(key));
}

void TabBarCtrl::SetCursor(int index)
{
    if (index < 0 || index >= bar_.count())
        return;
    programmatic_ = true;
    bar_.setCurrentIndex(index);
    programmatic_ = false;
    Select(index);
}

QVariant TabBarCtrl::GetData() const
{
    const int i = bar_.currentIndex();
    return i < 0 ? QVariant() : bar_.tabData(i);
}

bool TabBarCtrl::SetText(int index, const QString& text)
{
    if (index < 0 || index >= bar_.count())
        return false;
    bar_.setTabText(index, text);
    return true;
}

QWidget* TabBarCtrl::GetPage(int index) const
{
    return index < 0 || index >= static_cast<int>(pages_.size()) ? nullptr : pages_[static_cast<size_t>(index)].data();
}

void TabBarCtrl::SetScrollThickness(int px)
{
    thickness_ = std::max(0, px);
    LayoutPages();
}

void TabBarCtrl::Select(int index)
{
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i])
            pages_[i]->setVisible(static_cast<int>(i) == index);
}

void TabBarCtrl::LayoutPages()
{
    const int h = bar_.count() ? bar_.sizeHint().height() : 0;
    bar_.setGeometry(0, 0, width(), h);
    area_.setGeometry(0, h + thickness_, width(), std::max(0, height() - h - thickness_));
    for (QWidget* p : pages_)
        if (p)
            p->setGeometry(area_.rect());
}

void TabBarCtrl::FillParent()
{
    if (QWidget* p = parentWidget())
        setGeometry(p->rect());
}

void TabBarCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutPages();
}

bool TabBarCtrl::event(QEvent* e)
{
    // The tab object fills its parent whatever its own position says, and
    // follows the parent's size.
    if (e->type() == QEvent::ParentChange) {
        if (watchedParent_)
            watchedParent_->removeEventFilter(this);
        watchedParent_ = parentWidget();
        if (watchedParent_)
            watchedParent_->installEventFilter(this);
        FillParent();
    } else if (e->type() == QEvent::Show) {
        FillParent();
    }
    return QWidget::event(e);
}

bool TabBarCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == watchedParent_ && e->type() == QEvent::Resize)
        FillParent();
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move) {
        auto* page = qobject_cast<QWidget*>(watched);
        if (page && page->parentWidget() == &area_ && page->geometry() != area_.rect() &&
            std::find(pages_.begin(), pages_.end(), page) != pages_.end())
            page->setGeometry(area_.rect());
    }
    return QWidget::eventFilter(watched, e);
}

namespace {

void RevealIn(TabBarCtrl* a, QWidget* c)
{
    for (int i = a->GetCount() - 1; i >= 0; --i)
        if (a->GetPage(i) == c) {
            a->SetData(a->GetPageKey(i));
            // Pages sharing a key: SetData finds the first, select this one.
            if (a->GetCursor() != i) {
                a->Bar().blockSignals(true);
                a->Bar().setCurrentIndex(i);
                a->Bar().blockSignals(false);
                for (int k = 0; k < a->GetCount(); ++k)
                    if (QWidget* p = a->GetPage(k))
                        p->setVisible(k == i);
            }
            return;
        }
}

} // namespace

void RevealTabPage(QWidget* c)
{
    if (!c)
        return;
    for (QWidget* w = c->parentWidget(); w; w = w->parentWidget())
        if (auto* a = dynamic_cast<TabBarCtrl*>(w)) {
            RevealIn(a, c);
            RevealTabPage(a);
            return;
        }
}

template <class T> CTabControlObj<T>::CTabControlObj()
{
    tabs = this;
    tabs->WhenAction = [this] { OnAction(); };
}

template <class T> int CTabControlObj<T>::AddChild(CBase* child, int unused)
{
    (void)unused;
    if (!child)
        return 0;
    QWidget* page = child->GetCtrl();
    if (!page || page == this)
        return 0;
    const int k = child->GetInit().key;
    QVariant key;
    if (k != 0 || tabs->FindKey(QVariant(0)) >= 0)
        key = QVariant(k);
    tabs->AddCtrl(page, key, QString::fromStdString(child->GetInit().name), tabs->GetCount() == 0);
    return 0;
}

template <class T> int CTabControlObj<T>::AddTab(QWidget* page, const QVariant& key, const std::string& text)
{
    const QVariant k = tabs->FindKey(key) >= 0 ? QVariant() : key;
    tabs->AddCtrl(page, k, QString::fromStdString(text), tabs->GetCount() == 0);
    return 0;
}

template <class T> bool CTabControlObj<T>::SetTabText(const QVariant& key, const std::string& text)
{
    return tabs->SetText(tabs->FindKey(key), QString::fromStdString(text));
}

template <class T> int CTabControlObj<T>::RemoveTab(const QVariant& key)
{
    tabs->RemoveCtrl(key);
    tabs->updateGeometry();
    tabs->update();
    return 0;
}

template <class T> T CTabControlObj<T>::GetValue()
{
    const QVariant k = tabs->GetData();
    return k.isValid() ? VT::FromWhole(k.toInt()) : T{};
}

template <class T> void CTabControlObj<T>::SetValue(T v)
{
    tabs->SetData(QVariant(static_cast<int>(VT::Whole(v))));
    RevealTabPage(this);
    this->SendAt(VT::Raw(v));
}

template <class T> void CTabControlObj<T>::OnAction()
{
    const QVariant k = tabs->GetData();
    // A page without key stands for no value: writing the int's null would
    // set the parameter to -2^31.
    if (!k.isValid()) {
        LogAt(LOG_DEBUG, "CTabControlObj::OnAction: " + DescribeElement(this->init) + " page without key: nothing sent");
        return;
    }
    this->SendAt(VT::Raw(VT::FromWhole(k.toInt())));
}

template <class T> void CTabControlObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    U element{};
    if (!this->ElementAt(object, element))
        return;
    tabs->SetData(QVariant(static_cast<int>(VT::Whole(VT::FromRaw(element)))));
    RevealTabPage(this);
}

template <class T> bool CTabControlObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    if (const auto t = ReadIntParam(this->init, "Thickness"))
        tabs->SetScrollThickness(*t);
    return true;
}

template class CTabControlObj<char>;
template class CTabControlObj<int>;
template class CTabControlObj<float>;
template class CTabControlObj<spec_dataobj::gain>;
template class CTabControlObj<spec_dataobj::quali>;
template class CTabControlObj<spec_dataobj::temp>;
template class CTabControlObj<spec_dataobj::voltage>;
template class CBaseT<TabBarCtrl>;
VELTANO_CONTROL_INSTANCES(, TabBarCtrl)
