#include "controls/StylerSkin.h"
#include "TestEvents.h"
#include "controls/StylerProxyStyle.h"
#include "foundation/Log.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <sstream>
#include <thread>

namespace {

const QColor kBase(141, 170, 200);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Every test leaves the application's look as it found it.
struct Skin : ::testing::Test {
    QString styleName;
    QPalette palette = QApplication::palette();
    std::vector<std::string> logLines;

    Skin()
    {
        QStyle* s = QApplication::style();
        if (auto* proxy = qobject_cast<QProxyStyle*>(s))
            s = proxy->baseStyle();
        styleName = s->name();
        SetLogSink([this](std::string_view line) { logLines.emplace_back(line); });
    }
    ~Skin() override
    {
        SetLogSink(nullptr);
        StylerSkin::ApplyStandard(); // the system colours back to the standard ones
        QApplication::setStyle(QStyleFactory::create(styleName));
        QApplication::setPalette(palette);
        for (const char* cls : {"QMenu", "QMenuBar"})
            QApplication::setPalette(palette, cls);
    }

    static QColor Standard(QPalette::ColorRole role)
    {
        QStyle* s = QApplication::style();
        if (auto* proxy = qobject_cast<QProxyStyle*>(s))
            s = proxy->baseStyle();
        return s->standardPalette().color(QPalette::Active, role);
    }

    static std::string Stored()
    {
        pugi::xml_document doc;
        pugi::xml_node style = doc.append_child("style");
        StylerSkin::Xmlize(style, true);
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        return out.str();
    }

    static bool Load(const char* xml)
    {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(xml));
        pugi::xml_node style = doc.document_element();
        return StylerSkin::Xmlize(style, false);
    }
};

QColor Rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace

TEST_F(Skin, ApplySetsTheDerivedColoursAsTheApplicationsPalette)
{
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    using namespace StylerSkin;
    EXPECT_EQ(GetSystemColor(SKIN_FACE), Rgb(221, 230, 238));
    EXPECT_EQ(GetSystemColor(SKIN_PAPER), Rgb(239, 243, 247));
    EXPECT_EQ(GetSystemColor(SKIN_TEXT), Rgb(19, 23, 27));
    EXPECT_EQ(GetSystemColor(SKIN_DISABLED), Rgb(110, 133, 157));
    EXPECT_EQ(GetSystemColor(SKIN_HIGHLIGHT), Standard(QPalette::Highlight)) << "kept from the standard skin";
    EXPECT_EQ(GetSystemColor(SKIN_LIGHT), Standard(QPalette::Highlight));
    EXPECT_NE(qobject_cast<StylerProxyStyle*>(QApplication::style()), nullptr);

    // The application's palette, so every window and every new widget has it.
    const QPalette app = QApplication::palette();
    struct Role {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        SkinColorId colour;
    } roles[] = {
        {QPalette::Active, QPalette::Window, SKIN_FACE},
        {QPalette::Inactive, QPalette::Button, SKIN_FACE},
        {QPalette::Active, QPalette::Dark, SKIN_SHADOW},
        {QPalette::Active, QPalette::Midlight, SKIN_LTFACE},
        {QPalette::Active, QPalette::Shadow, SKIN_DKSHADOW},
        {QPalette::Active, QPalette::Light, SKIN_LIGHT},
        {QPalette::Active, QPalette::Highlight, SKIN_HIGHLIGHT},
        {QPalette::Active, QPalette::HighlightedText, SKIN_HIGHLIGHTTEXT},
        {QPalette::Active, QPalette::Base, SKIN_PAPER},
        {QPalette::Active, QPalette::Text, SKIN_TEXT},
        {QPalette::Active, QPalette::ButtonText, SKIN_TEXT},
        {QPalette::Active, QPalette::WindowText, SKIN_LABEL},
        {QPalette::Disabled, QPalette::WindowText, SKIN_DISABLED},
        {QPalette::Disabled, QPalette::Text, SKIN_DISABLED},
        {QPalette::Active, QPalette::ToolTipBase, SKIN_INFO},
        {QPalette::Active, QPalette::ToolTipText, SKIN_INFOTEXT},
    };
    QWidget fresh;
    for (const Role& r : roles) {
        EXPECT_EQ(app.color(r.group, r.role), GetSystemColor(r.colour)) << SkinColorKey(r.colour);
        EXPECT_EQ(fresh.palette().color(r.group, r.role), GetSystemColor(r.colour)) << SkinColorKey(r.colour);
    }
    const QPalette menu = QApplication::palette("QMenu");
    EXPECT_EQ(menu.color(QPalette::Window), GetSystemColor(SKIN_MENU));
    EXPECT_EQ(menu.color(QPalette::WindowText), GetSystemColor(SKIN_MENUTEXT));
    EXPECT_EQ(menu.color(QPalette::Highlight), GetSystemColor(SKIN_MENUMARK));
}

