#include "devices/CustomDeviceData.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

TEST(CustomDeviceData, ANewRecordWritesItsDefaultSizesInOrder)
{
    EXPECT_EQ(CustomDeviceData{}.ToXmlText(), "<ExtendedDatas>\n"
                                              "  <LogicDimension cx=\"0.5\" cy=\"0.5\" />\n"
                                              "  <3D-Dimension x=\"1\" y=\"1\" z=\"1\" />\n"
                                              "  <ImageName />\n"
                                              "  <TypeName />\n"
                                              "  <ControlType />\n"
                                              "  <Name />\n"
                                              "  <SpeakerTyp />\n"
                                              "  <Category />\n"
                                              "  <Series />\n"
                                              "  <ManufacturerName />\n"
                                              "  <Language id=\"\" />\n"
                                              "</ExtendedDatas>\n");
}

TEST(CustomDeviceData, AnElementWithOnlyTheTypeNameKeepsTheDefaults)
{
    CustomDeviceData r;
    ASSERT_TRUE(r.LoadXmlText("<ExtendedDatas><TypeName>Vorn24</TypeName></ExtendedDatas>"));
    EXPECT_EQ(r.TypeName, "Vorn24");
    EXPECT_EQ(r.LogicDimension.cx, 0.5);
    EXPECT_EQ(r.LogicDimension.cy, 0.5);
    EXPECT_EQ(r.Dimension3D.x, 1.0);
    EXPECT_EQ(r.Dimension3D.y, 1.0);
    EXPECT_EQ(r.Dimension3D.z, 1.0);
    EXPECT_EQ(r.ControlType, "");
    EXPECT_EQ(r.Language, 0);
}

TEST(CustomDeviceData, ThreeDimensionIsReadInBothWrittenForms)
{
    struct Case {
        const char* element;
        double x, y, z;
    } cases[] = {
        {"<3D-Dimension x=\"0.4\" y=\"1.25\" z=\"2\"/>", 0.4, 1.25, 2},
        {"<3D-Dimension><x value=\"0.4\"/><y value=\"1.25\"/><z value=\"2\"/></3D-Dimension>", 0.4, 1.25, 2},
        {"<3D-Dimension\n  y=\"3\" ></3D-Dimension >", 1, 3, 1},
        {"<3D-Dimension><x value=\"abc\"/><y value=\"inf\"/></3D-Dimension>", 1, 1, 1},
        {"<3D-Dimension/>", 1, 1, 1},
    };
    for (const Case& c : cases) {
        CustomDeviceData r;
        const std::string text = std::string("<ExtendedDatas>") + c.element + "</ExtendedDatas>";
        ASSERT_TRUE(r.LoadXmlText(text)) << text;
        EXPECT_EQ(r.Dimension3D.x, c.x) << text;
        EXPECT_EQ(r.Dimension3D.y, c.y) << text;
        EXPECT_EQ(r.Dimension3D.z, c.z) << text;
    }
}

TEST(CustomDeviceData, EveryXmlFieldSurvivesARoundTripAndOthersStayOut)
{
    CustomDeviceData r;
    r.ImageName = "Products/Vorn24/front.png";
    r.TypeName = "Vorn24";
    r.ControlType = "T_Amp";
    r.Name = "Amp & <Co>";
    r.SpeakerTyp = "Top";
    r.Category = "LineArray";
    r.Series = "SerieA";
    r.ManufacturerName = "Brand \"X\"";
    ASSERT_TRUE(CustomDeviceData::LanguageFromText("de-at", r.Language));
    r.DeviceTypeId = 301;
    r.LogicDimension = {0.482, 0.0889};
    r.Dimension3D = {0.1, 0.2, 1.0 / 3};

    CustomDeviceData back;
    ASSERT_TRUE(back.LoadXmlText(r.ToXmlText()));
    EXPECT_EQ(back.ImageName, r.ImageName);
    EXPECT_EQ(back.TypeName, r.TypeName);
    EXPECT_EQ(back.ControlType, r.ControlType);
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_EQ(back.SpeakerTyp, r.SpeakerTyp);
    EXPECT_EQ(back.Category, r.Category);
    EXPECT_EQ(back.Series, r.Series);
    EXPECT_EQ(back.ManufacturerName, r.ManufacturerName);
    EXPECT_EQ(back.Language, r.Language);
    EXPECT_EQ(CustomDeviceData::LanguageText(back.Language), "DE-AT");
    EXPECT_EQ(back.LogicDimension.cx, 0.482);
    EXPECT_EQ(back.LogicDimension.cy, 0.0889);
    EXPECT_EQ(back.Dimension3D.z, 1.0 / 3) << "doubles are written exactly";
    EXPECT_EQ(back.DeviceTypeId, 0) << "not part of the XML form";
}

