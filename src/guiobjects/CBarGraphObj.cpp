#include "guiobjects/CBarGraphObj.h"

#include "guiobjects/ParseColor.h"

#include <map>

BarSegment MakeBarSegment(float lo, float hi, QColor lit, QColor dark, QString label)
{
    BarSegment s;
    s.lo = lo;
    s.hi = hi;
    s.oncolor = lit;
    s.offcolor = dark;
    s.text = std::move(label);
    return s;
}

std::optional<BarSegment> ParseBarSegment(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > at)
            pieces.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    if (pieces.size() < 4)
        return std::nullopt;
    const std::optional<float> lo = ScanValue<float>(pieces[0]);
    const std::optional<float> hi = ScanValue<float>(pieces[1]);
    // A bound without a number would light the segment for nothing or for everything.
    if (!lo || !hi)
        return std::nullopt;
    const QColor white(255, 255, 255);
    return MakeBarSegment(*lo, *hi, ParseColor(pieces[2], white), ParseColor(pieces[3], white),
                          pieces.size() > 4 ? QString::fromStdString(pieces[4]) : QString());
}

namespace {

struct SetSpec {
    int yellow;                        // yellow segments below the red top one
    std::vector<float> bounds;         // lower bounds, top segment first
    QColor dark[3];                    // red, yellow and green segments
    std::map<float, const char*> text; // labels by lower bound
};

std::vector<float> Run(float from, float to, float step)
{
    std::vector<float> out;
    for (float v = from; v >= to; v -= step)
        out.push_back(v);
    return out;
}

std::vector<float> Join(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<BarSegment> Build(const SetSpec& spec)
{
    const QColor lit[3] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 128, 0)};
    std::vector<BarSegment> out;
    out.reserve(spec.bounds.size());
    for (size_t i = 0; i < spec.bounds.size(); ++i) {
        // The top segment is red, the next ones yellow, the rest green.
        const int zone = i == 0 ? 0 : (i <= static_cast<size_t>(spec.yellow) ? 1 : 2);
        const float lo = spec.bounds[i];
        const auto t = spec.text.find(lo);
        out.push_back(MakeBarSegment(lo, 100.0f, lit[zone], spec.dark[zone],
                                     t == spec.text.end() ? QString() : QString::fromUtf8(t->second)));
    }
    return out;
}

} // namespace

std::optional<std::vector<BarSegment>> BuiltInBarSet(const std::string& name)
{
    const QColor grey(128, 128, 128);
    const QColor tinted[3] = {QColor(148, 111, 111), QColor(134, 130, 95), QColor(119, 136, 119)};
    if (name == "medium")
        return Build(
            {6,
             {-0.5f, -1, -2, -3, -4, -5, -6, -8, -10, -12, -15, -18, -21, -24, -30, -36, -42, -48, -54, -60, -90},
             {grey, grey, grey},
             {{-1, "- 1"},
              {-4, "- 4"},
              {-6, "- 6"},
              {-12, "-12"},
              {-24, "-24"},
              {-36, "-36"},
              {-48, "-48"},
              {-60, "-60"}}});
    if (name == "dynamic")
        return Build({5,
                      Join({{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}, Run(-12, -40, 2), {-50, -60}}),
                      {grey, grey, grey},
                      {{-2, "dB"}, {-5, " -5"}, {-10, "-10"}, {-20, "-20"}, {-30, "-30"}, {-40, "-40"}}});
    if (name == "dynamic2")
        return Build({5,
                      Join({{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}, Run(-12, -50, 2), {-60}}),
                      {tinted[0], tinted[1], tinted[2]},
                      {{-2, "dB"}, {-5, " -5"}, {-10, "-10"}, {-20, "-20"}, {-30, "-30"}, {-40, "-40"}, {-50, "-50"}}});
    if (name == "dynamic3")
        return Build({5,
                      Join({{-1}, Run(-2, -30, 1), Run(-32, -50, 2), {-55, -60, -65, -70}}),
                      {tinted[0], tinted[1], tinted[2]},
                      {{-2, " dB"},
                       {-5, " -5"},
                       {-10, "-10"},
                       {-15, " -15"},
                       {-20, "-20"},
                       {-25, " -25"},
                       {-30, "-30"},
                       {-40, "-40"},
                       {-50, "-50"},
                       {-55, " "},
                       {-60, "-60"},
                       {-65, " "},
                       {-70, "-70"}}});
    return std::nullopt;
}

