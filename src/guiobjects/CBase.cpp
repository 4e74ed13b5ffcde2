#include "guiobjects/CBase.h"

#include "guiobjects/ErrorDlgC.h"

#include <atomic>

namespace {
std::atomic<int> g_live{0};
}

CBase::CBase()
{
    ++g_live;
}

int CBase::LiveCount()
{
    return g_live.load();
}

CBase::~CBase()
{
    --g_live;
    StopDispatch();
    if (IsAttached())
        UnregisterAll();
}

bool CBase::Init(uint32_t deviceId, const CInit& record)
{
    // Objects re-run Init with their own record (a refresh after a retarget):
    // then there is nothing to copy, only the subscription to record.
    if (&record != &init)
        init = record;
    // Registered later, by SetDispatcher or RegisterAll: a template's objects
    // must not hear any device.
    AddSubscription(deviceId, init.id, init.sid);
    return true;
}

int CBase::CopyFrom(const CBase& source)
{
    design = source.design;
    SetDispatcher(source.GetDispatcher());
    const auto& subs = source.GetSubscriptions();
    const uint32_t device = subs.empty() ? 0u : subs.front().devId;
    Init(device, source.init);
    RegisterAll();
    return 0;
}

void CBase::ShowErrors()
{
    ErrorDlgC dlg;
    dlg.Fill(*this);
    dlg.exec();
}
