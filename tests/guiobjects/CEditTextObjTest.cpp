// The text edit object on a dispatcher with a recorder in the handler's place.

#include "guiobjects/CEditTextObj.h"
#include "ControlFixture.h"
#include "TestEvents.h"
#include "controls/MyEditDoubleSpin.h"
#include "guiobjects/ImageCache.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/ValueRegistry.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace {

struct CEditTextObjTest : ControlFixture {
    // A text object whose length follows what is written (up to 16 bytes),
    // and one the model holds as not writeable.
    static constexpr uint32_t kName = ObjectKey::Make(9, 8), kFixedRo = ObjectKey::Make(9, 2);

    QWidget window;
    QWidget* other = new QWidget(&window);

    CEditTextObjTest()
    {
        for (uint32_t dev : {kDev, kDev2}) {
            ObjectList* l = d.GetObjectList(dev);
            auto g = d.Lock();
            auto name = std::make_unique<ObjectT<char>>(9, 8);
            name->data = {'D', 'r', 'e', 'v', 'o'};
            name->SetMaxCount(16);
            name->flags = OF_READABLE | OF_WRITEABLE;
            l->AddObject(kName, std::move(name));
            auto ro = std::make_unique<ObjectT<char>>(9, 2);
            ro->data = {'R', 'O', '\0', '\0'};
            ro->flags = OF_READABLE;
            l->AddObject(kFixedRo, std::move(ro));
        }
        window.setFocusPolicy(Qt::StrongFocus);
        other->setFocusPolicy(Qt::StrongFocus);
        window.resize(300, 100);
        other->setGeometry(0, 80, 10, 10);
    }

    static CInit Params(uint32_t key, std::vector<std::pair<std::string, std::string>> params)
    {
        CInit r = Record(OT_EDITTEXT, key, "name");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }

    // The object shown in the window, bound to the device.
    CEditTextObj& Shown(CEditTextObj& o, const CInit& r)
    {
        Bind(o, r);
        o.setParent(&window);
        o.setGeometry(10, 10, 200, 24);
        o.show();
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(WaitActive(&window));
        return o;
    }
    void Leave() { other->setFocus(); }
    void Type(CEditTextObj& o, const QString& text)
    {
        o.setFocus();
        o.selectAll();
        QTest::keyClick(&o, Qt::Key_Delete);
        QTest::keyClicks(&o, text);
    }
    std::vector<WriteEntry> WritesTo(uint32_t key) const
    {
        std::vector<WriteEntry> out;
        for (const auto& e : handler.entries)
            if (e.key == key)
                out.push_back(e);
        return out;
    }
    static std::vector<double> Bytes(const std::string& s)
    {
        std::vector<double> v;
        for (char c : s)
            v.push_back(c);
        return v;
    }
};

} // namespace

TEST_F(CEditTextObjTest, IsTheObjectOfEditTextForEveryValueType)
{
    for (CBase* o : {CreateObject<char>(OT_EDITTEXT), CreateObject<int>(OT_EDITTEXT), CreateObject<float>(OT_EDITTEXT),
                     CreateObject<spec_dataobj::gain>(OT_EDITTEXT), CreateControlObject(OT_EDITTEXT, VC_VOLTAGE)}) {
        std::unique_ptr<CBase> owned(o);
        ASSERT_NE(dynamic_cast<CEditTextObj*>(o), nullptr);
        EXPECT_EQ(o->GetTypeName(), "EDITTEXT");
    }
    EXPECT_TRUE(HasControlClass(OT_EDITTEXT));
    CEditTextObj o;
    EXPECT_EQ(o.GetText(), nullptr);
    EXPECT_EQ(o.SetLabel("x"), -1);
    EXPECT_EQ(o.GetValue(), 0);
}

TEST_F(CEditTextObjTest, ShowsTheTextUpToTheFirstZeroAndFollowsTheModelWithoutErrorMark)
{
    CEditTextObj o;
    Bind(o, Params(kChar, {}));
    EXPECT_EQ(o.text(), "AB");
    Publish<char>(kChar, {'x', 'y', 'z', 'w'}, kDev, DF_ERROR);
    EXPECT_EQ(o.text(), "xyzw") << "no zero byte: every character";
    EXPECT_TRUE(o.GetInfoLabel().pixmap().isNull() && o.GetInfoLabel().text().isEmpty()) << "no error mark";
}

