// The two slider objects over their real controls: start state, the order
// in which Init lets the data object and the parameters win over the start
// value and range, the image slider's pictures, and that one user move
// writes once while a read-only slider writes nothing.

#include "ControlFixture.h"

#include "guiobjects/CSliderObjs.h"
#include "guiobjects/ImageCache.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

#include <typeinfo>

using spec_dataobj::gain;
using spec_dataobj::quali;
using spec_dataobj::temp;
using spec_dataobj::voltage;

namespace {

// A picture cache of its own over the installation, so the defaults the
// program loads at start are there or not as a test needs.
struct SliderCache {
    ImageCache cache{nullptr, [] { return std::filesystem::path(VELTANO_DATA_DIR); }};
    ImageCache* previous = ImageCache::Install(&cache);
    ~SliderCache() { ImageCache::Install(previous); }
    void LoadDefaults()
    {
        for (const char* n : {SLIDER_THUMB_IMAGE, SLIDER_THUMB2_IMAGE, SLIDER_BACK_IMAGE, SLIDER_BACK2_IMAGE})
            ASSERT_FALSE(GetCachedImage(n).isNull()) << n;
    }
};

template <class O> void ExpectStart(const char* what)
{
    O o;
    EXPECT_EQ(o.slider->GetMin(), 0) << what;
    EXPECT_EQ(o.slider->GetMax(), 100) << what;
    EXPECT_EQ(o.slider->GetData(), 0) << what;
}

} // namespace

using CSliderObjTest = ControlFixture;

TEST_F(CSliderObjTest, ANewSliderOfEveryValueTypeStandsAtZeroOnZeroToHundred)
{
    ExpectStart<CSliderObj<char>>("char");
    ExpectStart<CSliderObj<int>>("int");
    ExpectStart<CSliderObj<float>>("float");
    ExpectStart<CSliderObj<gain>>("gain");
    ExpectStart<CSliderObj<quali>>("quali");
    ExpectStart<CSliderObj<temp>>("temp");
    ExpectStart<CSliderObj<voltage>>("voltage");
    ExpectStart<CSlider2Obj<char>>("char 2");
    ExpectStart<CSlider2Obj<float>>("float 2");
    ExpectStart<CSlider2Obj<voltage>>("voltage 2");
    EXPECT_EQ(GetObjectTypeId("SLIDER"), OT_SLIDER2);
    std::unique_ptr<CBase> o(CreateObject<int>(GetObjectTypeId("SLIDER")));
    EXPECT_EQ(typeid(*o), typeid(CSlider2Obj<int>));
    EXPECT_EQ(o->GetTypeName(), "SLIDER2");
    EXPECT_EQ(CSliderObj<int>().GetTypeName(), "SLIDER");
}

TEST_F(CSliderObjTest, InitTwiceKeepsThreeMarksAndTheDataObjectsValueAndRangeWin)
{
    Publish<int>(kInt, {37});
    CSliderObj<int> s;
    const CInit r = Record(OT_SLIDER, kInt);
    Bind(s, r);
    s.Init(kDev, r);
    const auto& marks = s.GetMarks();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].value, 0);
    EXPECT_EQ(marks[0].color, QColor(128, 0, 0));
    EXPECT_EQ(marks[1].value, 100);
    EXPECT_EQ(marks[1].color, QColor(0, 0, 128));
    EXPECT_EQ(marks[2].value, 50);
    EXPECT_EQ(marks[2].color, QColor(0, 128, 0));
    EXPECT_EQ(s.GetData(), 37) << "the pulled value, not the start value 50";
    EXPECT_EQ(s.GetMin(), -1000);
    EXPECT_EQ(s.GetMax(), 1000);

    CSliderObj<gain> g;
    Publish<int>(kGain, {-35});
    Bind(g, With(Record(OT_SLIDER, kGain), {{"SetMin", "-12.5"}, {"SetMax", "12.5"}}));
    EXPECT_EQ(g.slider->GetMin(), -12) << "SetMin wins, in whole dB";
    EXPECT_EQ(g.slider->GetMax(), 12);
    EXPECT_EQ(g.GetMin().value, -120);
    EXPECT_EQ(g.slider->GetData(), -3) << "-3.5 dB in whole dB";
}

