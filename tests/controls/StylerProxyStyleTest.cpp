#include "controls/StylerProxyStyle.h"
#include "controls/StylerCtrlsImg.h"

#include "TestDir.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>

#include <set>

namespace {

QImage Solid(const QColor& c, int w = 16, int h = 16)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// A proxy over Fusion with the named images painted in solid colours.
struct ProxyStyle : ::testing::Test {
    StylerProxyStyle style{QStyleFactory::create("Fusion")};
    ~ProxyStyle() override { StylerCtrlsImg::ResetToBuiltIn(); }

    QImage Canvas(int w, int h)
    {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        return img;
    }
};

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0);

} // namespace

TEST(StylerCtrlsImgList, HoldsTheNamesOnceEachAndTheDrawnImagesForTheCoveredControls)
{
    std::set<std::string> names;
    for (int i = 0; i < StylerCtrlsImg::COUNT; ++i) {
        ASSERT_NE(StylerCtrlsImg::Name(i), nullptr) << i;
        names.insert(StylerCtrlsImg::Name(i));
        EXPECT_EQ(StylerCtrlsImg::Find(StylerCtrlsImg::Name(i)), i);
    }
    EXPECT_EQ(names.size(), 118u);
    EXPECT_EQ(StylerCtrlsImg::Name(118), nullptr);
    EXPECT_STREQ(StylerCtrlsImg::Name(0), "S0");
    EXPECT_STREQ(StylerCtrlsImg::Name(117), "TB1d");
    EXPECT_EQ(StylerCtrlsImg::Find("nothing"), -1);

    for (const char* covered : {"B",    "Bh",    "Bp",   "Bd",   "O0", "O1h", "O2d", "S0", "S1p", "SB",
                                "SBVT", "SBHTd", "SBVU", "SBHL", "UA", "DA",  "LA",  "RA", "SpU", "SpD"})
        EXPECT_FALSE(StylerCtrlsImg::Get(covered).isNull()) << covered;
    for (const char* left : {"TAB", "EFE", "PI", "TB1d", "OkB"})
        EXPECT_TRUE(StylerCtrlsImg::Get(left).isNull()) << left;
}

TEST(StylerCtrlsImgList, ADesignersFolderReplacesOnlyTheListsNames)
{
    const auto dir = FreshTestDir("ctrlsimg");
    ASSERT_TRUE(Solid(kRed, 3, 3).save(QString::fromStdString((dir / "TAB.png").string())));
    ASSERT_TRUE(Solid(kRed, 3, 3).save(QString::fromStdString((dir / "B.png").string())));
    ASSERT_TRUE(Solid(kRed, 3, 3).save(QString::fromStdString((dir / "Other.png").string())));
    EXPECT_EQ(StylerCtrlsImg::LoadFolder(QString::fromStdString(dir.string())), 2);
    EXPECT_EQ(StylerCtrlsImg::Get("TAB").pixelColor(1, 1), kRed);
    EXPECT_EQ(StylerCtrlsImg::Get("B").size(), QSize(3, 3));
    EXPECT_FALSE(StylerCtrlsImg::Set("Other", Solid(kRed)));
    StylerCtrlsImg::ResetToBuiltIn();
    EXPECT_TRUE(StylerCtrlsImg::Get("TAB").isNull());
    EXPECT_EQ(StylerCtrlsImg::Get("B").size(), QSize(24, 24));
}

TEST_F(ProxyStyle, ButtonsAndIndicatorsTakeTheImageOfTheirLook)
{
    struct Case {
        QStyle::PrimitiveElement element;
        QStyle::State state;
        const char* image;
    } cases[] = {
        {QStyle::PE_PanelButtonCommand, QStyle::State_Enabled, "B"},
        {QStyle::PE_PanelButtonCommand, QStyle::State_Enabled | QStyle::State_MouseOver, "Bh"},
        {QStyle::PE_PanelButtonCommand, QStyle::State_Enabled | QStyle::State_Sunken, "Bp"},
        {QStyle::PE_PanelButtonCommand, QStyle::State_None, "Bd"},
        {QStyle::PE_IndicatorCheckBox, QStyle::State_Enabled | QStyle::State_Off, "O0"},
        {QStyle::PE_IndicatorCheckBox, QStyle::State_Enabled | QStyle::State_On, "O1"},
        {QStyle::PE_IndicatorCheckBox, QStyle::State_Enabled | QStyle::State_NoChange, "O2"},
        {QStyle::PE_IndicatorCheckBox, QStyle::State_On, "O1d"},
        {QStyle::PE_IndicatorCheckBox, QStyle::State_Enabled | QStyle::State_On | QStyle::State_MouseOver, "O1h"},
        {QStyle::PE_IndicatorRadioButton, QStyle::State_Enabled | QStyle::State_Off, "S0"},
        {QStyle::PE_IndicatorRadioButton, QStyle::State_Enabled | QStyle::State_On | QStyle::State_Sunken, "S1p"},
    };
    for (const Case& c : cases) {
        StylerCtrlsImg::ResetToBuiltIn();
        ASSERT_TRUE(StylerCtrlsImg::Set(c.image, Solid(kRed)));
        QImage canvas = Canvas(30, 30);
        QStyleOptionButton opt;
        opt.rect = QRect(2, 2, 26, 26);
        opt.state = c.state;
        {
            QPainter p(&canvas);
            style.drawPrimitive(c.element, &opt, &p);
        }
        EXPECT_EQ(canvas.pixelColor(15, 15), kRed) << c.image;
        EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::white)) << c.image << ": drawn inside the rectangle";
    }
}