TEST_F(CEditTextObjTest, AnEditedTextIsWrittenOnceWhenTheFieldLosesTheFocus)
{
    CEditTextObj o;
    Shown(o, Params(kName, {}));
    EXPECT_EQ(o.text(), "Drevo");
    handler.entries.clear();

    Type(o, "abc");
    EXPECT_TRUE(WritesTo(kName).empty()) << "typing alone sends nothing";
    Leave();
    auto w = WritesTo(kName);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].values, Bytes("abc")) << "the bytes, without a terminating zero";
    EXPECT_EQ(w[0].flags & DF_FILL, DF_FILL.bits);
    std::vector<char> stored;
    ASSERT_TRUE(d.GetValues<char>(kDev, kName, stored));
    EXPECT_EQ(stored, (std::vector<char>{'a', 'b', 'c'}));

    // Enter hands the focus on, which sends.
    Type(o, "Stage left");
    QTest::keyClick(&o, Qt::Key_Return);
    w = WritesTo(kName);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].values, Bytes("Stage left"));

    // The empty text writes no bytes.
    Type(o, "");
    Leave();
    w = WritesTo(kName);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_TRUE(w[2].values.empty());
}

TEST_F(CEditTextObjTest, AFieldNotEditedSinceItShowedTheModelWritesNothing)
{
    CEditTextObj o;
    Shown(o, Params(kName, {}));
    handler.entries.clear();
    o.setFocus();
    Leave();
    EXPECT_TRUE(WritesTo(kName).empty()) << "a click through the field";

    Type(o, "mine");
    Leave();
    ASSERT_EQ(WritesTo(kName).size(), 1u);
    o.setFocus();
    Leave();
    EXPECT_EQ(WritesTo(kName).size(), 1u) << "sent once; the second visit changed nothing";

    // The device renames itself: the field shows it, and leaving the field
    // does not put the old text back.
    Publish<char>(kName, {'n', 'e', 'w'});
    EXPECT_EQ(o.text(), "new");
    handler.entries.clear();
    o.setFocus();
    Leave();
    EXPECT_TRUE(WritesTo(kName).empty());
    std::vector<char> stored;
    ASSERT_TRUE(d.GetValues<char>(kDev, kName, stored));
    EXPECT_EQ(stored, (std::vector<char>{'n', 'e', 'w'}));
}

TEST_F(CEditTextObjTest, WhatTheModelWouldRefuseIsNotSentAndTheStoredTextComesBack)
{
    CEditTextObj ro;
    Shown(ro, Params(kFixedRo, {}));
    handler.entries.clear();
    Type(ro, "XY");
    Leave();
    EXPECT_TRUE(WritesTo(kFixedRo).empty());
    EXPECT_EQ(ro.text(), "RO");
    EXPECT_TRUE(Logged("CEditTextObj::SendText", "not writeable"));

    CEditTextObj name;
    Shown(name, Params(kName, {}));
    handler.entries.clear();
    Type(name, "seventeen letters");
    Leave();
    EXPECT_TRUE(WritesTo(kName).empty()) << "17 bytes do not fit a 16-byte text";
    EXPECT_EQ(name.text(), "Drevo");

    CEditTextObj unbound;
    unbound.setParent(&window);
    unbound.show();
    Type(unbound, "x");
    EXPECT_FALSE(unbound.SendText()) << "no subscription";
}

