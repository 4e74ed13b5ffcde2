// The hex edit object against a dispatcher: the view "Unit" chooses, the
// element it shows, what one commit sends (clamped into the limits that
// apply, once, and nothing from a read-only field) and its zoom.

#include "guiobjects/CEditHexObj.h"
#include "ControlFixture.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>

namespace {

struct CEditHexObjTest : ControlFixture {
    static CInit HexRecord(uint32_t key, std::vector<std::pair<std::string, std::string>> params = {})
    {
        CInit r = Record(OT_EDITHEX, key, "hex");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }
    std::vector<WriteEntry> WritesTo(uint32_t key) const
    {
        std::vector<WriteEntry> out;
        for (const auto& e : handler.entries)
            if (e.key == key)
                out.push_back(e);
        return out;
    }
    // The user types a text and leaves the field.
    static void Commit(CEditHexObj& o, const QString& text)
    {
        o.setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&o, &out);
    }
};

} // namespace

TEST_F(CEditHexObjTest, UnitChoosesTheFirstViewAndEveryOtherTextIsHexadecimal)
{
    struct Case {
        const char* unit; // null: no "Unit"
        int view;
        const char* shown;
    } cases[] = {
        {nullptr, CEditHex::UnitHex, "FF"},     {"hex", CEditHex::UnitHex, "FF"}, {"dez", CEditHex::UnitInt, "255"},
        {"bin", CEditHex::UnitBin, "11111111"}, {"HEX", CEditHex::UnitHex, "FF"}, {"Dez", CEditHex::UnitHex, "FF"},
        {"", CEditHex::UnitHex, "FF"},          {"oct", CEditHex::UnitHex, "FF"},
    };
    Publish<int>(kInt, {255});
    for (const Case& c : cases) {
        CEditHexObj o;
        Bind(o, c.unit ? HexRecord(kInt, {{"Unit", c.unit}}) : HexRecord(kInt));
        EXPECT_EQ(o.GetUnit(), c.view) << (c.unit ? c.unit : "(none)");
        EXPECT_EQ(o.text().toStdString(), c.shown) << (c.unit ? c.unit : "(none)");
        EXPECT_EQ(o.GetTypeName(), "EDITHEX");
    }
}

TEST_F(CEditHexObjTest, ShowsItsElementAndIgnoresElementsTheObjectDoesNotHold)
{
    CEditHexObj second, beyond, negative;
    Bind(second, HexRecord(kTriple, {{"elem", "1"}, {"Unit", "dez"}}));
    Bind(beyond, HexRecord(kTriple, {{"elem", "3"}, {"Unit", "dez"}}));
    Bind(negative, HexRecord(kTriple, {{"elem", "-1"}, {"Unit", "dez"}}));
    EXPECT_EQ(second.text(), "2");
    Publish<int>(kTriple, {10, 20, 30});
    EXPECT_EQ(second.text(), "20");
    EXPECT_EQ(beyond.text(), "0");
    EXPECT_EQ(negative.text(), "0");

    // Neither sends: the element index names no element of the object.
    handler.entries.clear();
    Commit(beyond, "5");
    Commit(negative, "5");
    EXPECT_TRUE(WritesTo(kTriple).empty());
}

TEST_F(CEditHexObjTest, ACommitSendsOnceIntoItsElement)
{
    CEditHexObj o;
    Bind(o, HexRecord(kTriple, {{"elem", "2"}}));
    handler.entries.clear();
    Commit(o, "1f");
    const auto w = WritesTo(kTriple);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].values, (std::vector<double>{1, 2, 31}));
    EXPECT_EQ(o.text(), "1F");
    EXPECT_EQ(o.GetValue(), 31);

    // Enter gives the focus away: that is the one commit, not a second send.
    handler.entries.clear();
    o.SetValue(-1);
    ASSERT_EQ(WritesTo(kTriple).size(), 1u);
    EXPECT_EQ(WritesTo(kTriple)[0].values[2], -1);
}

TEST_F(CEditHexObjTest, ACommittedValueIsClampedIntoTheLimitsThatApplyAndSaysSo)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> params;
        const char* typed;
        int sent;
    } cases[] = {
        // "SetMin"/"SetMax" form a range: it applies.
        {{{"SetMin", "0"}, {"SetMax", "100"}, {"Unit", "dez"}}, "200", 100},
        {{{"SetMin", "0"}, {"SetMax", "100"}}, "-5", 0},
        {{{"SetMin", "0"}, {"SetMax", "100"}, {"Unit", "dez"}}, "42", 42},
        // No range of its own: the data object's -1000..1000.
        {{{"Unit", "dez"}}, "5000", 1000},
        {{{"SetMin", "7"}, {"SetMax", "7"}}, "-1388", -1000},
        // Beyond 32 bits in decimal: the largest int, then the limits.
        {{{"Unit", "dez"}}, "99999999999", 1000},
        {{{"SetMin", "9"}, {"SetMax", "3"}, {"Unit", "dez"}}, "500", 500},
        // "FFFFFFFF" is the device's -1.
        {{}, "FFFFFFFF", -1},
    };
    for (const Case& c : cases) {
        CEditHexObj o;
        Bind(o, HexRecord(kInt, c.params));
        handler.entries.clear();
        log.clear();
        Commit(o, c.typed);
        const auto w = WritesTo(kInt);
        ASSERT_EQ(w.size(), 1u) << c.typed;
        EXPECT_EQ(w[0].values, std::vector<double>{static_cast<double>(c.sent)}) << c.typed;
        EXPECT_EQ(o.GetValue(), c.sent) << "the field shows what was sent";
        const bool clamped = c.sent == 100 || c.sent == 0 || c.sent == 1000 || c.sent == -1000;
        EXPECT_EQ(Logged("CEditHexObj::SetValue", "outside the limits"), clamped) << c.typed;
    }
}

TEST_F(CEditHexObjTest, AReadOnlyFieldShowsValuesAndSendsNothing)
{
    CEditHexObj o;
    Bind(o, HexRecord(kInt, {{"Readonly", "1"}}));
    EXPECT_TRUE(o.IsReadOnly());
    EXPECT_TRUE(o.isReadOnly());
    Publish<int>(kInt, {0xAB});
    EXPECT_EQ(o.text(), "AB");
    handler.entries.clear();
    Commit(o, "12");
    o.SetValue(3);
    EXPECT_TRUE(WritesTo(kInt).empty());
}

TEST_F(CEditHexObjTest, WithoutSubscriptionACommitIsShownAndNotSent)
{
    CEditHexObj o;
    o.Init(kDev, HexRecord(kInt));
    Commit(o, "7F");
    EXPECT_EQ(o.GetValue(), 0x7F);
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CEditHexObjTest, ZoomScalesTheFontFromItsBaseAndACloneStartsAtOne)
{
    CEditHexObj o;
    Bind(o, HexRecord(kInt, {{"Unit", "bin"}}));
    EXPECT_EQ(o.font().pixelSize(), 13);
    o.SetZoom(1.5f);
    EXPECT_EQ(o.font().pixelSize(), 19);
    o.SetZoom(2.0f);
    o.SetZoom(1.5f);
    EXPECT_EQ(o.font().pixelSize(), 19) << "zooms never compound";
    std::unique_ptr<CEditHexObj> c(o.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetZoom(), 1.0f);
    EXPECT_EQ(c->font().pixelSize(), 13);
    EXPECT_EQ(c->GetUnit(), CEditHex::UnitBin);
}