TEST_F(CSliderObjTest, AnArrowMovesTwoWithoutSnappingAndWritesOnceInTheValueType)
{
    Publish<int>(kGain, {51});
    CSliderObj<gain> s;
    s.resize(20, 200);
    Bind(s, Record(OT_SLIDER, kGain));
    handler.entries.clear();
    EXPECT_EQ(s.GetData(), 5);
    QTest::keyClick(&s, Qt::Key_Up);
    EXPECT_EQ(s.GetData(), 7);
    ASSERT_EQ(handler.entries.size(), 1u) << "one move, one write";
    EXPECT_EQ(handler.entries[0].key, kGain);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{70}) << "7 dB is raw 70";

    Publish<int>(kInt, {51});
    CSliderObj<int> odd;
    Bind(odd, Record(OT_SLIDER, kInt));
    QTest::keyClick(&odd, Qt::Key_Down);
    EXPECT_EQ(odd.GetData(), 49) << "no snapping to multiples of 2";
}

TEST_F(CSliderObjTest, ReadonlySlidersNeitherMoveNorWrite)
{
    CSliderObj<int> s;
    CSlider2Obj<int> s2;
    s2.resize(20, 200);
    Bind(s, With(Record(OT_SLIDER, kInt), {{"Readonly", "1"}}));
    Bind(s2, With(Record(OT_SLIDER2, kInt), {{"readonly", "1"}}));
    handler.entries.clear();
    QTest::keyClick(&s, Qt::Key_Up);
    QTest::keyClick(&s2, Qt::Key_Up);
    EXPECT_EQ(s.GetData(), 0);
    EXPECT_EQ(s2.GetData(), 0);
    // Even a value handed to the object by code goes nowhere.
    s.SetValue(5);
    s2.OnAction();
    EXPECT_TRUE(handler.entries.empty());
}

using CSlider2ObjTest = ControlFixture;

TEST_F(CSlider2ObjTest, WithoutParametersItTakesTheDefaultPicturesAndTheSizeOfTheFirstBackground)
{
    SliderCache cache;
    cache.LoadDefaults();
    CSlider2Obj<int> s;
    Publish<int>(kInt, {-20});
    Bind(s, Record(OT_SLIDER2, kInt));
    const QImage back = FindCachedImage(SLIDER_BACK_IMAGE);
    EXPECT_EQ(s.back[0], back);
    EXPECT_EQ(s.back[1], FindCachedImage(SLIDER_BACK2_IMAGE));
    EXPECT_EQ(s.thumb[0], FindCachedImage(SLIDER_THUMB_IMAGE));
    EXPECT_EQ(s.thumb[1], FindCachedImage(SLIDER_THUMB2_IMAGE));
    EXPECT_EQ(s.size(), back.size());
    EXPECT_EQ(s.GetThumbSize(), FindCachedImage(SLIDER_THUMB_IMAGE).size());
    EXPECT_EQ(s.GetData(), -20);
    EXPECT_EQ(s.GetMin(), -1000);
}

