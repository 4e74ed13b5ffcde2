// The button object: what a press writes and in which order, step mode,
// read-only, and its looks from colours, numbered picture sets and a face picture.

#include "ControlFixture.h"
#include "ImageSetFixture.h"
#include "TestObjects.h"

#include "guiobjects/CArrayCtrlObj.h"
#include "guiobjects/CButtonObj.h"
#include "guiobjects/CMux2to2Obj.h"
#include "guiobjects/FontScale.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

using spec_dataobj::gain;
using spec_dataobj::quali;
using spec_dataobj::temp;
using spec_dataobj::voltage;

namespace {

struct CButtonObjTest : ControlFixture {
    InstalledPictures pictures;

    template <class T>
    std::unique_ptr<CButtonObj<T>> Make(uint32_t key, std::vector<std::pair<std::string, std::string>> params = {},
                                        const std::string& name = "btn")
    {
        auto b = std::make_unique<CButtonObj<T>>();
        b->resize(100, 30);
        CInit r = Record(OT_BUTTON, key, name);
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        Bind(*b, r);
        return b;
    }
    template <class T> double PressOnce(uint32_t key)
    {
        auto b = Make<T>(key);
        handler.entries.clear();
        QTest::mouseClick(b.get(), Qt::LeftButton);
        EXPECT_EQ(handler.entries.size(), 1u);
        return handler.entries.empty() ? -1 : handler.entries[0].values.at(0);
    }
    QColor PixelOf(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }
};

} // namespace

TEST_F(CButtonObjTest, WithoutParametersAPressWritesOneUnitOfItsType)
{
    EXPECT_EQ(PressOnce<int>(kInt), 1);
    EXPECT_EQ(PressOnce<float>(kFloat), 1.0);
    EXPECT_EQ(PressOnce<char>(kChar), 1);
    EXPECT_EQ(PressOnce<gain>(kGain), 10);
    EXPECT_EQ(PressOnce<temp>(kTemp), 10);
    EXPECT_EQ(PressOnce<quali>(kQuali), 1000);
    EXPECT_EQ(PressOnce<voltage>(kVolt), 100);
}

TEST_F(CButtonObjTest, APressWritesThePrePressValueFirstThenThePressValue)
{
    auto b = Make<int>(kInt, {{"SetValue", "3"}, {"SetValue2", "0"}});
    handler.entries.clear();
    QTest::mouseClick(b.get(), Qt::LeftButton);
    QTest::mouseClick(b.get(), Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 4u);
    const double expect[] = {0, 3, 0, 3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(handler.entries[i].key, kInt);
        EXPECT_EQ(handler.entries[i].values, std::vector<double>{expect[i]}) << i;
    }
    EXPECT_EQ(b->GetValue(), 3);
}

TEST_F(CButtonObjTest, AListIsWrittenWholeAfterThePrePressValueAndItsFirstValueIsHeld)
{
    auto b = Make<int>(kTriple, {{"SetValue", "4,5,,6"}, {"SetValue2", "9"}});
    handler.entries.clear();
    QTest::mouseClick(b.get(), Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 2u);
    EXPECT_EQ(handler.entries[0].values, (std::vector<double>{9, 2, 3})) << "the pre-press value into elem 0";
    EXPECT_EQ(handler.entries[1].values, (std::vector<double>{4, 5, 6})) << "empty parts dropped";
    EXPECT_EQ(b->GetValue(), 4);
    std::vector<int> stored;
    d.GetValues<int>(kDev, kTriple, stored);
    EXPECT_EQ(stored, (std::vector<int>{4, 5, 6}));
}

TEST_F(CButtonObjTest, AListWithAPartWithoutNumberIsNotUsed)
{
    auto b = Make<int>(kTriple, {{"SetValue", "1,x"}});
    EXPECT_TRUE(b->valueList.empty());
    EXPECT_TRUE(Logged("'btn' (id 3, sid 31)", "\"SetValue\""));
}

TEST_F(CButtonObjTest, InStepModeAPressOnlyStepsAndNeverBelowTheMinimum)
{
    auto b = Make<int>(kInt, {{"SetIncDec", "-1"}, {"SetMin", "0"}, {"SetValue", "7"}, {"SetValue2", "5"}});
    Publish<int>(kInt, {2});
    EXPECT_EQ(b->GetValue(), 2) << "a value received is held";
    handler.entries.clear();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(b.get(), Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 3u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{1});
    EXPECT_EQ(handler.entries[1].values, std::vector<double>{0});
    EXPECT_EQ(handler.entries[2].values, std::vector<double>{0});
}