TEST_F(ProxyStyle, ScrollBarPartsAndSpinArrowsTakeTheirImages)
{
    StylerCtrlsImg::Set("SBVT", Solid(kRed));
    StylerCtrlsImg::Set("SBVU", Solid(kGreen));
    StylerCtrlsImg::Set("SBVL", Solid(kYellow));
    StylerCtrlsImg::Set("UA", Solid(kBlue, 4, 4));
    QStyleOptionSlider bar;
    bar.orientation = Qt::Vertical;
    bar.rect = QRect(0, 0, 16, 200);
    bar.minimum = 0;
    bar.maximum = 100;
    bar.pageStep = 20;
    bar.sliderPosition = bar.sliderValue = 50;
    bar.state = QStyle::State_Enabled;
    bar.subControls = QStyle::SC_All;
    QImage canvas = Canvas(16, 200);
    {
        QPainter p(&canvas);
        style.drawComplexControl(QStyle::CC_ScrollBar, &bar, &p);
    }
    auto centre = [&](QStyle::SubControl sc) {
        return style.subControlRect(QStyle::CC_ScrollBar, &bar, sc, nullptr).center();
    };
    EXPECT_EQ(canvas.pixelColor(centre(QStyle::SC_ScrollBarSlider)), kRed);
    EXPECT_EQ(canvas.pixelColor(centre(QStyle::SC_ScrollBarSubPage)), kGreen);
    EXPECT_EQ(canvas.pixelColor(centre(QStyle::SC_ScrollBarAddPage)), kYellow);
    EXPECT_EQ(canvas.pixelColor(centre(QStyle::SC_ScrollBarSubLine)), kBlue);

    StylerCtrlsImg::Set("SpU", Solid(kRed, 5, 3));
    StylerCtrlsImg::Set("SpD", Solid(kGreen, 5, 3));
    QStyleOptionSpinBox spin;
    spin.rect = QRect(0, 0, 80, 26);
    spin.state = QStyle::State_Enabled;
    spin.subControls =
        QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxEditField;
    spin.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    spin.frame = true;
    QImage spinCanvas = Canvas(80, 26);
    {
        QPainter p(&spinCanvas);
        style.drawComplexControl(QStyle::CC_SpinBox, &spin, &p);
    }
    EXPECT_EQ(
        spinCanvas.pixelColor(style.subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp, nullptr).center()),
        kRed);
    EXPECT_EQ(spinCanvas.pixelColor(
                  style.subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxDown, nullptr).center()),
              kGreen);
}

TEST_F(ProxyStyle, WithImagesOffOrMissingTheWrappedStyleDraws)
{
    StylerCtrlsImg::Set("B", Solid(kRed));
    QStyleOptionButton opt;
    opt.rect = QRect(2, 2, 26, 26);
    opt.state = QStyle::State_Enabled;
    auto draw = [&] {
        QImage canvas = Canvas(30, 30);
        QPainter p(&canvas);
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p);
        p.end();
        return canvas.pixelColor(15, 15);
    };
    EXPECT_EQ(draw(), kRed);
    style.SetImagesOn(false);
    EXPECT_NE(draw(), kRed);
    style.SetImagesOn(true);
    StylerCtrlsImg::Set("B", QImage());
    EXPECT_NE(draw(), kRed);
}

TEST(StylerProxyStyleNames, LookSuffixes)
{
    EXPECT_EQ(StylerProxyStyle::LookName("SB", true, false, false), "SB");
    EXPECT_EQ(StylerProxyStyle::LookName("SB", true, false, true), "SBh");
    EXPECT_EQ(StylerProxyStyle::LookName("SB", true, true, true), "SBp");
    EXPECT_EQ(StylerProxyStyle::LookName("SB", false, true, true), "SBd");
}
