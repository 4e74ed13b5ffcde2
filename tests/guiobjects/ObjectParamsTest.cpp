#include "guiobjects/ObjectParams.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Records every call of the common readers, in order.
template <class T> struct Probe : CObjectBase<T> {
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::string>> added;
    int SetLabel(const std::string& t) override
    {
        calls.push_back("label:" + t);
        return 0;
    }
    void SetReadOnly(bool ro) override
    {
        calls.push_back(ro ? "ro" : "rw");
        CObjectBase0::SetReadOnly(ro);
    }
    T GetValue() override { return T{}; }
    void SetValue(T) override {}
    T GetMax() override { return T{}; }
    void SetMax(T v) override { calls.push_back("max:" + std::to_string(ValueTraits<T>::Raw(v))); }
    T GetMin() override { return T{}; }
    void SetMin(T v) override { calls.push_back("min:" + std::to_string(ValueTraits<T>::Raw(v))); }
    void AddValue(T v, const std::string& l) override { added.emplace_back(ValueTraits<T>::Raw(v), l); }
};

struct Params : ::testing::Test {
    std::vector<std::string> log;
    int saved = LogLevel;
    Params()
    {
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view l) { log.emplace_back(l); });
    }
    ~Params() override
    {
        SetLogSink(nullptr);
        LogLevel = saved;
    }
    static CInit Rec(std::vector<std::pair<std::string, std::string>> params, std::string name = "Gain 1")
    {
        CInit r(15, 0, 0, std::move(name), 3, 18);
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }
};

} // namespace

TEST_F(Params, CommonParametersApplyInTheirOrderFirstEntryWinsAndLabelComesLast)
{
    Probe<spec_dataobj::gain> p;
    const CInit r = Rec({{"SetMin", "-2.57"},
                         {"SetMax", "6"},
                         {"SetMax", "9"},
                         {"readonly", ""},
                         {"elem", "2"},
                         {"SetIncDec", "0.5"},
                         {"IsFactor", "0"},
                         {"Readonly", "false"}});
    EXPECT_TRUE(ReadObjectBaseParams(r, p));
    EXPECT_EQ(p.calls, (std::vector<std::string>{"max:60", "min:-25", "ro", "ro", "label:Gain 1"}));
    EXPECT_TRUE(p.IncDec);
    EXPECT_FLOAT_EQ(p.step, 0.5f) << "the step stays in shown units";
    EXPECT_TRUE(p.IsFactor) << "presence counts, not the text";
    EXPECT_EQ(p.elem, 2);
    EXPECT_TRUE(p.IsReadOnly());
}

TEST_F(Params, NothingButTheLabelWithoutParametersAndAnEmptyNameStillLabels)
{
    Probe<int> p;
    ReadObjectBaseParams(Rec({}, ""), p);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"label:"}));
    EXPECT_FALSE(p.IncDec);
    EXPECT_FALSE(p.IsFactor);
    EXPECT_EQ(p.elem, 0);
}

TEST_F(Params, NumberlessParametersAreIgnoredWithALineNamingElementAndParameter)
{
    Probe<int> p;
    p.elem = 0;
    ReadObjectBaseParams(Rec({{"SetMax", "high"}, {"SetMin", ""}, {"elem", "first"}, {"SetIncDec", "x"}}), p);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"label:Gain 1"})) << "no null value reaches the range";
    EXPECT_EQ(p.elem, 0);
    EXPECT_TRUE(p.IncDec);
    EXPECT_EQ(p.step, 0.0f);
    for (const char* name : {"\"SetMax\"", "\"SetMin\"", "\"elem\"", "\"SetIncDec\""}) {
        int n = 0;
        for (const auto& l : log)
            n += l.find(name) != std::string::npos && l.find("'Gain 1' (id 3, sid 18)") != std::string::npos;
        EXPECT_EQ(n, 1) << name;
    }
}

TEST_F(Params, AddValReadsClosedPairsOfEveryEntry)
{
    struct Case {
        std::vector<std::string> texts;
        std::vector<std::pair<int, std::string>> added;
    } cases[] = {
        {{"0/Off/1/On/"}, {{0, "Off"}, {1, "On"}}},
        {{"0/Off/1/On"}, {{0, "Off"}}},
        {{"1/A/", "2/B/"}, {{1, "A"}, {2, "B"}}},
        {{"3//"}, {{3, ""}}},
        {{"no slash"}, {}},
        {{"4/x/tail"}, {{4, "x"}}},
    };
    for (const auto& c : cases) {
        Probe<int> p;
        CInit r = Rec({});
        for (const auto& t : c.texts)
            r.params.Add("AddVal", t);
        EXPECT_TRUE(ReadAddValParams(r, p));
        EXPECT_EQ(p.added, c.added) << c.texts[0];
    }
    Probe<spec_dataobj::voltage> v;
    ReadAddValParams(Rec({{"AddVal", "0.29/low/"}}), v);
    EXPECT_EQ(v.added, (std::vector<std::pair<int, std::string>>{{29, "low"}}));
}
