#pragma once
// A GUI object class of the smallest kind: a label over the object base.

#include "guiobjects/CBaseT.h"

#include <QLabel>

class TestLabelObj : public CBaseT<QLabel> {
public:
    bool Init(uint32_t deviceId, const CInit& record) override
    {
        CBase::Init(deviceId, record);
        ++inits;
        setText(QString::fromStdString(init.name));
        return true;
    }
    CBase* Clone() override
    {
        auto* o = new TestLabelObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "LABEL"; }
    void ShowErrors() override
    {
        ++errorLists;
        if (runErrorList)
            CBase::ShowErrors();
    }

    int inits = 0;
    int errorLists = 0;
    bool runErrorList = true;
};

class TestGroupObj : public CBaseT<QWidget> {
public:
    CBase* Clone() override
    {
        auto* o = new TestGroupObj;
        o->CopyFrom(*this);
        return o;
    }
    std::string GetTypeName() const override { return "GROUP"; }
};
