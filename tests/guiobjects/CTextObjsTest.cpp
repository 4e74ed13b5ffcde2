// The static and text objects: their defaults, the font, colour and
// alignment parameters, the text joined from every element, and the text
// object's ground.

#include "ControlFixture.h"

#include "guiobjects/CTextObjs.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QFontInfo>

using spec_dataobj::gain;

namespace {

struct CStaticObjTest : ControlFixture {
    template <class O>
    std::unique_ptr<O> Make(int type, uint32_t key, std::vector<std::pair<std::string, std::string>> params)
    {
        auto o = std::make_unique<O>();
        o->resize(120, 30);
        CInit r = Record(type, key, "txt");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        Bind(*o, r);
        return o;
    }
    std::unique_ptr<CStaticObj<int>> Static(std::vector<std::pair<std::string, std::string>> params)
    {
        return Make<CStaticObj<int>>(OT_STATIC, kInt, std::move(params));
    }
};
using CTextObjTest = CStaticObjTest;

} // namespace

TEST_F(CStaticObjTest, WithoutParametersItShowsWhiteLeftAlignedTextAlsoWhenDisabled)
{
    auto s = Static({});
    EXPECT_EQ(s->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_EQ(s->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_TRUE(s->alignment() & Qt::AlignLeft);
    EXPECT_FALSE(s->autoFillBackground());
    EXPECT_TRUE(s->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(s->focusPolicy(), Qt::NoFocus);
}

TEST_F(CStaticObjTest, FontsizeIsUsedIn1To199AndOtherwiseTheStoredSizeStays)
{
    const int standard = QFontInfo(CStaticObj<int>().font()).pixelSize();
    struct Case {
        const char* text;
        int size;
    };
    for (const Case c : {Case{"0", standard}, Case{"200", standard}, Case{"-5", standard}, Case{"abc", standard},
                         Case{"12abc", 12}, Case{" 12", 12}, Case{"199", 199}}) {
        auto s = Static({{"Fontsize", c.text}});
        EXPECT_EQ(s->fontSize, c.size) << c.text;
        EXPECT_EQ(s->font().pixelSize(), c.size) << c.text;
    }
}

TEST_F(CStaticObjTest, FontmodePiecesCompareExactly)
{
    struct Case {
        const char* text;
        bool bold, italic, underline;
    };
    for (const Case c : {Case{"Bold,Italic", true, true, false}, Case{"Bold, Italic", true, false, false},
                         Case{",,Bold,", true, false, false}, Case{"bold", false, false, false},
                         Case{"Underline", false, false, true}}) {
        auto s = Static({{"Fontmode", c.text}});
        EXPECT_EQ(s->font().bold(), c.bold) << c.text;
        EXPECT_EQ(s->font().italic(), c.italic) << c.text;
        EXPECT_EQ(s->font().underline(), c.underline) << c.text;
    }
}

TEST_F(CStaticObjTest, AlignNamesAreExactAndColourTextsFollowParseColor)
{
    EXPECT_TRUE(Static({{"Align", "ALIGN_RIGHT"}})->alignment() & Qt::AlignRight);
    EXPECT_TRUE(Static({{"Align", "ALIGN_CENTER"}})->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(Static({{"Align", "align_right"}})->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(Static({{"Align", "ALIGN_RIGHT"}, {"Align", "ALIGN_CENTER"}})->alignment() & Qt::AlignRight)
        << "the first entry counts";
    EXPECT_EQ(Static({{"Color", "0,255,0"}})->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(Static({{"color", "0,255,0"}})->palette().color(QPalette::WindowText), QColor(255, 255, 255))
        << "the key is case-exact";
}

TEST_F(CStaticObjTest, AByteStringIsCutAtItsZeroAndNumbersAreJoined)
{
    auto s = Make<CStaticObj<char>>(OT_STATIC, kChar, {});
    EXPECT_EQ(s->text(), "txt") << "the name until a value arrives";
    Publish<char>(kChar, {'A', 'B', '\0', 'C'});
    EXPECT_EQ(s->text(), "AB");
    auto n = Make<CStaticObj<int>>(OT_STATIC, kTriple, {});
    Publish<int>(kTriple, {1, 2, 3});
    EXPECT_EQ(n->text(), "123");
    auto g = Make<CStaticObj<gain>>(OT_STATIC, kGain, {});
    Publish<int>(kGain, {25});
    EXPECT_EQ(g->text(), "2.5");
}

TEST_F(CTextObjTest, ATextObjectKeepsEveryCharacterAndPaintsItsGroundUnlessTransparent)
{
    auto t = Make<CTextObj<char>>(OT_TEXT, kChar, {});
    Publish<char>(kChar, {'A', 'B', '\0', 'C'});
    EXPECT_EQ(t->text.size(), 4) << "zero character included";
    EXPECT_EQ(t->text, QString::fromUtf8("AB\0C", 4));
    EXPECT_EQ(t->grab().toImage().pixelColor(110, 25), QColor(0, 0, 96));

    QWidget under;
    under.resize(130, 40);
    under.setAutoFillBackground(true);
    QPalette pal = under.palette();
    pal.setColor(QPalette::Window, Qt::magenta);
    under.setPalette(pal);
    auto clear = Make<CTextObj<char>>(OT_TEXT, kChar, {{"Fontmode", "Bold,Transparent"}, {"Color", "255,0,0"}});
    EXPECT_TRUE(clear->transparent);
    EXPECT_TRUE(clear->textFont.bold());
    EXPECT_EQ(clear->ink, QColor(255, 0, 0));
    clear->setParent(&under);
    clear->move(0, 0);
    EXPECT_EQ(under.grab().toImage().pixelColor(110, 25), QColor(Qt::magenta));
    clear->setParent(nullptr);
}

TEST_F(CTextObjTest, ACloneHasTheSameSettings)
{
    auto t = Make<CTextObj<int>>(OT_TEXT, kInt, {{"Fontsize", "21"}, {"Fontmode", "Transparent"}});
    std::unique_ptr<CTextObj<int>> c(t->Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fontSize, 21);
    EXPECT_TRUE(c->transparent);
    EXPECT_EQ(c->GetTypeName(), "TEXT");
}
