#include "guiobjects/ParseColor.h"

#include <gtest/gtest.h>

TEST(ParseColor, TextsOfDescriptionsAndStyle)
{
    const QColor def(1, 2, 3);
    struct Case {
        const char* text;
        QColor expected;
    } cases[] = {
        // triples
        {"10,20,30", QColor(10, 20, 30)},
        {" 10, 20,  30", QColor(10, 20, 30)},
        {"300,20,30", QColor(44, 20, 30)},
        {"10,,20,,30", QColor(10, 20, 30)},
        {",10,20,30,", QColor(10, 20, 30)},
        {"1,2,3,4,5", QColor(1, 2, 3)},
        {"12abc,x,7", QColor(12, 0, 7)},
        {"-1,0,0", QColor(255, 0, 0)},
        {"10,20", def},
        {"10,,20", def},
        // a triple of hexadecimal numbers is read as decimals
        {"0x10,0x20,0x30", QColor(0, 0, 0)},
        // names
        {"red", QColor(128, 0, 0)},
        {"RED", QColor(128, 0, 0)},
        {"ReD", QColor(128, 0, 0)},
        {" red", def},
        {"ltblue", QColor(0, 0, 255)},
        {"LtYellow", QColor(255, 255, 192)},
        {"magenta", QColor(128, 0, 255)},
        {"brown", QColor(128, 128, 0)},
        {"ltyan", QColor(0, 255, 255)},
        {"ltcyan", def},
        {"lightcyan", def},
        // hexadecimal
        {"0x102030", QColor(0x10, 0x20, 0x30)},
        {"0XaBcDeF", QColor(0xAB, 0xCD, 0xEF)},
        {"0xFF", QColor(0, 0, 0xFF)},
        {"0x11223344", QColor(0x22, 0x33, 0x44)},
        {"0x1234zz", QColor(0, 0x12, 0x34)},
        {"0x", def},
        {"0X", def},
        {"0xzz", QColor(0, 0, 0)},
        {"102030", def},
        // nothing
        {"", def},
        {"nocolor", def},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseColor(c.text, def), c.expected) << "'" << c.text << "'";
}

TEST(ParseColor, CallersTextIsNotChanged)
{
    const std::string text = "RED";
    ParseColor(text, Qt::black);
    EXPECT_EQ(text, "RED");
}
