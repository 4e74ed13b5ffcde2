// The n-state button object: states, pictures and face looks from the
// description, the state a received value shows, and what a click writes.

#include "ControlFixture.h"
#include "ImageSetFixture.h"

#include "guiobjects/CNStateButtonObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

using spec_dataobj::gain;
using spec_dataobj::quali;
using spec_dataobj::temp;
using spec_dataobj::voltage;

namespace {

struct CNStateButtonObjTest : ControlFixture {
    InstalledPictures pictures;

    template <class T>
    std::unique_ptr<CNStateButtonObj<T>> Make(uint32_t key, std::vector<std::pair<std::string, std::string>> params)
    {
        auto b = std::make_unique<CNStateButtonObj<T>>();
        b->resize(80, 30);
        CInit r = Record(OT_NSTATEBUTTON, key, "nsb");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        Bind(*b, r);
        return b;
    }
    template <class T> std::vector<double> Keys(CNStateButtonObj<T>& b)
    {
        std::vector<double> out;
        for (int i = 0; i < b.button->GetCount(); ++i) {
            b.button->SetIndex(i);
            out.push_back(b.button->GetData().toDouble());
        }
        return out;
    }
    QColor PixelOf(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }
};

} // namespace

TEST_F(CNStateButtonObjTest, ANewObjectShowsNoStateAndHasNoValue)
{
    CNStateButtonObj<int> b;
    EXPECT_EQ(b.button->GetCount(), 0);
    EXPECT_FALSE(b.button->GetData().isValid());
    EXPECT_EQ(b.GetTypeName(), "NSTATEBUTTON");
}

TEST_F(CNStateButtonObjTest, AddValPairsBecomeStatesInOrderAndALastOpenPairIsDropped)
{
    struct Case {
        const char* text;
        std::vector<double> keys;
        std::vector<QString> labels;
    };
    const Case cases[] = {
        {"0/Off/1/On/", {0, 1}, {"Off", "On"}},
        {"5//", {5}, {""}},
        {"0/Off/1/On", {0}, {"Off"}},
        {"no slash", {}, {}},
        {"3/ a b /3/dup/", {3, 3}, {" a b ", "dup"}},
    };
    for (const Case& c : cases) {
        auto b = Make<int>(kInt, {{"AddVal", c.text}});
        ASSERT_EQ(b->button->GetCount(), static_cast<int>(c.keys.size())) << c.text;
        EXPECT_EQ(b->button->GetIndex(), c.keys.empty() ? -1 : 0) << c.text;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            b->button->SetIndex(static_cast<int>(i));
            EXPECT_EQ(b->button->GetData().toDouble(), c.keys[i]) << c.text;
            EXPECT_EQ(b->button->GetText(), c.labels[i]) << c.text;
        }
    }
}

TEST_F(CNStateButtonObjTest, StateValuesAreComputedAsReceivedValuesAreShown)
{
    auto c = Make<char>(kChar, {{"AddVal", "200/A/-56/B/"}});
    EXPECT_EQ(Keys(*c), (std::vector<double>{-56, -56}));
    auto g = Make<gain>(kGain, {{"AddVal", "1.5/A/0.05/B/"}});
    EXPECT_EQ(Keys(*g), (std::vector<double>{1.5, 0}));
    auto q = Make<quali>(kQuali, {{"AddVal", "0.001/A/"}});
    EXPECT_EQ(Keys(*q), (std::vector<double>{static_cast<double>(1.0f / 1000.0f)}));
    EXPECT_NE(Keys(*q)[0], 0.001) << "single precision, widened";
    // The same computation finds the state of a received raw value.
    q->button->SetIndex(0);
    Publish<int>(kQuali, {1});
    EXPECT_EQ(q->button->GetText(), "A");
}

TEST_F(CNStateButtonObjTest, AReceivedValueShowsTheFirstStateHoldingItAndAnUnknownOneKeepsTheState)
{
    auto b = Make<gain>(kGain, {{"AddVal", "0/Off/2.5/Half/2.5/Again/10/Full/"}});
    handler.entries.clear();
    Publish<int>(kGain, {25});
    EXPECT_EQ(b->button->GetIndex(), 1);
    Publish<int>(kGain, {77});
    EXPECT_EQ(b->button->GetIndex(), 1) << "no state holds 7.7";
    Publish<int>(kGain, {100});
    EXPECT_EQ(b->button->GetText(), "Full");
    EXPECT_TRUE(handler.entries.empty()) << "received values are never written back";
}

TEST_F(CNStateButtonObjTest, TheValueHeldBeforeInitIsShownOnceTheStatesExist)
{
    Publish<int>(kInt, {1});
    auto b = Make<int>(kInt, {{"AddVal", "0/Off/1/On/"}});
    EXPECT_EQ(b->button->GetText(), "On");
}

TEST_F(CNStateButtonObjTest, AClickStepsToTheNextStateAndWritesItsValueInTheObjectsType)
{
    auto b = Make<voltage>(kVolt, {{"AddVal", "0/Off/1.5/Mid/3/High/"}});
    handler.entries.clear();
    QTest::mouseClick(b.get(), Qt::LeftButton);
    QTest::mouseClick(b.get(), Qt::LeftButton);
    QTest::mouseClick(b.get(), Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 3u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{150});
    EXPECT_EQ(handler.entries[1].values, std::vector<double>{300});
    EXPECT_EQ(handler.entries[2].values, std::vector<double>{0}) << "wraps to the first state";
    EXPECT_EQ(b->GetValue().value, 0);
}