// A screen's zoom scales every rectangle; the slider, which takes the size
// of its background, grows with its pictures, and comes back with them.
TEST_F(CSlider2ObjTest, TheZoomScalesItsPicturesAndWithThemItsSize)
{
    SliderCache cache;
    cache.LoadDefaults();
    CSlider2Obj<int> s;
    Bind(s, Record(OT_SLIDER2, kInt));
    const QSize back = FindCachedImage(SLIDER_BACK_IMAGE).size();
    const QSize thumb = FindCachedImage(SLIDER_THUMB_IMAGE).size();
    s.SetZoom(1.5f);
    EXPECT_EQ(s.size(), QSize(back.width() * 3 / 2, back.height() * 3 / 2));
    EXPECT_EQ(s.back[1].size(), s.size()) << "the pressed picture too";
    EXPECT_EQ(s.GetThumbSize(), QSize(thumb.width() * 3 / 2, thumb.height() * 3 / 2));
    s.SetZoom(1.0f);
    EXPECT_EQ(s.size(), back);
    EXPECT_EQ(s.back[0], FindCachedImage(SLIDER_BACK_IMAGE)) << "the picture itself, not a scaled copy";
    EXPECT_EQ(s.GetThumbSize(), thumb);
}

TEST_F(CSlider2ObjTest, ImageParametersFollowTheirPrecedence)
{
    SliderCache cache;
    cache.LoadDefaults();
    const QImage other = GetCachedImage("Grafik/warning2.png");
    ASSERT_FALSE(other.isNull());
    const QImage defBack = FindCachedImage(SLIDER_BACK_IMAGE), defThumb = FindCachedImage(SLIDER_THUMB_IMAGE);
    struct Case {
        std::vector<std::pair<const char*, const char*>> params;
        QImage back0, back1, thumb0, thumb1;
    };
    const QImage none;
    const Case cases[] = {
        // A missing "Imagepath" sets no background and silences B1/B2.
        {{{"Imagepath", "Grafik/nope.png"}, {"ImageB1", "Grafik/warning2.png"}},
         none,
         none,
         defThumb,
         FindCachedImage(SLIDER_THUMB2_IMAGE)},
        // A loadable one serves twice; a missing K1 leaves the default thumb.
        {{{"Imagepath", "Grafik/warning2.png"}, {"ImageK1", "Grafik/nope.png"}},
         other,
         other,
         defThumb,
         FindCachedImage(SLIDER_THUMB2_IMAGE)},
        // B2 and K2 alone are ignored.
        {{{"ImageB2", "Grafik/warning2.png"}, {"ImageK2", "Grafik/warning2.png"}},
         defBack,
         FindCachedImage(SLIDER_BACK2_IMAGE),
         defThumb,
         FindCachedImage(SLIDER_THUMB2_IMAGE)},
        // B1 without B2, K1 without K2: the first serves both states.
        {{{"ImageB1", "Grafik/warning2.png"}, {"ImageK1", "Grafik/warning2.png"}}, other, none, other, none},
        // A path out of the installation is no picture.
        {{{"ImageB1", "../data/Grafik/warning2.png"}}, none, none, defThumb, FindCachedImage(SLIDER_THUMB2_IMAGE)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CInit r = Record(OT_SLIDER2, kInt);
        for (const auto& [k, v] : cases[i].params)
            r.params.Add(k, v);
        CSlider2Obj<int> s;
        Bind(s, r);
        EXPECT_EQ(s.back[0], cases[i].back0) << i;
        EXPECT_EQ(s.back[1], cases[i].back1) << i;
        EXPECT_EQ(s.thumb[0], cases[i].thumb0) << i;
        EXPECT_EQ(s.thumb[1], cases[i].thumb1) << i;
        if (!cases[i].back0.isNull()) {
            EXPECT_EQ(s.size(), cases[i].back0.size()) << i;
        }
    }
}

TEST_F(CSlider2ObjTest, DefaultsTheProgramDidNotLoadAreNone)
{
    SliderCache cache;
    CSlider2Obj<int> s;
    const QSize before = s.size();
    Bind(s, Record(OT_SLIDER2, kInt));
    EXPECT_TRUE(s.back[0].isNull());
    EXPECT_TRUE(s.thumb[0].isNull());
    EXPECT_EQ(s.size(), before);
    EXPECT_EQ(s.GetThumbSize(), CSliderCtrl::DefaultThumbSize(s.IsVertical()));
}