TEST_F(CButtonObjTest, ReadonlyDisablesTheButtonAndNothingIsWritten)
{
    auto b = Make<int>(kInt, {{"Readonly", ""}});
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->IsReadOnly());
    handler.entries.clear();
    QTest::mouseClick(b.get(), Qt::LeftButton);
    b->OnPress();
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CButtonObjTest, ColourTextsReadLikeStrtolBaseZeroClampedTo32Bits)
{
    struct Case {
        const char* text;
        QColor colour;
    };
    const Case cases[] = {
        {"0xff00", QColor(0, 255, 0)},
        {"red", QColor(0, 0, 0)},
        {"-1", QColor(255, 255, 255)},
        {"  255", QColor(0, 0, 255)},
        {"010", QColor(0, 0, 8)},
        {"0x123456", QColor(0x12, 0x34, 0x56)},
        {"99999999999", QColor(255, 255, 255)},
        {"-99999999999", QColor(0, 0, 0)},
        {"+0x10", QColor(0, 0, 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonColorFromText(c.text), c.colour) << c.text;
}

TEST_F(CButtonObjTest, ColourLooksArePaintedPerState)
{
    auto b = Make<int>(kInt, {{"color1", "0x0000ff"}, {"color2", "0xff00"}, {"color4", "0xff0000"}}, "");
    EXPECT_EQ(b->style.color[FocusableButtonStyle::HOT], QColor(0, 255, 0));
    EXPECT_FALSE(b->style.color[FocusableButtonStyle::PRESSED].isValid()) << "no colour3: the standard face";
    EXPECT_EQ(PixelOf(*b, 3, 3), QColor(0, 0, 255));
    b->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(b->LookIndex(), FocusableButtonStyle::HOT);
    EXPECT_EQ(PixelOf(*b, 3, 3), QColor(0, 255, 0)) << "the hot state is green";
    b->setDown(true);
    EXPECT_EQ(b->LookIndex(), FocusableButtonStyle::PRESSED);
    EXPECT_NE(PixelOf(*b, 3, 3), QColor(0, 255, 0)) << "pressed has no colour: the standard face";
    b->setDown(false);
    b->SetReadOnly(true);
    EXPECT_EQ(PixelOf(*b, 3, 3), QColor(255, 0, 0));
}

TEST_F(CButtonObjTest, AStyleSetWithOnlyItsPressedFileChangesOnlyThePressedLookDrawnStretched)
{
    pictures.files["knob_3.png"] = InstalledPictures::Framed(10, 10, 2, Qt::black, Qt::red);
    auto b = Make<int>(kInt, {{"Stylepath", "knob,2,2,8,8"}}, "");
    EXPECT_TRUE(b->style.look[0].IsEmpty());
    EXPECT_TRUE(b->style.look[1].IsEmpty());
    EXPECT_FALSE(b->style.look[2].IsEmpty());
    EXPECT_TRUE(b->style.look[3].IsEmpty());
    EXPECT_EQ(b->style.look[2].hot1, QPoint(2, 2));
    EXPECT_EQ(b->style.look[2].hot2, QPoint(8, 8));

    b->setDown(true);
    const QImage shot = b->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 15), QColor(Qt::red)) << "the middle is stretched over the face";
    EXPECT_EQ(shot.pixelColor(0, 15), QColor(Qt::black)) << "the left border is kept";
    EXPECT_EQ(shot.pixelColor(99, 15), QColor(Qt::black)) << "the right border is kept";
    EXPECT_EQ(shot.pixelColor(50, 29), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(Qt::red)) << "the border stays 2 pixels wide";
}