TEST_F(Skin, AtLevel250PaperIsTheLightAndTextTheDarkColour)
{
    StylerSkin::Apply(kBase, 250, Rgb(250, 240, 230), Rgb(10, 20, 30));
    EXPECT_EQ(StylerSkin::GetSystemColor(SKIN_PAPER), Rgb(250, 240, 230));
    EXPECT_EQ(StylerSkin::GetSystemColor(SKIN_TEXT), Rgb(10, 20, 30));
    EXPECT_EQ(StylerSkin::GetSystemColor(SKIN_HIGHLIGHTTEXT), Rgb(250, 240, 230));
    EXPECT_EQ(StylerSkin::GetSystemColor(SKIN_DISABLED), kBase);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), Rgb(250, 240, 230));
}

// Every new application palette repaints every widget and makes Qt draw
// its icons anew into its pixmap cache: the same skin again sets none.
TEST_F(Skin, TheSameSkinAgainSetsNoNewPaletteAndAnotherOrAForeignPaletteIsReplaced)
{
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    const qint64 skin = QApplication::palette().cacheKey();
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    EXPECT_EQ(QApplication::palette().cacheKey(), skin);
    {
        // Through the standard skin and back: only the end reaches the windows.
        StylerSkin::PaletteBatch once;
        StylerSkin::ApplyStandard();
        EXPECT_EQ(QApplication::palette().cacheKey(), skin);
        StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    }
    EXPECT_EQ(QApplication::palette().cacheKey(), skin);

    StylerSkin::Apply(kBase, 250, Rgb(250, 240, 230), Rgb(10, 20, 30));
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), Rgb(250, 240, 230));
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    const QColor face = QApplication::palette().color(QPalette::Window);
    EXPECT_EQ(face, StylerSkin::GetSystemColor(SKIN_FACE));

    // A palette set elsewhere meanwhile is not the skin's.
    QApplication::setPalette(palette);
    for (const char* cls : {"QMenu", "QMenuBar"})
        QApplication::setPalette(palette, cls);
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), face);
    EXPECT_EQ(QApplication::palette("QMenu").color(QPalette::Window), StylerSkin::GetSystemColor(SKIN_MENU));
}

TEST_F(Skin, StoringAfterApplyWritesAllNineteenAndLeavesNullColoursOut)
{
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    const std::string all = Stored();
    std::size_t pos = 0;
    for (int id = 0; id < SKIN_COLOR_COUNT; ++id) {
        const std::size_t at = all.find(std::string("<") + SkinColorKey(id) + " red=", pos);
        ASSERT_NE(at, std::string::npos) << SkinColorKey(id) << " in " << all;
        pos = at + 1;
    }
    EXPECT_NE(all.find("<face red=\"221\" green=\"230\" blue=\"238\"/>"), std::string::npos);

    StylerSkin::SetSystemColor(SKIN_MENUMARK, QColor());
    const std::string without = Stored();
    EXPECT_EQ(without.find("<menumark"), std::string::npos);
    EXPECT_EQ(std::count(without.begin(), without.end(), '<'), 1 + 18 + 1) << without; // style, 18 colours, end tag
}

TEST_F(Skin, AStyleWithOnlyPaperChangesOnlyPaper)
{
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    const SkinColorSet before = StylerSkin::SystemColors();
    ASSERT_TRUE(Load("<style><paper red=\"255\" green=\"250\" blue=\"200\"/></style>"));
    const SkinColorSet after = StylerSkin::SystemColors();
    for (int id = 0; id < SKIN_COLOR_COUNT; ++id) {
        if (id != SKIN_PAPER) {
            EXPECT_EQ(after[id], before[id]) << SkinColorKey(id);
        }
    }
    EXPECT_EQ(StylerSkin::GetSystemColor(SKIN_PAPER), Rgb(255, 250, 200));
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), Rgb(255, 250, 200));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(Skin, AMalformedColourElementChangesNothingAndLogsALine)
{
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    const SkinColorSet before = StylerSkin::SystemColors();
    EXPECT_FALSE(Load("<style><paper red=\"1\" green=\"2\" blue=\"3\"/><text red=\"1\" green=\"300\" blue=\"0\"/>"
                      "</style>"));
    EXPECT_EQ(StylerSkin::SystemColors(), before);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), Rgb(239, 243, 247));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("StylerSkin::Xmlize"), std::string::npos);
    EXPECT_NE(logLines[0].find("text"), std::string::npos);
}

