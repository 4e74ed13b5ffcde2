// The transparent button object: its defaults per value type, what a click
// and a held press write, the device-id write, and read-only.

#include "ControlFixture.h"
#include "TestEvents.h"

#include "guiobjects/CTransparentButtonObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

using spec_dataobj::gain;
using spec_dataobj::quali;
using spec_dataobj::temp;
using spec_dataobj::voltage;

namespace {

struct CTransparentButtonObjTest : ControlFixture {
    template <class T>
    std::unique_ptr<CTransparentButtonObj<T>> Make(uint32_t key,
                                                   std::vector<std::pair<std::string, std::string>> params,
                                                   uint32_t dev = kDev)
    {
        auto b = std::make_unique<CTransparentButtonObj<T>>();
        b->resize(40, 40);
        CInit r = Record(OT_TRANSBUTTON, key, "glass");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        Bind(*b, r, dev);
        return b;
    }
    template <class T> void ExpectDefaults(int rawMax)
    {
        CTransparentButtonObj<T> b;
        EXPECT_EQ(ValueTraits<T>::Raw(b.GetValue()), 0);
        EXPECT_EQ(ValueTraits<T>::Raw(b.GetMin()), 0);
        EXPECT_EQ(ValueTraits<T>::Raw(b.GetMax()), rawMax);
        EXPECT_EQ(ValueTraits<T>::Raw(b.buttonValue), rawMax);
    }
};

} // namespace

TEST_F(CTransparentButtonObjTest, ANewObjectHoldsZeroToOneUnitOfItsType)
{
    ExpectDefaults<char>(1);
    ExpectDefaults<int>(1);
    ExpectDefaults<float>(1);
    ExpectDefaults<gain>(10);
    ExpectDefaults<temp>(10);
    ExpectDefaults<quali>(1000);
    ExpectDefaults<voltage>(100);
}

TEST_F(CTransparentButtonObjTest, ItPaintsNothingSoTheControlsBeneathStayVisible)
{
    QWidget parent;
    parent.resize(60, 60);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::magenta);
    parent.setPalette(pal);
    auto b = Make<int>(kInt, {});
    b->setParent(&parent);
    b->setGeometry(10, 10, 40, 40);
    EXPECT_EQ(parent.grab().toImage().pixelColor(30, 30), QColor(Qt::magenta));
    b->SetMinSize(QSize(30, 20));
    EXPECT_EQ(b->minimumSizeHint(), QSize(30, 20));
    b->setParent(nullptr);
}

TEST_F(CTransparentButtonObjTest, SetValueTextsAreReadInTheObjectsType)
{
    struct Case {
        const char* text;
        int raw;
    };
    for (const Case c : {Case{"2.5", 25}, Case{"2,5", 25}, Case{"-0.07", 0}, Case{"-1.25", -12}}) {
        auto b = Make<gain>(kGain, {{"SetValue", c.text}, {"IsButton", ""}});
        EXPECT_EQ(b->buttonValue.value, c.raw) << c.text;
        handler.entries.clear();
        QTest::mouseClick(b.get(), Qt::LeftButton);
        ASSERT_EQ(handler.entries.size(), 1u) << c.text;
        EXPECT_EQ(handler.entries[0].values, std::vector<double>{static_cast<double>(c.raw)});
        EXPECT_EQ(b->GetValue().value, c.raw);
    }
}

TEST_F(CTransparentButtonObjTest, WithoutIsButtonAClickWritesTheDeviceIdToItsOwnDeviceOnlyForTheIdentityObject)
{
    ObjectList* list = d.GetObjectList(kDev);
    ASSERT_NE(list, nullptr);
    const uint32_t kIdent = ObjectKey::Make(TRANSBUTTON_OWN_DEVICE_ID, 0);
    {
        auto g = d.Lock();
        auto o = std::make_unique<ObjectT<int>>(TRANSBUTTON_OWN_DEVICE_ID, 0);
        o->data = {0};
        o->flags = OF_READABLE | OF_WRITEABLE;
        list->AddObject(kIdent, std::move(o));
    }
    handler.Subscribe(0, 0xFFFF, 0xFFFF);
    auto own = Make<int>(kIdent, {{"SetValue", "9"}});
    EXPECT_FALSE(own->isButton);
    handler.entries.clear();
    QTest::mouseClick(own.get(), Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].dev, kDev);
    EXPECT_EQ(handler.entries[0].key, kIdent);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{kDev});

    auto other = Make<int>(kInt, {});
    handler.entries.clear();
    QTest::mouseClick(other.get(), Qt::LeftButton);
    for (const WriteEntry& e : handler.entries)
        EXPECT_NE(e.dev, kDev) << "any other id goes to device 0, never to the own device";
    EXPECT_EQ(d.CopyObject(kDev, kInt)->GetCount(), 1);
    EXPECT_EQ(static_cast<ObjectT<int>&>(*d.CopyObject(kDev, kInt)).data[0], 0);
}

TEST_F(CTransparentButtonObjTest, HoldingItWritesAgainOnEveryRepeat)
{
    auto b = Make<int>(kInt, {{"IsButton", ""}, {"SetValue", "3"}});
    b->setAutoRepeatDelay(20);
    b->setAutoRepeatInterval(20);
    b->show();
    handler.entries.clear();
    QTest::mousePress(b.get(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return handler.entries.size() >= 3u; }));
    QTest::mouseRelease(b.get(), Qt::LeftButton);
    for (const WriteEntry& e : handler.entries)
        EXPECT_EQ(e.values, std::vector<double>{3});
}

TEST_F(CTransparentButtonObjTest, ReadonlyWritesNothingAndAReceivedValueIsOnlyHeld)
{
    auto b = Make<int>(kInt, {{"IsButton", ""}, {"Readonly", ""}});
    handler.entries.clear();
    QTest::mouseClick(b.get(), Qt::LeftButton);
    EXPECT_TRUE(handler.entries.empty());
    Publish<int>(kInt, {42});
    EXPECT_EQ(b->GetValue(), 42);
    auto id = Make<int>(kInt, {{"Readonly", ""}});
    handler.entries.clear();
    QTest::mouseClick(id.get(), Qt::LeftButton);
    EXPECT_TRUE(handler.entries.empty()) << "not the device-id write either";
}

TEST_F(CTransparentButtonObjTest, EveryInitStartsAsAPlainClickArea)
{
    auto b = Make<int>(kInt, {{"IsButton", ""}});
    EXPECT_TRUE(b->isButton);
    b->Init(kDev, Record(OT_TRANSBUTTON, kInt));
    EXPECT_FALSE(b->isButton);
}