TEST_F(CEditTextObjTest, FontParametersTable)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> params;
        int height;
        bool bold, italic, underline;
    } cases[] = {
        {{{"Fontsize", "20"}}, 20, false, false, false},
        {{{"Fontsize", "1"}}, 1, false, false, false},
        {{{"Fontsize", "199"}}, 199, false, false, false},
        {{{"Fontmode", "Bold,,Italic"}}, -1, true, true, false},
        {{{"Fontmode", "bold,italic"}}, -1, false, false, false},
        {{{"Fontmode", "Underline"}, {"Fontsize", "15"}}, 15, false, false, true},
        {{{"Fontmode", ",Bold, Italic,"}}, -1, true, false, false},
    };
    for (const Case& c : cases) {
        CEditTextObj o;
        const int before = QFontInfo(o.font()).pixelSize();
        Bind(o, Params(kName, c.params));
        const int expected = c.height < 0 ? before : c.height;
        EXPECT_EQ(o.font().pixelSize() < 0 ? before : o.font().pixelSize(), expected) << c.params[0].second;
        EXPECT_EQ(o.baseFontHeight, expected);
        EXPECT_EQ(o.font().bold(), c.bold) << c.params[0].second;
        EXPECT_EQ(o.font().italic(), c.italic) << c.params[0].second;
        EXPECT_EQ(o.font().underline(), c.underline) << c.params[0].second;
    }
}

TEST_F(CEditTextObjTest, FontSizeZeroOrTwoHundredKeepsTheHeightAndBecomesTheZoomBase)
{
    for (const char* size : {"0", "200", "-5", "big"}) {
        CEditTextObj o;
        o.setFont([] {
            QFont f;
            f.setPixelSize(14);
            return f;
        }());
        Bind(o, Params(kName, {{"Fontsize", size}}));
        EXPECT_EQ(o.font().pixelSize(), 14) << size;
        EXPECT_EQ(o.baseFontHeight, 14) << size;
    }
}