TEST_F(CButtonObjTest, AStyleSetLoadsEveryNumberedFileAndSpotsStayWithEachButton)
{
    for (int n = 1; n <= 4; ++n)
        pictures.files["face_" + std::to_string(n) + ".png"] =
            InstalledPictures::Framed(12, 12, 3, Qt::gray, Qt::white);
    auto plain = Make<int>(kInt, {{"Stylepath", "face"}});
    auto spotted = Make<int>(kInt, {{"Stylepath", "face,4,4,4,4"}});
    for (int s = 0; s < 4; ++s) {
        EXPECT_FALSE(plain->style.look[s].IsEmpty()) << s;
        EXPECT_EQ(plain->style.look[s].hot1, QPoint(0, 0)) << "a later load never moves another button's spots";
        EXPECT_EQ(spotted->style.look[s].hot1, QPoint(4, 4));
        EXPECT_EQ(spotted->style.look[s].hot2, QPoint(4, 4));
    }
}

TEST_F(CButtonObjTest, AFacePictureReplacesTheCaptionAndAMissingOneKeepsTheName)
{
    pictures.files["logo.png"] = InstalledPictures::Framed(6, 6, 1, Qt::blue, Qt::blue);
    auto withPicture = Make<int>(kInt, {{"Imagepath", "logo.png"}}, "Mute");
    EXPECT_TRUE(withPicture->text().isEmpty());
    EXPECT_FALSE(withPicture->GetImage().isNull());
    auto missing = Make<int>(kInt, {{"Imagepath", "none.png"}}, "Mute");
    EXPECT_EQ(missing->text(), "Mute");
    EXPECT_TRUE(missing->GetImage().isNull());
    auto outside = Make<int>(kInt, {{"Imagepath", "../../etc/logo.png"}}, "Mute");
    EXPECT_TRUE(outside->GetImage().isNull()) << "only pictures inside the installation";
}

TEST_F(CButtonObjTest, TheCaptionColourAppliesToEveryStateAndAnUnknownWordIsBlack)
{
    auto red = Make<int>(kInt, {{"Color", "255,0,0"}});
    EXPECT_EQ(red->style.textColor, QColor(255, 0, 0));
    auto word = Make<int>(kInt, {{"Color", "nocolour"}});
    EXPECT_EQ(word->style.textColor, QColor(0, 0, 0));
}

TEST_F(CButtonObjTest, TheCaptionFollowsFontsizeAndZoomFromItsUnzoomedHeight)
{
    auto b = Make<int>(kInt, {{"Fontsize", "20"}});
    EXPECT_EQ(b->font().pixelSize(), 20);
    b->SetZoom(1.5f);
    b->SetZoom(1.5f);
    EXPECT_EQ(b->font().pixelSize(), 30);
    b->SetZoom(0.5f);
    EXPECT_EQ(b->font().pixelSize(), 10);
    const int standard = QFontInfo(Make<int>(kInt)->font()).pixelSize();
    auto big = Make<int>(kInt, {{"Fontsize", "200"}});
    EXPECT_EQ(QFontInfo(big->font()).pixelSize(), standard);
    EXPECT_TRUE(Logged("\"Fontsize\""));
}

// A button born while the program's font carries the screen resolution's
// scale takes its unzoomed height without it: the screen's zoom to that
// resolution scales it once, not twice.
TEST_F(CButtonObjTest, AButtonBornUnderAScaledFontIsZoomedOnceToIt)
{
    const QFont before = QApplication::font();
    const int standard = QFontInfo(Make<int>(kInt)->font()).pixelSize();
    QFont scaled = before;
    scaled.setPixelSize(standard * 3 / 2);
    QApplication::setFont(scaled);
    SetAppFontScale(1.5);
    auto b = Make<int>(kInt);
    b->SetZoom(1.5f);
    const int shown = QFontInfo(b->font()).pixelSize();
    SetAppFontScale(1.0);
    QApplication::setFont(before);
    EXPECT_EQ(shown, standard * 3 / 2);
}

TEST_F(CButtonObjTest, ALeftPressTakesTheFocus)
{
    QWidget window;
    auto* b = new CButtonObj<int>;
    b->setParent(&window);
    auto* other = new QPushButton(&window);
    b->SetDispatcher(&d);
    b->Init(kDev, Record(OT_BUTTON, kInt, "f"));
    b->setGeometry(0, 0, 60, 20);
    other->setGeometry(70, 0, 60, 20);
    window.show();
    other->setFocus();
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_EQ(window.focusWidget(), b);
    QTest::mouseRelease(b, Qt::LeftButton);
}