template <class T> double CBarGraphObj<T>::ShownFor(T v) const
{
    if (bit_elem < 0)
        return VT::Shown(v);
    // The whole number the user reads; its low 32 bits hold the bit.
    int64_t whole = 0;
    if constexpr (std::is_same_v<T, char> || std::is_same_v<T, int> || std::is_same_v<T, float>)
        whole = VT::Whole(v);
    else
        whole = SaturateInt64(VT::Shown(v));
    const uint32_t bits = static_cast<uint32_t>(static_cast<uint64_t>(whole));
    return ((bits >> (bit_elem % 32)) & 1u) ? 1.0 : -1.0;
}

template <class T> void CBarGraphObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    U element{};
    if (!this->ElementAt(object, element))
        return;
    Show(VT::FromRaw(element));
}

template <class T> bool CBarGraphObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    // Segments are read before the subscription, and reach the bar before
    // the first value does; repeated Inits start from none.
    segments.clear();
    ReadAddValParams<T>(record, *this);
    CBase::Init(deviceId, record);
    const CInit& r = this->init;
    if (auto b = ReadIntParam(r, "bit_elem"))
        bit_elem = *b;
    bar->SetElements(segments);
    this->Refresh();
    ReadObjectBaseParams<T>(r, *this);
    if (const int i = r.params.Find("Color"); i >= 0)
        bar->textcolor = ParseColor(r.params[i], QColor());
    if (const int i = r.params.Find("Fontname"); i >= 0)
        bar->SetFontName(QString::fromStdString(r.params[i]));
    if (auto n = ReadIntParam(r, "Fontsize"); n && *n >= 1 && *n <= 199)
        bar->SetFontHeight(*n);
    if (auto n = ReadIntParam(r, "Framesize"); n && *n >= 0 && *n <= 9)
        bar->SetFrameSize(static_cast<unsigned>(*n));
    if (auto n = ReadIntParam(r, "Space"); n && *n >= 0 && *n <= 9)
        bar->SetSpacing(0, 0, *n);
    if (r.params.Has("Align")) {
        const auto n = ReadIntParam(r, "Align");
        bar->align = n.value_or(1);
    }
    if (const int i = r.params.Find("SetBackground"); i >= 0)
        bar->SetBackground(true, ParseColor(r.params[i], QColor()));
    if (const int i = r.params.Find("DefaultSetting"); i >= 0) {
        if (auto set = BuiltInBarSet(r.params[i])) {
            bar->SetElements(*set);
            bar->SetBackground(false, QColor(0, 0, 0));
            bar->textcolor = QColor(255, 255, 255);
            bar->SetSpacing(15, 12, 0);
            bar->SetData(-100);
            bar->SetFontHeight(10);
            bar->align = r.params[i] == "medium" ? 1 : 2;
            bar->SetFrameSize(1);
            // The set starts dark; the parameter's current value is shown
            // over it, so the bar does not stand at -100 until the next change.
            this->RefreshAll();
        }
    }
    bar->update();
    return true;
}

template class CBarGraphObj<char>;
template class CBarGraphObj<int>;
template class CBarGraphObj<float>;
template class CBarGraphObj<spec_dataobj::gain>;
template class CBarGraphObj<spec_dataobj::quali>;
template class CBarGraphObj<spec_dataobj::temp>;
template class CBarGraphObj<spec_dataobj::voltage>;
template class CBaseT<CBar>;
VELTANO_CONTROL_INSTANCES(, CBar)