TEST_F(Skin, IoColorReadsAndWritesOneColourUnderAnyKey)
{
    pugi::xml_document doc;
    pugi::xml_node style = doc.append_child("style");
    QColor orange(255, 128, 0), none;
    ASSERT_TRUE(StylerSkin::IoColor(style, true, "logo", orange));
    ASSERT_TRUE(StylerSkin::IoColor(style, true, "nothing", none));
    EXPECT_FALSE(style.child("nothing"));

    QColor read(1, 1, 1), untouched(2, 2, 2);
    ASSERT_TRUE(StylerSkin::IoColor(style, false, "logo", read));
    EXPECT_EQ(read, orange);
    ASSERT_TRUE(StylerSkin::IoColor(style, false, "absent", untouched));
    EXPECT_EQ(untouched, Rgb(2, 2, 2));

    style.append_child("bad").append_attribute("red") = 5;
    EXPECT_FALSE(StylerSkin::IoColor(style, false, "bad", untouched));
    EXPECT_EQ(untouched, Rgb(2, 2, 2));
    EXPECT_EQ(logLines.size(), 1u);
}

namespace {

struct CountingWindow : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST_F(Skin, RefreshAllRepaintsEveryOpenWindow)
{
    CountingWindow a, b, hidden;
    a.resize(120, 80);
    b.resize(120, 80);
    a.show();
    b.show();
    ASSERT_TRUE(WaitExposed(&a));
    ASSERT_TRUE(WaitExposed(&b));
    QApplication::processEvents();
    const int paintsA = a.paints, paintsB = b.paints;
    StylerSkin::RefreshAll();
    EXPECT_TRUE(WaitUntil([&] { return a.paints > paintsA && b.paints > paintsB; }));
    EXPECT_EQ(hidden.paints, 0);
}

TEST_F(Skin, TheSkinChangesWhatAWindowShows)
{
    QWidget window;
    window.setWindowTitle("Skin");
    auto* box = new QVBoxLayout(&window);
    auto* button = new QPushButton("Button", &window);
    auto* check = new QCheckBox("Check box", &window);
    check->setChecked(true);
    auto* option = new QRadioButton("Option", &window);
    option->setChecked(true);
    auto* edit = new QLineEdit("Edit field", &window);
    auto* bar = new QScrollBar(Qt::Horizontal, &window);
    bar->setRange(0, 100);
    bar->setPageStep(30);
    for (QWidget* w : std::initializer_list<QWidget*>{button, check, option, edit, bar})
        box->addWidget(w);
    window.resize(240, 190);
    window.show();
    ASSERT_TRUE(WaitExposed(&window));

    const QImage before = window.grab().toImage();
    StylerSkin::Apply(kBase, 180, kWhite, kBlack);
    StylerSkin::RefreshAll();
    QApplication::processEvents();
    const QImage after = window.grab().toImage();

    EXPECT_NE(before, after);
    EXPECT_EQ(after.pixelColor(2, 2), Rgb(221, 230, 238)) << "the window's face";
    const QPoint inEdit = edit->geometry().topLeft() + QPoint(edit->width() - 6, edit->height() / 2);
    EXPECT_EQ(after.pixelColor(inEdit), Rgb(239, 243, 247)) << "the edit field's paper";

    // To look at the change: VELTANO_SHOTS names a folder for the two pictures.
    const QByteArray shots = qgetenv("VELTANO_SHOTS");
    if (!shots.isEmpty()) {
        before.save(QString::fromLocal8Bit(shots) + "/skin-before.png");
        after.save(QString::fromLocal8Bit(shots) + "/skin-after.png");
    }
}

TEST_F(Skin, ApplyCalledOffTheGuiThreadRunsOnTheGuiThread)
{
    StylerSkin::ApplyStandard();
    std::thread worker([] { StylerSkin::Apply(kBase, 180, kWhite, kBlack); });
    worker.join();
    EXPECT_NE(StylerSkin::GetSystemColor(SKIN_FACE), Rgb(221, 230, 238)) << "nothing done on the worker";
    EXPECT_TRUE(WaitUntil([] { return StylerSkin::GetSystemColor(SKIN_FACE) == Rgb(221, 230, 238); }));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Rgb(221, 230, 238));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("StylerSkin::Apply"), std::string::npos);
}