TEST_F(CButtonObjTest, CloneIsAButtonOfTheSameTypeWithTheSameBehaviour)
{
    auto b = Make<gain>(kGain, {{"SetValue", "2.5"}});
    std::unique_ptr<CBase> c(static_cast<CBase&>(*b).Clone());
    ASSERT_NE(c, nullptr);
    auto* copy = dynamic_cast<CButtonObj<gain>*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeName(), "BUTTON");
    handler.entries.clear();
    copy->resize(50, 20);
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{25});
}

TEST(CButtonObjCreation, TheTypeIdsBuildTheirClassForEveryValueClass)
{
    ObjectCreatorRegistry r;
    RegisterControlObjects(r);
    const std::type_info* buttons[VALUE_CLASS_COUNT] = {
        &typeid(CButtonObj<int>),     &typeid(CButtonObj<gain>),  &typeid(CButtonObj<quali>), &typeid(CButtonObj<temp>),
        &typeid(CButtonObj<voltage>), &typeid(CButtonObj<float>), &typeid(CButtonObj<char>)};
    for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc) {
        std::unique_ptr<CBase> b(r.Create(OT_BUTTON, static_cast<ValueClass>(vc)));
        ASSERT_NE(b, nullptr) << vc;
        EXPECT_EQ(typeid(*b), *buttons[vc]) << vc;
        std::unique_ptr<CBase> m(r.Create(OT_MUX2TO2, static_cast<ValueClass>(vc)));
        ASSERT_NE(m, nullptr) << vc;
        EXPECT_EQ(m->GetTypeName(), "MUX2TO2");
        std::unique_ptr<CBase> a(r.Create(OT_ARRAYCTRL, static_cast<ValueClass>(vc)));
        ASSERT_NE(a, nullptr) << vc;
        EXPECT_EQ(a->GetTypeName(), "ARRAYCTRL");
    }
    EXPECT_EQ(GetObjectTypeId("BUTTON"), OT_BUTTON);
    EXPECT_EQ(GetObjectTypeId("MUX2TO2"), OT_MUX2TO2);
    EXPECT_EQ(GetObjectTypeId("ARRAYCTRL"), OT_ARRAYCTRL);
}

TEST(CButtonObjTree, ButtonMultiplexerAndTableHangInTheirParentInOrderPlacedByTheirWords)
{
    QWidget window;
    TestGroupObj group;
    group.init.x = PackPos(ALIGN_SIZE, 0, 0);
    group.init.y = PackPos(ALIGN_SIZE, 0, 0);
    window.resize(400, 300);
    window.show();
    group.GetCtrl()->setParent(&window);
    group.show();
    CButtonObj<int> button;
    CMux2to2Obj<int> mux;
    CArrayCtrlObj<int> table;
    button.init = CInit(OT_BUTTON, PackPos(ALIGN_LEFT, 10, 80), PackPos(ALIGN_TOP, 5, 24), "b", 1, 1);
    mux.init = CInit(OT_MUX2TO2, PackPos(ALIGN_RIGHT, 10, 60), PackPos(ALIGN_TOP, 5, 24), "m", 1, 2);
    table.init = CInit(OT_ARRAYCTRL, PackPos(ALIGN_SIZE, 10, 10), PackPos(ALIGN_SIZE, 40, 10), "t", 1, 3);
    EXPECT_EQ(group.AddChild(&button, 0), 0);
    EXPECT_EQ(group.AddChild(&mux, 0), 0);
    EXPECT_EQ(group.AddChild(&table, 0), 0);
    std::vector<QWidget*> order;
    for (QObject* c : group.children())
        if (auto* w = qobject_cast<QWidget*>(c); w && (w == &button || w == &mux || w == &table))
            order.push_back(w);
    EXPECT_EQ(order, (std::vector<QWidget*>{&button, &mux, &table})) << "each appended last";
    EXPECT_EQ(button.geometry(), QRect(10, 5, 80, 24));
    EXPECT_EQ(mux.geometry(), QRect(330, 5, 60, 24));
    EXPECT_EQ(table.geometry(), QRect(10, 40, 380, 250));
    window.resize(500, 300);
    EXPECT_EQ(mux.geometry(), QRect(430, 5, 60, 24));
    EXPECT_EQ(table.geometry(), QRect(10, 40, 480, 250));
    button.setParent(nullptr);
    mux.setParent(nullptr);
    table.setParent(nullptr);
}
