#include "guiobjects/CMux2to2Obj.h"

#include <type_traits>

template <class T> CMux2to2Obj<T>::CMux2to2Obj()
{
    button = this;
    button->WhenAction = [this] {
        const QVariant v = button->GetData();
        bool ok = false;
        const int state = v.toInt(&ok);
        if (v.isValid() && ok)
            SendState(state);
    };
}

template <class T> T CMux2to2Obj<T>::GetValue()
{
    const QVariant v = button->GetData();
    return v.isValid() ? VT::FromWhole(v.toInt()) : T{};
}

template <class T> bool CMux2to2Obj<T>::SendState(int64_t state)
{
    if (state < 0 || state >= static_cast<int64_t>(MUX2TO2_STATES.size())) {
        LogAt(LOG_DEBUG, "CMux2to2Obj::SetValue: " + DescribeElement(this->init) + " state " + std::to_string(state) +
                             " is no row of the table: nothing sent");
        return false;
    }
    CDispatchBase* d = this->GetDispatcher();
    const auto subs = this->GetSubscriptions();
    if (!d || subs.size() < 2)
        return false;
    if (this->IsReadOnly()) {
        LogAt(LOG_DEBUG, "CMux2to2Obj::SetValue: " + DescribeElement(this->init) + " is read-only: nothing sent");
        ShowStored();
        return false;
    }
    for (size_t k = 0; k < 2; ++k)
        if (std::unique_ptr<ObjectO> o = d->CopyObject(subs[k].devId, subs[k].Key()); o && !o->IsWriteable()) {
            LogAt(LOG_INFO, "CMux2to2Obj::SetValue: " + DescribeElement(this->init) +
                                " data object is not writeable: nothing sent");
            ShowStored();
            return false;
        }
    const uint32_t word = MUX2TO2_STATES[static_cast<size_t>(state)];
    // The table holds shown whole numbers: a tagged parameter takes them in
    // its scaled form, a byte parameter keeps their low eight bits.
    const U values[2] = {VT::Raw(VT::FromWhole(word & 0xFFFFu)), VT::Raw(VT::FromWhole(word >> 16))};
    auto* self = static_cast<CDispatchObject0*>(static_cast<CBase*>(this));
    for (size_t k = 0; k < 2; ++k) {
        const uint32_t key = subs[k].Key();
        d->SetValue<U>(subs[k].devId, &key, std::vector<U>{values[k]}, 0, self);
    }
    return true;
}

template <class T> std::optional<int> CMux2to2Obj<T>::Stored(size_t sub)
{
    CDispatchBase* d = this->GetDispatcher();
    const auto& subs = this->GetSubscriptions();
    if (!d || sub >= subs.size())
        return std::nullopt;
    std::unique_ptr<ObjectO> o = d->CopyObject(subs[sub].devId, subs[sub].Key());
    auto* t = dynamic_cast<ObjectT<U>*>(o.get());
    if (!t || t->GetCount() < 1)
        return std::nullopt;
    return WholeOf(t->data[0]);
}

template <class T> int CMux2to2Obj<T>::WholeOf(U raw)
{
    return static_cast<int>(SaturateInt32(VT::Whole(VT::FromRaw(raw))));
}

template <class T> std::optional<int> CMux2to2Obj<T>::StateOf(int first, int second)
{
    // A byte parameter holds the rows' low eight bits only, so several rows
    // read alike: the state shown stays while it agrees with the pair, else
    // the first row that does is shown.
    auto agrees = [&](size_t row) {
        const uint32_t w = MUX2TO2_STATES[row];
        return WholeOf(VT::Raw(VT::FromWhole(w & 0xFFFFu))) == first &&
               WholeOf(VT::Raw(VT::FromWhole(w >> 16))) == second;
    };
    const QVariant now = button->GetData();
    bool ok = false;
    if (const int s = now.toInt(&ok); now.isValid() && ok && s >= 0 && s < static_cast<int>(MUX2TO2_STATES.size()) &&
                                      agrees(static_cast<size_t>(s)))
        return s;
    for (size_t i = 0; i < MUX2TO2_STATES.size(); ++i)
        if (agrees(i))
            return static_cast<int>(i);
    return std::nullopt;
}

template <class T> void CMux2to2Obj<T>::ShowStored()
{
    const auto a = Stored(0), b = Stored(1);
    if (!a || !b)
        return;
    if (const auto s = StateOf(*a, *b))
        button->SetData(QVariant(*s));
}

template <class T> void CMux2to2Obj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    this->TakeMarkAndRange(object, flags);
    if (object.GetCount() < 1)
        return;
    const auto& subs = this->GetSubscriptions();
    if (subs.size() < 2)
        return;
    // The value that arrives is the one in force; the partner is read as stored.
    const int arrived = WholeOf(object.data[0]);
    std::optional<int> first, second;
    const uint32_t key = object.GetKey();
    if (key == subs[0].Key() && devId == subs[0].devId) {
        first = arrived;
        second = Stored(1);
    } else if (key == subs[1].Key() && devId == subs[1].devId) {
        first = Stored(0);
        second = arrived;
    } else {
        return;
    }
    // Between the two writes of a change the pair may be no row: the state
    // shown stays until the second value arrives.
    if (first && second)
        if (const auto s = StateOf(*first, *second))
            button->SetData(QVariant(*s));
}

template <class T> bool CMux2to2Obj<T>::Init(uint32_t deviceId, const CInit& record)
{
    CBase::Init(deviceId, record);
    // The partner's sid wraps in 16 bits: 65535 pairs with 0.
    this->AddSubscription(deviceId, this->init.id, static_cast<uint16_t>(this->init.sid + 1));
    this->Refresh();
    ReadObjectBaseParams<T>(this->init, *this);
    ReadAddValParams<T>(this->init, *this);
    // The first refresh ran before the button had states: show the state the
    // device holds, not just the first one added.
    this->RefreshAll();
    return true;
}

template class CMux2to2Obj<char>;
template class CMux2to2Obj<int>;
template class CMux2to2Obj<float>;
template class CMux2to2Obj<spec_dataobj::gain>;
template class CMux2to2Obj<spec_dataobj::quali>;
template class CMux2to2Obj<spec_dataobj::temp>;
template class CMux2to2Obj<spec_dataobj::voltage>;
template class CBaseT<My2NStateButton>;
VELTANO_CONTROL_INSTANCES(, My2NStateButton)