TEST_F(CNStateButtonObjTest, ReadonlyNeitherStepsNorWrites)
{
    auto b = Make<int>(kInt, {{"AddVal", "0/Off/1/On/"}, {"Readonly", ""}});
    handler.entries.clear();
    QTest::mouseClick(b.get(), Qt::LeftButton);
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_EQ(b->button->GetText(), "Off");
}

TEST_F(CNStateButtonObjTest, ASecondInitLeavesTheSameStatesNotTwiceAsMany)
{
    auto b = Make<int>(kInt, {{"AddVal", "0/Off/1/On/"}, {"AddVal", "7/Ignored/"}});
    EXPECT_EQ(b->button->GetCount(), 2) << "only the first AddVal is read";
    b->Init(kDev, b->GetInit());
    EXPECT_EQ(b->button->GetCount(), 2);
    std::unique_ptr<CNStateButtonObj<int>> copy(b->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->button->GetCount(), 2);
    EXPECT_NE(&copy->buttonStyle, &b->buttonStyle);
    EXPECT_EQ(copy->button->GetStyle(), &copy->buttonStyle) << "each object paints from its own style";
}

TEST_F(CNStateButtonObjTest, ImagepathPairsGiveTheFirstStateOfTheirValueAPicture)
{
    pictures.files["on.png"] = InstalledPictures::Framed(8, 8, 1, Qt::red, Qt::red);
    pictures.files["img"] = InstalledPictures::Framed(8, 8, 1, Qt::blue, Qt::blue);
    auto b = Make<int>(kInt, {{"AddVal", "0/Off/1/On/"}, {"Imagepath", "1/on.png/7/x.png/0/missing.png/"}});
    b->button->SetIndex(1);
    EXPECT_TRUE(b->button->HasImage());
    b->button->SetIndex(0);
    EXPECT_FALSE(b->button->HasImage()) << "a file that gives no picture is skipped";
    auto c = Make<int>(kInt, {{"AddVal", "0/Off/1/On/"}, {"Imagepath", "1/img/on.png/"}});
    c->button->SetIndex(1);
    EXPECT_TRUE(c->button->HasImage()) << "the path ends at the next slash";
    auto unsafe = Make<int>(kInt, {{"AddVal", "0/Off/"}, {"Imagepath", "0/..\\on.png/"}});
    unsafe->button->SetIndex(0);
    EXPECT_FALSE(unsafe->button->HasImage()) << "a path leaving the installation is refused";
}

TEST_F(CNStateButtonObjTest, FaceColoursReadLikeStrtolBaseZeroAndArePaintedPerState)
{
    auto b = Make<int>(kInt, {{"AddVal", "0//"}, {"color1", "0x00FF00"}, {"color2", "010"}, {"color4", "green"}});
    EXPECT_EQ(b->buttonStyle.color[FocusableButtonStyle::NORMAL], QColor(0, 255, 0));
    EXPECT_EQ(b->buttonStyle.color[FocusableButtonStyle::HOT], QColor(0, 0, 8)) << "octal";
    EXPECT_EQ(b->buttonStyle.color[FocusableButtonStyle::DISABLED], QColor(0, 0, 0)) << "no colour names";
    EXPECT_FALSE(b->buttonStyle.color[FocusableButtonStyle::PRESSED].isValid());
    EXPECT_EQ(PixelOf(*b, 3, 3), QColor(0, 255, 0));
    b->SetReadOnly(true);
    EXPECT_EQ(PixelOf(*b, 3, 3), QColor(0, 0, 0));
}

TEST_F(CNStateButtonObjTest, StylepathLoadsNumberedFacesWhichWinOverColours)
{
    pictures.files["knob_3.png"] = InstalledPictures::Framed(10, 10, 2, Qt::black, Qt::red);
    pictures.files["knob_1.png"] = InstalledPictures::Framed(10, 10, 2, Qt::black, Qt::yellow);
    auto b = Make<int>(kInt, {{"AddVal", "0//"}, {"color3", "0xff"}, {"Stylepath", "knob,,3"}});
    EXPECT_FALSE(b->buttonStyle.look[FocusableButtonStyle::PRESSED].IsEmpty());
    EXPECT_FALSE(b->buttonStyle.look[FocusableButtonStyle::NORMAL].IsEmpty());
    EXPECT_TRUE(b->buttonStyle.look[FocusableButtonStyle::HOT].IsEmpty()) << "no knob_2.png";
    EXPECT_EQ(b->buttonStyle.look[FocusableButtonStyle::NORMAL].hot1, QPoint(3, 0));
    EXPECT_EQ(PixelOf(*b, 40, 15), QColor(Qt::yellow));
    b->setDown(true);
    EXPECT_EQ(PixelOf(*b, 40, 15), QColor(Qt::red)) << "the pressed picture wins over color3";
}