TEST(CustomDeviceData, MissingEmptyOrUnreadableChildrenLeaveTheirFields)
{
    CustomDeviceData r;
    r.Series = "SerieB";
    r.ControlType = "T_Controller";
    ASSERT_TRUE(CustomDeviceData::LanguageFromText("EN-US", r.Language));
    const int english = r.Language;
    ASSERT_TRUE(r.LoadXmlText("<X><Series/><ControlType></ControlType><Language id=\"\"/>"
                              "<LogicDimension cx=\"wide\" cy=\"0.25\"/></X>"));
    EXPECT_EQ(r.Series, "SerieB");
    EXPECT_EQ(r.ControlType, "T_Controller");
    EXPECT_EQ(r.Language, english);
    EXPECT_EQ(r.LogicDimension.cx, 0.5);
    EXPECT_EQ(r.LogicDimension.cy, 0.25);
    ASSERT_TRUE(r.LoadXmlText("<X><Language id=\"english\"/></X>"));
    EXPECT_EQ(r.Language, english);

    // Text that is not XML leaves the record as it was.
    EXPECT_FALSE(r.LoadXmlText("<X><Series>open"));
    EXPECT_FALSE(r.LoadXmlText(""));
    EXPECT_EQ(r.Series, "SerieB");
}

TEST(CustomDeviceData, TheTwoWayMappingServesAContainerElement)
{
    CustomDeviceData r;
    r.TypeName = "Vorn44";
    pugi::xml_document doc;
    pugi::xml_node product = doc.append_child("Product");
    pugi::xml_node ext = product.append_child("ExtendedDatas");
    r.Xmlize(ext, true);
    EXPECT_STREQ(ext.first_child().name(), "LogicDimension");
    EXPECT_STREQ(ext.first_child().next_sibling().name(), "3D-Dimension");

    CustomDeviceData back;
    back.Xmlize(ext, false); // a tree in memory keeps the name as written
    EXPECT_EQ(back.TypeName, "Vorn44");
}

TEST(CustomDeviceData, AcceptXmlTextRenamesOnlyTheTags)
{
    const std::string in = "<P a=\"<3D-Dimension\"><3D-Dimension x=\"1\"/><3D-Dimensions/>"
                           "<3D-Dimension></3D-Dimension>3D-Dimension</P>";
    EXPECT_EQ(CustomDeviceData::AcceptXmlText(in), "<P a=\"<3D-Dimension\"><_3D-Dimension x=\"1\"/><3D-Dimensions/>"
                                                   "<_3D-Dimension></_3D-Dimension>3D-Dimension</P>");
}

TEST(CustomDeviceData, CopiesCarryEveryFieldAndShareTheImages)
{
    CustomDeviceData a;
    a.TypeName = "T";
    a.DeviceTypeId = 7;
    a.Dimension3D.z = 4;
    a.Picture = std::make_shared<int>(1);
    CustomDeviceData b;
    b = a;
    EXPECT_EQ(b.TypeName, "T");
    EXPECT_EQ(b.DeviceTypeId, 7);
    EXPECT_EQ(b.Dimension3D.z, 4);
    EXPECT_EQ(b.Picture, a.Picture);
    EXPECT_EQ(b.Icon, nullptr);
}
