#include "guiobjects/CMonoBitmapObj.h"

#include "foundation/Log.h"
#include "guiobjects/ObjectParams.h"
#include "model/CDispatchBase.h"

#include <typeinfo>

namespace {
CDispatchObject0* Owner(CMonoBitmapObj* o)
{
    return static_cast<CDispatchObject0*>(static_cast<CBase*>(o));
}

// The description's integers: leading blanks and a sign, then digits up to
// the first other character; no digits read as 0.
int LeadingInt32(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v < 100000000)
            v = v * 10 + (s[i] - '0');
    return static_cast<int>(negative ? -v : v);
}
} // namespace

CMonoBitmapObj::CMonoBitmapObj()
    : CDispatchObject<int>(Owner(this)), CDispatchObject<float>(Owner(this)), CDispatchObject<char>(Owner(this))
{
    setFocusPolicy(Qt::ClickFocus);
    WhenChange = [this](int send) { OnChange(send != 0); };
}

CMonoBitmapObj::~CMonoBitmapObj()
{
    StopDispatch();
    WhenChange = nullptr;
}

bool CMonoBitmapObj::Init(uint32_t deviceId, const CInit& record)
{
    CBase::Init(deviceId, record);
    if (init.params.Has("BitmapSize")) {
        std::vector<std::string> fields;
        const std::string text = init.params.Get("BitmapSize");
        size_t start = 0;
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos)
                comma = text.size();
            if (comma > start)
                fields.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
        if (fields.size() >= 2) {
            const int w = LeadingInt32(fields[0]), h = LeadingInt32(fields[1]);
            // The header word keeps each side in 8 bits.
            if (w >= 1 && w <= MonoBitmap::MaxSide && h >= 1 && h <= MonoBitmap::MaxSide)
                SetSize(w, h);
            else
                LogParamIgnored(init, "BitmapSize", text + " lies outside 1..255 per side: ignored");
        } else if (!text.empty()) {
            LogParamIgnored(init, "BitmapSize", text + " names no width and height: ignored");
        }
    }
    if (init.params.Has("UNIT")) {
        const int u = LeadingInt32(init.params.Get("UNIT"));
        if (u >= 1 && u <= 19)
            SetUnit(u);
        else
            LogParamIgnored(init, "UNIT", std::to_string(u) + " lies outside 1..19: ignored");
    }
    if (init.params.Has("MENU")) {
        const int m = LeadingInt32(init.params.Get("MENU"));
        if (m == 0 || m == 1)
            ShowMenu(m == 1);
        else
            LogParamIgnored(init, "MENU", std::to_string(m) + " is neither 0 nor 1: ignored");
    }
    Refresh();
    return true;
}

bool CMonoBitmapObj::Refresh()
{
    CDispatchBase* d = GetDispatcher();
    if (!d)
        return true;
    const auto subs = GetSubscriptions();
    for (const DispatchSubscription& s : subs) {
        std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, s.Key());
        if (auto* ints = dynamic_cast<ObjectT<int>*>(o.get()); ints && typeid(*o) == typeid(ObjectT<int>))
            OnDispatch(s.devId, *ints, DF_REFRESH);
    }
    return true;
}

CMonoBitmapObj* CMonoBitmapObj::Clone()
{
    auto* o = new CMonoBitmapObj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

void CMonoBitmapObj::SetReadOnly(bool ro)
{
    CObjectBase0::SetReadOnly(ro);
    SetEditable(!ro);
}

void CMonoBitmapObj::OnChange(bool send)
{
    const auto& subs = GetSubscriptions();
    CDispatchBase* d = GetDispatcher();
    if (subs.empty() || !d || IsReadOnly())
        return;
    std::vector<std::uint32_t> words;
    GetBitmap(words);
    std::vector<int> values(words.begin(), words.end());
    const DispatchSubscription s = subs.front();
    const uint32_t key = s.Key();
    d->SetValue<int>(s.devId, &key, values, send ? 0u : DF_STORE_ONLY, Owner(this));
}

void CMonoBitmapObj::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    (void)devId;
    (void)flags;
    if (object.data.empty())
        return;
    const std::vector<std::uint32_t> words(object.data.begin(), object.data.end());
    // A wrong mark or a short value leaves the picture as it was.
    if (const int r = SetBitmap(words); r != 0)
        LogAt(LOG_INFO, "CMonoBitmapObj::OnDispatch: " + DescribeElement(init) + " the value is no picture (" +
                            std::to_string(r) + "): not shown");
}

void CMonoBitmapObj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

void CMonoBitmapObj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}
