#include "guiobjects/CDropListObj.h"

#include "guiobjects/DeviceScreens.h"
#include "guiobjects/FontScale.h"
#include "model/ObjectKey.h"
#include "model/ValueRegistry.h"

#include <QVariant>

#include <algorithm>

namespace {
CDispatchObject0* Owner(CDropListObj* o)
{
    return static_cast<CDispatchObject0*>(static_cast<CBase*>(o));
}

// The device whose beam the selector switches.
uint32_t BeamDevice(const CDropListObj& o)
{
    const auto& subs = o.GetSubscriptions();
    return subs.empty() ? 0u : subs.front().devId;
}
} // namespace

CDropListObj::CDropListObj() : CDispatchObject<float>(Owner(this)), CDispatchObject<char>(Owner(this))
{
    baseFontHeight = UnzoomedPixelSize(font());
    // activated, not currentIndexChanged: only the user's choice writes.
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            SetValue(itemData(index).toInt());
    });
}

bool CDropListObj::Init(uint32_t deviceId, const CInit& record)
{
    CBase::Init(deviceId, record);
    const CInit& r = init;
    ClearValues();
    secondBeamHandle = 0;
    bitpos = 0;
    bitlen = 32;
    // Every selector takes the next handle of the process; an edit object
    // described after it reads the same number and so belongs to it.
    if (IsSecondBeam()) {
        if (r.params.Has("IncrementCurrentDeviceHandle"))
            secondBeamHandle = ValueRegistry::Get().NextControlNumber();
        if (r.params.Has("SecondBeamSelector"))
            secondBeamHandle = ValueRegistry::Get().NextControlNumber();
    }
    if (r.params.Has("HideDrop"))
        SetDropWidth(0);
    ReadObjectBaseParams<int>(r, *this);
    if (auto p = ReadIntParam(r, "bitpos")) {
        if (*p >= 0 && *p < 32) {
            bitpos = *p;
            if (bitlen > 32 - bitpos)
                bitlen = 32 - bitpos;
        } else {
            LogParamIgnored(r, "bitpos", std::to_string(*p) + " lies outside 0..31: ignored");
        }
    }
    if (auto n = ReadIntParam(r, "bitlen")) {
        if (*n >= 1 && *n <= 32) {
            bitlen = *n;
            if (bitpos > 32 - bitlen)
                bitpos = 32 - bitlen;
        } else {
            LogParamIgnored(r, "bitlen", std::to_string(*n) + " lies outside 1..32: ignored");
        }
    }
    ReadAddValParams<int>(r, *this);
    Refresh();
    return true;
}

void CDropListObj::SetZoom(float factor)
{
    if (factor == zoom)
        return;
    zoom = factor;
    QFont f = font();
    f.setPixelSize(ZoomedPixelSize(baseFontHeight, factor));
    setFont(f);
}

