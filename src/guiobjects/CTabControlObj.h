#pragma once
// A tab bar whose pages are the object's children. Each page keeps the key
// its child gave in the description (an int, or none: Qt tabs have no keys,
// and the index moves when a page goes, so the key travels with the tab).
// A received value selects the page with that key; a user's choice writes the
// page's key. Selecting a page also makes the enclosing tab objects show the
// pages that hold this one (RevealTabPage).

#include "guiobjects/CControlObj.h"

#include <QPointer>
#include <QTabBar>

#include <functional>
#include <optional>

// The control: tabs over a page area. A page's key is stored as the tab's
// data (an invalid QVariant for a page without key).
class TabBarCtrl : public QWidget {
public:
    explicit TabBarCtrl(QWidget* parent = nullptr);

    // Adds page under key with the text; the page fills the page area and is
    // shown only while selected. The first page of an empty bar is selected
    // when makeActive.
    void AddCtrl(QWidget* page, const QVariant& key, const QString& text, bool makeActive);
    // Removes the first page with key (the page widget leaves the page area,
    // it is not deleted). Nothing for a key no page has.
    void RemoveCtrl(const QVariant& key);
    // Index of the first page with key, -1 when none has it.
    int FindKey(const QVariant& key) const;
    // Selects the first page with key; a key no page has changes nothing.
    // Fires no action.
    void SetData(const QVariant& key);
    // Selects the page at index (none out of range); fires no action.
    void SetCursor(int index);
    // Key of the selected page; invalid when none is selected or it has no key.
    QVariant GetData() const;
    bool SetText(int index, const QString& text);

    int GetCount() const { return bar_.count(); }
    int GetCursor() const { return bar_.currentIndex(); }
    QWidget* GetPage(int index) const;
    QVariant GetPageKey(int index) const { return bar_.tabData(index); }
    QTabBar& Bar() { return bar_; }

    // Room kept below the tabs, in pixels (0 by default).
    void SetScrollThickness(int px);
    int GetScrollThickness() const { return thickness_; }

    // Fired when the user selects a page (never by SetData or AddCtrl).
    std::function<void()> WhenAction;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Select(int index);
    void LayoutPages();
    void FillParent();

    QTabBar bar_;
    QWidget area_;
    // A page widget deleted by its owner leaves a null entry, never a dangling one.
    std::vector<QPointer<QWidget>> pages_;
    int thickness_ = 0;
    bool programmatic_ = false;
    QWidget* watchedParent_ = nullptr;
};

// Makes the tab bars above c show the pages that hold it: for every tab bar
// among c's ancestors, the last page whose page widget is c itself is
// selected, and the same is done for that tab bar in turn. A tab object that
// sits in a group on an outer page does not switch the outer one.
void RevealTabPage(QWidget* c);

template <class T> class CTabControlObj : public CControlObj<TabBarCtrl, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CTabControlObj();
    ~CTabControlObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CTabControlObj* Clone() override
    {
        auto* o = new CTabControlObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "TAB"; }
    // No position words: the tab object always fills its parent.
    QWidget* GetCtrl() override { return this; }

    // The child becomes a page named after it, keyed by its description key:
    // key 0 means "none" unless a page with key 0 exists already.
    int AddChild(CBase* child, int unused) override;
    // A key held already gives the new page no key.
    int AddTab(QWidget* page, const QVariant& key, const std::string& text);
    bool SetTabText(const QVariant& key, const std::string& text);
    int RemoveTab(const QVariant& key);

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    // A read-only tab object still switches its pages but writes nothing.
    void SetReadOnly(bool ro) override { CObjectBase0::SetReadOnly(ro); }
    // The key of the selected page; 0 when it has none.
    T GetValue() override;
    // Selects the page with key v, reveals it and writes v.
    void SetValue(T v) override;
    T GetMax() override { return GetValue(); }
    void SetMax(T) override {}
    T GetMin() override { return GetValue(); }
    void SetMin(T) override {}

    // The user's choice of a page: its key goes to element elem.
    void OnAction();

    TabBarCtrl* tabs = nullptr;
};

extern template class CTabControlObj<char>;
extern template class CTabControlObj<int>;
extern template class CTabControlObj<float>;
extern template class CTabControlObj<spec_dataobj::gain>;
extern template class CTabControlObj<spec_dataobj::quali>;
extern template class CTabControlObj<spec_dataobj::temp>;
extern template class CTabControlObj<spec_dataobj::voltage>;
extern template class CBaseT<TabBarCtrl>;
VELTANO_CONTROL_INSTANCES(extern, TabBarCtrl)
