// The static meter object: deaf to input, its own green style record, and
// the shown value of element elem.

#include "ControlFixture.h"

#include "guiobjects/CStaticMeterObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

using spec_dataobj::gain;

namespace {

struct CStaticMeterObjTest : ControlFixture {
    template <class T = int>
    std::unique_ptr<CStaticMeterObj<T>> Make(uint32_t key, std::vector<std::pair<std::string, std::string>> params = {})
    {
        auto m = std::make_unique<CStaticMeterObj<T>>();
        m->resize(20, 100);
        CInit r = Record(OT_STATICMETER, key, "sm");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        Bind(*m, r);
        return m;
    }
};

} // namespace

TEST_F(CStaticMeterObjTest, ANewObjectIsAVerticalMeterOf0To100ThatTakesNoInput)
{
    CStaticMeterObj<int> m;
    EXPECT_EQ(m.GetMin(), 0);
    EXPECT_EQ(m.GetMax(), 100);
    EXPECT_EQ(m.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(m.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(m.drawMode, 2);
    EXPECT_EQ(m.GetTypeName(), "STATICMETER");
}

TEST_F(CStaticMeterObjTest, ColoursAreGreenByDefaultAndEachObjectKeepsItsOwnStyle)
{
    auto a = Make(kInt);
    auto b = Make(kInt, {{"color1", "255,0,0"}, {"color2", "nonsense"}, {"Mode", "1"}, {"Horizontal", ""}});
    EXPECT_EQ(a->style.low, QColor(0, 255, 0));
    EXPECT_EQ(a->style.high, QColor(0, 255, 0));
    EXPECT_EQ(b->style.low, QColor(255, 0, 0));
    EXPECT_EQ(b->style.high, QColor(0, 255, 0)) << "no colour: green";
    EXPECT_EQ(b->drawMode, 1);
    EXPECT_TRUE(b->horizontal);
    EXPECT_FALSE(a->horizontal);
    EXPECT_EQ(&a->GetStyle(), &a->style);
    EXPECT_EQ(&b->GetStyle(), &b->style) << "never a shared record";
}

TEST_F(CStaticMeterObjTest, ItShowsTheReceivedValueAndAClickWritesNothing)
{
    auto m = Make<gain>(kGain);
    Publish<int>(kGain, {125});
    EXPECT_DOUBLE_EQ(m->GetData(), 12.5);
    handler.entries.clear();
    m->show();
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(m.get(), Qt::Key_Up);
    EXPECT_TRUE(handler.entries.empty());
}