CDropListObj* CDropListObj::Clone()
{
    auto* o = new CDropListObj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

bool CDropListObj::IsSecondBeam() const
{
    const auto& subs = GetSubscriptions();
    return !subs.empty() && subs.front().id == SECOND_BEAM_CLASS && subs.front().sid == SECOND_BEAM_OBJECT;
}

uint32_t CDropListObj::FieldMask() const
{
    return bitlen >= 32 ? 0xFFFFFFFFu : ((1u << bitlen) - 1u);
}

uint32_t CDropListObj::MergeField(uint32_t old, int key) const
{
    const uint32_t mask = FieldMask();
    return ((static_cast<uint32_t>(key) & mask) << bitpos) | (old & ~(mask << bitpos));
}

void CDropListObj::ClearValues()
{
    QSignalBlocker block(this);
    clear();
    ShowValue(value);
}

void CDropListObj::SetReadOnly(bool ro)
{
    CObjectBase0::SetReadOnly(ro);
    setEnabled(true);
    SetEditable(!ro);
}

void CDropListObj::AddValue(int key, const std::string& label)
{
    QSignalBlocker block(this);
    addItem(label.empty() ? QString::number(key) : QString::fromStdString(label), key);
    // An entry for the value shown may have arrived only now.
    if (currentIndex() < 0 && key == value)
        setCurrentIndex(count() - 1);
}

int CDropListObj::GetKey(int i) const
{
    return i >= 0 && i < count() ? itemData(i).toInt() : 0;
}

std::string CDropListObj::GetEntryLabel(int i) const
{
    return i >= 0 && i < count() ? itemText(i).toStdString() : std::string();
}

int CDropListObj::FindKey(int key) const
{
    return findData(key);
}

void CDropListObj::SelectIndex(int i)
{
    QSignalBlocker block(this);
    if (i < 0 || i >= count())
        return;
    setCurrentIndex(i);
    value = itemData(i).toInt();
}

void CDropListObj::ShowValue(int v)
{
    QSignalBlocker block(this);
    value = v;
    const int i = findData(v);
    setCurrentIndex(i);
    // A value without entry is still shown, as its number.
    setPlaceholderText(i < 0 ? QString::number(v) : QString());
}

void CDropListObj::SetData(int v, bool keep)
{
    if (keep)
        ShowValue(v);
    else
        SetValue(v);
}

bool CDropListObj::WriteElement(int raw)
{
    const auto& subs = GetSubscriptions();
    CDispatchBase* d = GetDispatcher();
    if (subs.empty() || !d)
        return false;
    const DispatchSubscription s = subs.front();
    const uint32_t key = s.Key();
    d->SetValueAt(s.devId, &key, raw, elem, DF_DROPLIST_WRITE, Owner(this));
    return true;
}

void CDropListObj::SetValue(int v)
{
    ShowValue(v);
    const auto& subs = GetSubscriptions();
    CDispatchBase* d = GetDispatcher();
    if (subs.empty() || !d)
        return;
    const DispatchSubscription s = subs.front();
    if (IsReadOnly()) {
        LogAt(LOG_DEBUG, "CDropListObj::SetValue: " + DescribeElement(init) + " is read-only: nothing sent");
        RefreshAll();
        return;
    }
    std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, s.Key());
    const auto* ints = dynamic_cast<const ObjectT<int>*>(o.get());
    if (o && !o->IsWriteable()) {
        LogAt(LOG_INFO,
              "CDropListObj::SetValue: " + DescribeElement(init) + " data object is not writeable: nothing sent");
        RefreshAll();
        return;
    }
    if (o && (elem < 0 || elem >= o->GetCount())) {
        LogAt(LOG_INFO, "CDropListObj::SetValue: " + DescribeElement(init) + " elem " + std::to_string(elem) +
                            " lies outside the data object's " + std::to_string(o->GetCount()) +
                            " elements: nothing sent");
        return;
    }
    int word = v;
    if (bitpos != 0 || bitlen != 32) {
        // A field alone written over an unknown word would clear every other
        // bit the device holds.
        if (!ints || elem < 0 || elem >= ints->GetCount()) {
            LogAt(LOG_WARNING, "CDropListObj::SetValue: " + DescribeElement(init) +
                                   " the device's current value is unknown: the bit field " + std::to_string(bitpos) +
                                   "+" + std::to_string(bitlen) + " is not written");
            return;
        }
        word = static_cast<int>(MergeField(static_cast<uint32_t>(ints->data[static_cast<size_t>(elem)]), v));
    }
    WriteElement(word);
    if (IsSecondBeam())
        BroadcastEnableForBeam(secondBeamHandle, v != 0, BeamDevice(*this));
}

void CDropListObj::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    (void)devId;
    TakeMarkAndRange(object, flags);
    // The list commands are whole flags words; 2 ("append") must not be read
    // as the disable bit.
    const bool listCommand = flags == DF_LIST_CLEAR || flags == DF_LIST_APPEND;
    if (!listCommand) {
        if (flags & DF_DISABLE)
            setEnabled(false);
        if (flags & DF_ENABLE)
            setEnabled(true);
    }
    int v = 0;
    if (!ElementAt(object, v))
        return;
    if (flags == DF_LIST_CLEAR) {
        ClearValues();
        return;
    }
    if (flags == DF_LIST_APPEND) {
        std::string label;
        for (int x : object.data)
            label += std::to_string(x);
        AddValue(count(), label);
        return;
    }
    if (bitpos == 0 && bitlen == 32) {
        ShowValue(v);
        if (object.id == SECOND_BEAM_CLASS && object.sid == SECOND_BEAM_OBJECT)
            BroadcastEnableForBeam(secondBeamHandle, v != 0, BeamDevice(*this));
        return;
    }
    ShowValue(static_cast<int>((static_cast<uint32_t>(v) >> bitpos) & FieldMask()));
}

void CDropListObj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

void CDropListObj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

template class CBaseT<FocusableDropList>;
template class CControlObj<FocusableDropList, int>;
