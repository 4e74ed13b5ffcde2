#include "deviceview/DCtrlXml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

// Reads the children of the document's first element into c.
int LoadText(const std::string& xml, DCtrlCommon& c, const DCtrlXml::OwnTagReader& own = {},
             SheetLimits sheet = SheetLimits{})
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    return DCtrlXml::Load(doc.first_child(), c, sheet, own);
}

DCtrlCommon Start()
{
    DCtrlCommon c;
    c.devId = 5;
    c.rect = LogicalRect{1.0f, 3.0f, 2.0f, 5.0f}; // 2 m wide, 3 m high at (1, 2)
    c.locked = true;
    return c;
}

TEST(DCtrlXmlRead, CommonChildrenFollowTheReadingRules)
{
    const struct {
        const char* xml;
        LogicalRect rect;
        int devId;
        bool locked;
        bool follower;
    } cases[] = {
        // sizes: at least 0.01 m, a missing attribute keeps the size
        {"<o><ScreenSizeV cx=\"0\" cy=\"1\"/></o>", {1, 1.01f, 2, 3}, 5, true, false},
        {"<o><ScreenSizeV cx=\"2.5\"/></o>", {1, 3.5f, 2, 5}, 5, true, false},
        {"<o><ScreenSizeV cx=\"abc\" cy=\"-4\"/></o>", {1, 1.01f, 2, 2.01f}, 5, true, false},
        // positions: at least 0, a comma is a decimal point, the size stays
        {"<o><PosV x=\"-2\" y=\"1,5\"/></o>", {0, 2, 1.5f, 4.5f}, 5, true, false},
        {"<o><PosV y=\"0.25\"/></o>", {1, 3, 0.25f, 3.25f}, 5, true, false},
        // file values beyond the sheet are held to it; non-finite ones refused
        {"<o><PosV x=\"1e30\" y=\"inf\"/></o>", {10, 12, 2, 5}, 5, true, false},
        {"<o><PosV x=\"nan\" y=\"1e400\"/></o>", {1, 3, 2, 5}, 5, true, false},
        {"<o><ScreenSizeV cx=\"1e30\" cy=\"-inf\"/></o>", {1, 11, 2, 5}, 5, true, false},
        // flags: only "true" and "TRUE" are true; no text keeps the flag
        {"<o><Locked>True</Locked><Follower>TRUE</Follower></o>", {1, 3, 2, 5}, 5, false, true},
        {"<o><Locked/><Follower>true</Follower></o>", {1, 3, 2, 5}, 5, true, true},
        {"<o><Locked>false</Locked><Follower>yes</Follower></o>", {1, 3, 2, 5}, 5, false, false},
        // device id: the leading decimal integer; none gives the int Null
        {"<o><devid>42</devid></o>", {1, 3, 2, 5}, 42, true, false},
        {"<o><devid>-7x</devid></o>", {1, 3, 2, 5}, -7, true, false},
        {"<o><devid>abc</devid></o>", {1, 3, 2, 5}, DCtrlXml::INT_NULL, true, false},
        {"<o><devid>99999999999</devid></o>", {1, 3, 2, 5}, DCtrlXml::INT_NULL, true, false},
        {"<o><devid/></o>", {1, 3, 2, 5}, 5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        DCtrlCommon got = Start();
        const int children = std::string(c.xml).find("<Follower") != std::string::npos ? 2 : 1;
        EXPECT_EQ(LoadText(c.xml, got), children);
        EXPECT_FLOAT_EQ(got.rect.left, c.rect.left);
        EXPECT_FLOAT_EQ(got.rect.right, c.rect.right);
        EXPECT_FLOAT_EQ(got.rect.top, c.rect.top);
        EXPECT_FLOAT_EQ(got.rect.bottom, c.rect.bottom);
        EXPECT_EQ(got.devId, c.devId);
        EXPECT_EQ(got.locked, c.locked);
        EXPECT_EQ(got.follower, c.follower);
    }
}

TEST(DCtrlXmlRead, TheSheetBoundsPositionsAndSizes)
{
    DCtrlCommon c = Start();
    LoadText("<o><ScreenSizeV cx=\"7\" cy=\"0.5\"/><PosV x=\"9\" y=\"3\"/></o>", c, {}, SheetLimits{4.0, 20.0});
    EXPECT_FLOAT_EQ(c.rect.left, 4.0f);
    EXPECT_FLOAT_EQ(c.rect.Width(), 4.0f);
    EXPECT_FLOAT_EQ(c.rect.top, 3.0f);
    EXPECT_FLOAT_EQ(c.rect.Height(), 0.5f);
}

TEST(DCtrlXmlRead, CountsWhatWasUsedAndHandsOtherChildrenToTheObject)
{
    DCtrlCommon c = Start();
    EXPECT_EQ(LoadText("<o/>", c), 0);
    EXPECT_EQ(LoadText("<o>text only</o>", c), 0);

    std::string seen;
    const auto own = [&seen](const pugi::xml_node& child) {
        seen += child.name();
        seen += ";";
        return std::string(child.name()) == "Text" ? 0 : -1;
    };
    EXPECT_EQ(LoadText("<o><TypeName>TextCtrl</TypeName><xp>3</xp><Text>hi</Text><Other/><devid>2</devid></o>", c, own),
              3); // xp, Text, devid
    EXPECT_EQ(seen, "TypeName;Text;Other;");
    EXPECT_EQ(c.devId, 2);
    // Without a reader of its own the object skips unknown children.
    EXPECT_EQ(LoadText("<o><Text>hi</Text></o>", c), 0);
}

TEST(DCtrlXmlWrite, TheCommonChildrenInTheirTextForm)
{
    DCtrlCommon c;
    c.devId = -1;
    c.rect = LogicalRect{0.5f, 0.5f + 1.2f, 0.25f, 1.25f};
    c.follower = true;
    const std::string body = DCtrlXml::Body("TextCtrl", c);
    EXPECT_EQ(body, "<TypeName>TextCtrl</TypeName>\n"
                    "<devid>-1</devid>\n"
                    "<ScreenSizeV cx=\"1.2000000476837158\" cy=\"1\"/>\n"
                    "<PosV x=\"0.5\" y=\"0.25\"/>\n"
                    "<Follower>true</Follower>\n"
                    "<Locked>false</Locked>");
    EXPECT_EQ(DCtrlXml::Element("TextCtrl", "<a>1</a>\n<b/>"), "<TextCtrl>\r\n\t<a>1</a>\r\n\t<b/>\r\n</TextCtrl>");
}

TEST(DCtrlXmlWrite, WritingThenReadingRestoresTheObject)
{
    const DCtrlCommon cases[] = {
        {17, LogicalRect{0.1f, 0.3f, 7.77f, 9.123f}, false, true},
        {-1, LogicalRect{0, 0.01f, 0, 0.01f}, true, false},
        {2147483647, LogicalRect{3.333333f, 9.99f, 1.0f / 3, 2.5f}, true, true},
    };
    for (const DCtrlCommon& want : cases) {
        SCOPED_TRACE(want.devId);
        DCtrlCommon got; // a fresh object, as the editor makes one before reading
        EXPECT_EQ(LoadText(DCtrlXml::Element("RackCtrl", DCtrlXml::Body("RackCtrl", want)), got), 5);
        EXPECT_EQ(got.devId, want.devId);
        EXPECT_EQ(got.follower, want.follower);
        EXPECT_EQ(got.locked, want.locked);
        // Exact positions; sizes within float precision (right = left + width).
        EXPECT_EQ(got.rect.left, want.rect.left);
        EXPECT_EQ(got.rect.top, want.rect.top);
        EXPECT_NEAR(got.rect.right, want.rect.right, 1e-6);
        EXPECT_NEAR(got.rect.bottom, want.rect.bottom, 1e-6);
    }
}

} // namespace
