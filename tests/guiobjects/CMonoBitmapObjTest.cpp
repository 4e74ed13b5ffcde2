// The mono bitmap object against a dispatcher: the size, pixel size and menu
// parameters, what a device value shows (and what it may not), and the store
// of every edit (flag 0x100) and of the send command (flags 0).

#include "guiobjects/CMonoBitmapObj.h"
#include "ControlFixture.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

namespace {

constexpr uint32_t kBmp = ObjectKey::Make(3, 40);

struct CMonoBitmapObjTest : ControlFixture {
    CMonoBitmapObjTest()
    {
        ObjectList* l = d.GetObjectList(kDev);
        auto o = std::make_unique<ObjectT<int>>(ObjectKey::Id(kBmp), ObjectKey::Sid(kBmp));
        // A value of any length up to the largest picture.
        o->data = {0};
        o->SetMaxCount(1 + 255 * 8);
        o->flags = OF_READABLE | OF_WRITEABLE;
        auto g = d.Lock();
        l->AddObject(kBmp, std::move(o));
    }
    static CInit BmpRecord(std::vector<std::pair<std::string, std::string>> params = {}, uint32_t key = kBmp)
    {
        CInit r = Record(OT_MONOBITMAP, key, "bmp");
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
    // A 32 x 16 picture with its first pixel lit.
    static std::vector<int> Picture()
    {
        std::vector<int> v(17, 0);
        v[0] = 0x4D302010;
        v[1] = static_cast<int>(MonoBitmap::BitOf(0));
        return v;
    }
};

} // namespace

TEST_F(CMonoBitmapObjTest, BitmapSizeTakesTwoSidesOfOneTo255AndSkipsEmptyFields)
{
    struct Case {
        const char* size;
        int width, height;
        size_t words;
        uint32_t header;
    } cases[] = {
        {"32,16", 32, 16, 17, 0x4D302010u},
        {"33,2", 33, 2, 5, 0x4D302102u},
        {"32,,16", 32, 16, 17, 0x4D302010u},
        {" 8, 4x", 8, 4, 5, 0x4D300804u},
        {"255,255", 255, 255, 1 + 255 * 8, 0x4D30FFFFu},
        // Left as they were (the editor's own 128 x 64).
        {"32", 128, 64, 1 + 64 * 4, 0x4D308040u},
        {"256,16", 128, 64, 1 + 64 * 4, 0x4D308040u},
        {"-4,16", 128, 64, 1 + 64 * 4, 0x4D308040u},
        {"16,0", 128, 64, 1 + 64 * 4, 0x4D308040u},
        {"", 128, 64, 1 + 64 * 4, 0x4D308040u},
    };
    for (const Case& c : cases) {
        CMonoBitmapObj o;
        Bind(o, BmpRecord({{"BitmapSize", c.size}}));
        EXPECT_EQ(o.Bitmap().Width(), c.width) << c.size;
        EXPECT_EQ(o.Bitmap().Height(), c.height) << c.size;
        std::vector<uint32_t> words;
        o.GetBitmap(words);
        ASSERT_EQ(words.size(), c.words) << c.size;
        EXPECT_EQ(words[0], c.header) << c.size;
    }
    EXPECT_TRUE(Logged("\"BitmapSize\"", "256,16"));
}

TEST_F(CMonoBitmapObjTest, UnitAndMenuTakeOnlyTheirValues)
{
    struct Case {
        const char *unit, *menu;
        int pixel;
        bool shown;
    } cases[] = {
        {"1", "1", 1, true},    {"19", "0", 19, false}, {"20", "2", 10, false},
        {"0", "-1", 10, false}, {"x", "1x", 10, true},
    };
    for (const Case& c : cases) {
        CMonoBitmapObj o;
        Bind(o, BmpRecord({{"UNIT", c.unit}, {"MENU", c.menu}}));
        EXPECT_EQ(o.GetUnit(), c.pixel) << c.unit;
        EXPECT_EQ(o.IsMenuShown(), c.shown) << c.menu;
    }
}

TEST_F(CMonoBitmapObjTest, ADeviceValueShowsOnlyWhenItIsAWholePicture)
{
    CMonoBitmapObj o;
    Bind(o, BmpRecord({{"BitmapSize", "32,16"}}));
    Publish<int>(kBmp, Picture());
    EXPECT_TRUE(o.Bitmap().Get(0, 0));
    EXPECT_FALSE(o.Bitmap().Get(1, 0));

    std::vector<int> wrongMark = Picture();
    wrongMark[0] = 0x4D312010;
    wrongMark[1] = 0;
    std::vector<int> headerOnly = {0x4D302010};
    std::vector<int> shortRows = Picture();
    shortRows.pop_back();
    shortRows[1] = 0;
    for (const auto& v : {wrongMark, headerOnly, shortRows}) {
        Publish<int>(kBmp, v);
        EXPECT_TRUE(o.Bitmap().Get(0, 0)) << v.size() << " words";
        EXPECT_EQ(o.Bitmap().Width(), 32);
    }
    EXPECT_TRUE(Logged("CMonoBitmapObj::OnDispatch", "not shown"));

    // A value of another size brings its own size.
    Publish<int>(kBmp, {0x4D300802, 0x01000000, 0});
    EXPECT_EQ(o.Bitmap().Width(), 8);
    EXPECT_EQ(o.Bitmap().Height(), 2);
}

TEST_F(CMonoBitmapObjTest, AnEditStoresTheWholePictureWithFlag100AndSendWithFlagsZero)
{
    CMonoBitmapObj o;
    Bind(o, BmpRecord({{"BitmapSize", "32,16"}, {"MENU", "1"}}));
    Publish<int>(kBmp, Picture());
    handler.entries.clear();
    QTest::mouseClick(o.Button(5), Qt::LeftButton); // clear
    QTest::mouseClick(o.Button(7), Qt::LeftButton); // send
    const auto w = WritesTo(kBmp);
    ASSERT_EQ(w.size(), 2u);
    std::vector<double> cleared(17, 0.0);
    cleared[0] = 0x4D302010;
    EXPECT_EQ(w[0].values, cleared);
    EXPECT_EQ(w[0].flags, DF_STORE_ONLY);
    EXPECT_EQ(w[1].values, cleared);
    EXPECT_EQ(w[1].flags, 0u);
    std::vector<int> model;
    ASSERT_TRUE(d.GetValues<int>(kDev, kBmp, model));
    ASSERT_EQ(model.size(), 17u);
    EXPECT_EQ(model[0], 0x4D302010);
}

TEST_F(CMonoBitmapObjTest, AReadOnlyEditorOrOneWithoutSubscriptionStoresNothing)
{
    CMonoBitmapObj ro;
    Bind(ro, BmpRecord({{"BitmapSize", "32,16"}}));
    ro.SetReadOnly(true);
    EXPECT_TRUE(ro.IsReadOnly());
    EXPECT_FALSE(ro.IsEditable());
    handler.entries.clear();
    ro.OnChange(true);
    EXPECT_TRUE(handler.entries.empty());

    CMonoBitmapObj alone;
    alone.OnChange(false);
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_EQ(alone.SetLabel("pic"), 0);
    EXPECT_STREQ(alone.GetText(), "pic");
}

TEST_F(CMonoBitmapObjTest, ACloneTakesTheDescriptionsSize)
{
    CMonoBitmapObj o;
    Bind(o, BmpRecord({{"BitmapSize", "33,2"}, {"UNIT", "4"}}));
    std::unique_ptr<CMonoBitmapObj> c(o.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Bitmap().Width(), 33);
    EXPECT_EQ(c->Bitmap().Height(), 2);
    EXPECT_EQ(c->GetUnit(), 4);
    EXPECT_EQ(c->GetTypeName(), "MONOBITMAP");
}
