#pragma once
// Stand-ins for the object classes, registered as creators the way the real
// classes register themselves: framed labels, a group and a container whose
// children sit on an inner page (a plain control between objects).

#include "guiobjects/CBaseT.h"
#include "guiobjects/CFactory.h"
#include "guiobjects/ObjectCreators.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

inline std::vector<std::string>& DeletedStubs()
{
    static std::vector<std::string> names;
    return names;
}

template <class Ctrl> class StubBase : public CBaseT<Ctrl> {
public:
    explicit StubBase(ValueClass vc_ = VC_INT) : vc(vc_), thread(std::this_thread::get_id()) {}
    ~StubBase() override { DeletedStubs().push_back(this->init.name); }
    bool Init(uint32_t deviceId, const CInit& record) override
    {
        CBase::Init(deviceId, record);
        ++inits;
        return true;
    }
    bool Refresh() override
    {
        ++refreshes;
        return true;
    }
    std::string GetTypeName() const override { return GetObjectTypeKeyword(this->init.type); }
    void SetZoom(float f) override { zooms.push_back(f); }
    void SetSecondBeamIndex(int i) override { beamIndex = i; }
    void EnableForBeam(int i, bool e) override { beamEnable = {i, e ? 1 : 0}; }

    ValueClass vc;
    std::thread::id thread;
    int inits = 0;
    int refreshes = 0;
    std::vector<float> zooms;
    int beamIndex = -1;
    std::pair<int, int> beamEnable{-1, -1};
};

class StubObj : public StubBase<QLabel> {
public:
    using StubBase::StubBase;
    bool Init(uint32_t deviceId, const CInit& record) override
    {
        StubBase::Init(deviceId, record);
        setFrameStyle(QFrame::Box);
        setText(QString::fromStdString(init.name));
        return true;
    }
    CBase* Clone() override
    {
        auto* o = new StubObj(vc);
        o->CopyFrom(*this);
        return o;
    }
};

class StubGroup : public StubBase<QWidget> {
public:
    using StubBase::StubBase;
    CBase* Clone() override
    {
        auto* o = new StubGroup(vc);
        o->CopyFrom(*this);
        return o;
    }
};

// Its objects live on an inner page, as the pages of a tab control do.
class StubTab : public StubBase<QWidget> {
public:
    explicit StubTab(ValueClass vc_ = VC_INT) : StubBase(vc_), page(new QWidget(this))
    {
        page->setObjectName("page");
        SetLogPos(page, PackPos(ALIGN_SIZE, 0, 0), PackPos(ALIGN_SIZE, 20, 0));
    }
    int AddChild(CBase* child, int) override
    {
        QWidget* c = child->GetCtrl();
        c->setParent(page);
        c->show();
        return 0;
    }
    CBase* Clone() override
    {
        auto* o = new StubTab(vc);
        o->CopyFrom(*this);
        return o;
    }
    QWidget* page;
};

inline void RegisterStubs(ObjectCreatorRegistry& reg)
{
    for (int t : {OT_SLIDER2, OT_TEXT, OT_LABEL, OT_EDIT, OT_BARGRAPH})
        for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc)
            reg.Register(t, static_cast<ValueClass>(vc), [vc] { return new StubObj(static_cast<ValueClass>(vc)); });
    reg.RegisterAll(OT_GROUP, [] { return new StubGroup; });
    reg.RegisterAll(OT_TAB, [] { return new StubTab; });
}

// Every object of the screen is in its list once and inside its control
// tree, and every object inside the tree is in the list.
inline void ExpectScreenInvariant(const CFactory& screen)
{
    std::vector<const CBase*> listed;
    for (const auto& [key, owned] : screen.objects) {
        const CBase* o = owned.get();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), o), 0) << "listed twice: " << o->init.name;
        listed.push_back(o);
        EXPECT_EQ(key, o->GetKey());
        EXPECT_EQ(key, reinterpret_cast<uintptr_t>(static_cast<const CDispatchObject0*>(o)))
            << "the key is the object's whole address: " << o->init.name;
        auto* w = dynamic_cast<const QWidget*>(o);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(screen.isAncestorOf(w)) << "outside the tree: " << o->init.name;
    }
    for (const QWidget* w : screen.findChildren<QWidget*>())
        if (auto* b = dynamic_cast<const CBase*>(w)) {
            EXPECT_EQ(std::count(listed.begin(), listed.end(), b), 1) << "not listed: " << b->init.name;
        }
}

template <class T> T* FindObject(const CFactory& screen, const std::string& name)
{
    for (const auto& [key, o] : screen.objects)
        if (o->init.name == name)
            return dynamic_cast<T*>(o.get());
    return nullptr;
}