TEST_F(CEditTextObjTest, FontnameAndColours)
{
    CEditTextObj o;
    Bind(o, Params(kName, {{"Fontname", "DejaVu Serif"},
                           {"Color", "255,0,0"},
                           {"PaperCol", "0,0,255"},
                           {"DisabledCol", "0x00FF00"},
                           {"FocusCol", "yellow"},
                           {"InvalidCol", "10,20,30"}}));
    EXPECT_EQ(o.font().family(), "DejaVu Serif");
    EXPECT_EQ(o.style.text, QColor(255, 0, 0));
    EXPECT_EQ(o.style.paper, QColor(0, 0, 255));
    EXPECT_EQ(o.style.disabledPaper, QColor(0, 255, 0));
    EXPECT_EQ(o.style.focusPaper, QColor("yellow"));
    EXPECT_EQ(o.style.invalidPaper, QColor(10, 20, 30));
    EXPECT_EQ(o.palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(o.palette().color(QPalette::Active, QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(o.palette().color(QPalette::Disabled, QPalette::Base), QColor(0, 255, 0));

    // A text that names no colour keeps the one in force.
    CEditTextObj keep;
    const QColor base = keep.palette().color(QPalette::Active, QPalette::Base);
    const QColor text = keep.palette().color(QPalette::Active, QPalette::Text);
    Bind(keep, Params(kName, {{"PaperCol", "no colour"}, {"Color", ""}}));
    EXPECT_EQ(keep.palette().color(QPalette::Active, QPalette::Base), base);
    EXPECT_EQ(keep.palette().color(QPalette::Active, QPalette::Text), text);
}

TEST_F(CEditTextObjTest, TheFocusColourShowsWhileFocused)
{
    CEditTextObj o;
    Shown(o, Params(kName, {{"PaperCol", "0,0,255"}, {"FocusCol", "255,255,0"}}));
    o.setFocus();
    EXPECT_EQ(o.palette().color(QPalette::Active, QPalette::Base), QColor(255, 255, 0));
    Leave();
    EXPECT_EQ(o.palette().color(QPalette::Active, QPalette::Base), QColor(0, 0, 255));
}

TEST_F(CEditTextObjTest, EdgeStylepathChangesOnlyTheEdgesWhosePicturesExist)
{
    QImage red(9, 9, QImage::Format_ARGB32);
    red.fill(Qt::red);
    std::vector<std::string> asked;
    ImageCache cache(
        [&](const std::filesystem::path& p) {
            asked.push_back(p.filename().string());
            return p.filename() == "edge_2.png" ? red : QImage();
        },
        [] { return std::filesystem::path("/inst"); });
    ImageCache* saved = ImageCache::Install(&cache);

    CEditTextObj o;
    Bind(o, Params(kName, {{"EdgeStylepath", "Grafik/edge"}}));
    EXPECT_TRUE(o.style.edge[0].isNull());
    EXPECT_EQ(o.style.edge[1], red);
    EXPECT_TRUE(o.style.edge[2].isNull());
    EXPECT_TRUE(o.style.edge[3].isNull());
    EXPECT_EQ(asked, (std::vector<std::string>{"edge_1.png", "edge_2.png", "edge_3.png", "edge_4.png"}));
    EXPECT_FALSE(o.hasFrame()) << "the picture is the frame";

    // Paths outside the installation are never read.
    asked.clear();
    for (const char* bad : {"../edge", "/etc/edge", "Grafik/../../edge"}) {
        CEditTextObj b;
        Bind(b, Params(kName, {{"EdgeStylepath", bad}}));
        EXPECT_TRUE(b.style.edge[1].isNull()) << bad;
        EXPECT_TRUE(b.hasFrame()) << bad;
    }
    EXPECT_TRUE(asked.empty());
    ImageCache::Install(saved);
}

TEST_F(CEditTextObjTest, ZoomScalesTheBaseHeightAndTheSameFactorChangesNothing)
{
    CEditTextObj o;
    Bind(o, Params(kName, {{"Fontsize", "13"}}));
    o.SetZoom(1.5f);
    EXPECT_EQ(o.font().pixelSize(), 19);
    o.SetZoom(2.0f);
    EXPECT_EQ(o.font().pixelSize(), 26);
    o.SetZoom(1.5f);
    EXPECT_EQ(o.font().pixelSize(), 19) << "from the base, never compounded";
    QFont f = o.font();
    f.setPixelSize(40);
    o.setFont(f);
    o.SetZoom(1.5f);
    EXPECT_EQ(o.font().pixelSize(), 40) << "the same factor does nothing";
    o.SetZoom(1.0f);
    EXPECT_EQ(o.font().pixelSize(), 13);
}

TEST_F(CEditTextObjTest, ReadOnlyAndBackLeavesTheFieldEditableFocusableAndClickable)
{
    CEditTextObj o;
    Shown(o, Params(kName, {}));
    const Qt::FocusPolicy policy = o.focusPolicy();
    o.SetReadOnly(true);
    EXPECT_TRUE(o.IsReadOnly());
    EXPECT_TRUE(o.isReadOnly());
    EXPECT_EQ(o.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(o.testAttribute(Qt::WA_TransparentForMouseEvents));
    handler.entries.clear();
    QTest::mouseClick(&o, Qt::LeftButton);
    EXPECT_FALSE(o.hasFocus());

    o.SetReadOnly(false);
    EXPECT_FALSE(o.IsReadOnly());
    EXPECT_FALSE(o.isReadOnly());
    EXPECT_EQ(o.focusPolicy(), policy);
    EXPECT_FALSE(o.testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(&o, Qt::LeftButton);
    EXPECT_TRUE(o.hasFocus());
    QTest::keyClicks(&o, "Z");
    Leave();
    ASSERT_EQ(WritesTo(kName).size(), 1u);
    EXPECT_EQ(WritesTo(kName)[0].values, Bytes("DrevoZ"));

    CEditTextObj p;
    Bind(p, Params(kName, {{"Readonly", "1"}}));
    EXPECT_TRUE(p.isReadOnly()) << "the common parameter";
}

TEST_F(CEditTextObjTest, TheOemTextsShowFromTheValueRegistryUntilTheModelHoldsThem)
{
    constexpr uint32_t kOem1 = ObjectKey::Make(9, 220), kOem2 = ObjectKey::Make(9, 221);
    ValueRegistry& reg = ValueRegistry::Get();
    // "Acme Ltd" in words of four characters, the first in the low byte.
    reg.Insert(4711, 9, 220, {0x656D6341u, 0x64744C20u, 0u});
    reg.Insert(4711, 9, 221, {0x00434241u});
    {
        CurrentSerialScope scope(reg, 4711);
        CEditTextObj a, b;
        Bind(a, Params(kOem1, {}));
        Bind(b, Params(kOem2, {}));
        EXPECT_EQ(a.text(), "Acme Ltd");
        EXPECT_EQ(b.text(), "ABC");
        EXPECT_FALSE(a.isModified());

        // Once the model holds the object, its text replaces the registry's.
        {
            ObjectList* l = d.GetObjectList(kDev2);
            auto g = d.Lock();
            auto o = std::make_unique<ObjectT<char>>(9, 220);
            o->data = {'M', 'o', 'd', 'e', 'l', '\0'};
            o->flags = OF_READABLE;
            l->AddObject(kOem1, std::move(o));
        }
        CEditTextObj c;
        Bind(c, Params(kOem1, {}), kDev2);
        EXPECT_EQ(c.text(), "Model");

        // Another object of class 9 is not looked up.
        CEditTextObj other;
        Bind(other, Params(ObjectKey::Make(9, 77), {}));
        EXPECT_EQ(other.text(), "");
    }
    // No screens being built: nothing from the registry.
    CEditTextObj late;
    Bind(late, Params(kOem1, {}));
    EXPECT_EQ(late.text(), "");
}

TEST_F(CEditTextObjTest, AClonedObjectReadsTheSameParametersAndWritesItsOwnDevice)
{
    CEditTextObj o;
    Bind(o, Params(kName, {{"Fontsize", "17"}, {"PaperCol", "1,2,3"}}));
    std::unique_ptr<CEditTextObj> c(o.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->baseFontHeight, 17);
    EXPECT_EQ(c->style.paper, QColor(1, 2, 3));
    EXPECT_EQ(c->text(), "Drevo");
    EXPECT_EQ(c->GetTypeName(), "EDITTEXT");
}

// A styled text edit object and a spin field side by side, at zoom 1.0 and
// 1.5: the font follows the zoom, the spin buttons follow the field's height.
TEST_F(CEditTextObjTest, BesideASpinFieldAtTwoZoomsTheFontAndTheButtonsScale)
{
    QWidget shot;
    shot.setWindowTitle("Text edit object and spin field, zoom 1.0 and 1.5");
    shot.resize(420, 120);
    // Resize events reach only shown widgets.
    shot.show();
    struct Row {
        float zoom;
        int y;
    } rows[] = {{1.0f, 10}, {1.5f, 50}};
    std::vector<std::unique_ptr<CEditTextObj>> texts;
    for (const Row& row : rows) {
        auto t = std::make_unique<CEditTextObj>();
        Bind(*t, Params(kName, {{"Fontsize", "13"},
                                {"Fontmode", "Bold"},
                                {"Color", "20,40,120"},
                                {"PaperCol", "255,250,220"},
                                {"FocusCol", "255,255,255"}}));
        t->setParent(&shot);
        t->SetZoom(row.zoom);
        const int h = static_cast<int>(24 * row.zoom);
        t->setGeometry(10, row.y, static_cast<int>(160 * row.zoom), h);
        EXPECT_EQ(t->font().pixelSize(), static_cast<int>(13 * row.zoom));

        auto* spin = new MyEditDoubleSpin(&shot);
        spin->MinMax(-80, 12);
        spin->SetPattern("%.1f dB");
        spin->SetData(-3.5);
        QFont f = spin->font();
        f.setPixelSize(static_cast<int>(13 * row.zoom));
        spin->setFont(f);
        spin->setGeometry(static_cast<int>(10 + 170 * row.zoom), row.y, static_cast<int>(100 * row.zoom), h);
        spin->show();
        t->show();
        EXPECT_EQ(spin->spin.dec->width(), static_cast<int>(0.75 * h)) << row.zoom;
        EXPECT_EQ(spin->spin.inc->x(), spin->width() - spin->spin.inc->width() + 2) << row.zoom;
        texts.push_back(std::move(t));
    }
    EXPECT_EQ(texts[0]->text(), "Drevo");
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        ReadyForShot(&shot);
        shot.grab().save(QString::fromUtf8(dir) + "/edittext-and-spin-zoom.png");
    }
}
