#include "controls/MyDrawControl.h"

#include "TestDir.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum { LOAD, EXPORT, IMPORT, COPY, PASTE, CLEAR, INVERT, SEND };

struct FakePrompts : MyDrawControl::Prompts {
    std::string answer;
    std::vector<std::string> titles, filters, messages;
    std::string OpenFile(QWidget*, const std::string& title, const std::string& filter) override
    {
        titles.push_back(title);
        filters.push_back(filter);
        return answer;
    }
    std::string SaveFile(QWidget* w, const std::string& title, const std::string& filter) override
    {
        return OpenFile(w, title, filter);
    }
    void Message(QWidget*, const std::string& text) override { messages.push_back(text); }
};

// Events with any position, also left of or above the widget, as the mouse
// capture delivers them.
void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

class MyDrawControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ed = std::make_unique<MyDrawControl>();
        prompts = std::make_shared<FakePrompts>();
        ed->SetPrompts(prompts);
        ed->WhenChange = [this](int v) { changes.push_back(v); };
        ed->resize(ed->sizeHint());
        ed->show();
    }
    // Cell centre on screen.
    QPoint Cell(int x, int y) const
    {
        const int pitch = ed->GetUnit() + 1;
        return QPoint(ed->GetOriginX() + pitch * x + pitch / 2, ed->GetOriginY() + pitch * y + pitch / 2);
    }
    void Click(int button) { QTest::mouseClick(ed->Button(button), Qt::LeftButton); }

    std::unique_ptr<MyDrawControl> ed;
    std::shared_ptr<FakePrompts> prompts;
    std::vector<int> changes;
};

} // namespace

TEST_F(MyDrawControlTest, ButtonsAndMenu)
{
    const char* texts[] = {"Load", "Export", "Import", "copy", "paste", "clear", "invert", "send"};
    for (int i = 0; i < MyDrawControl::ButtonCount; ++i) {
        EXPECT_EQ(ed->Button(i)->text().toStdString(), texts[i]);
        EXPECT_EQ(ed->Button(i)->geometry(), QRect(70 * i, 0, 70, 20));
        EXPECT_EQ(ed->Button(i)->isVisible(), i >= CLEAR) << texts[i];
    }
    EXPECT_EQ(ed->GetOriginY(), 0);
    ed->ShowMenu(true);
    for (int i = 0; i < MyDrawControl::ButtonCount; ++i)
        EXPECT_TRUE(ed->Button(i)->isVisible());
    EXPECT_EQ(ed->GetOriginX(), 0);
    EXPECT_EQ(ed->GetOriginY(), 20);
    ed->ShowMenu(false);
    EXPECT_FALSE(ed->Button(LOAD)->isVisible());
    EXPECT_EQ(ed->GetOriginY(), 0);
}

TEST_F(MyDrawControlTest, SizesAndUnitsOutsideTheirRangesAreRefused)
{
    ed->SetSize(16, 4);
    for (auto [w, h] : {std::pair{300, 10}, {256, 4}, {16, 256}, {0, 4}}) {
        ed->SetSize(w, h);
        EXPECT_EQ(ed->Bitmap().Width(), 16) << w << "x" << h;
        EXPECT_EQ(ed->Bitmap().Height(), 4);
    }
    std::vector<std::uint32_t> out;
    ed->GetBitmap(out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0x4D301004, 0, 0, 0, 0}));
    EXPECT_EQ(ed->SetUnit(0), -1);
    EXPECT_EQ(ed->SetUnit(21), -1);
    EXPECT_EQ(ed->GetUnit(), 10);
    EXPECT_EQ(ed->SetUnit(20), 0);
    EXPECT_EQ(ed->SetUnit(1), 0);
    EXPECT_EQ(ed->GetUnit(), 1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(MyDrawControlTest, SetBitmapCodesAndNoChangeReport)
{
    EXPECT_EQ(ed->SetBitmap({}), -1);
    EXPECT_EQ(ed->SetBitmap({0x12300802, 0xFF000000, 0}), -2);
    EXPECT_EQ(ed->SetBitmap({0x4D300802, 0xFF000000}), -4);
    EXPECT_EQ(ed->Bitmap().Width(), 128);
    EXPECT_EQ(ed->SetBitmap({0x4D300802, 0xFF000000, 0}), 0);
    EXPECT_EQ(ed->Bitmap().Width(), 8);
    EXPECT_TRUE(ed->Bitmap().Get(7, 0));
    EXPECT_TRUE(changes.empty());
    std::vector<std::uint32_t> out{1, 2, 3, 4, 5};
    ed->GetBitmap(out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0x4D300802, 0xFF000000, 0}));
}

TEST_F(MyDrawControlTest, HitRuleTruncatesTowardZero)
{
    ed->ShowMenu(true); // the picture starts at (0, 20)
    struct Case {
        QPoint p;
        bool hits;
        int x, y;
    } cases[] = {
        {{-5, 25}, true, 0, 0}, {{-12, 25}, false, 0, 0}, {{5, 15}, true, 0, 0},      {{5, 8}, false, 0, 0},
        {{10, 30}, true, 0, 0}, {{11, 31}, true, 1, 1},   {{1407, 20}, true, 127, 0}, {{1408, 20}, false, 0, 0},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(ed->CellAt(c.p, x, y), c.hits) << c.p.x() << "," << c.p.y();
        if (c.hits) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
    // 5 px left of the picture paints column 0, 12 px changes nothing.
    Mouse(ed.get(), QEvent::MouseButtonPress, QPoint(-12, 25), Qt::LeftButton, Qt::LeftButton);
    Mouse(ed.get(), QEvent::MouseButtonRelease, QPoint(-12, 25), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(ed->Bitmap().Get(0, 0));
    EXPECT_TRUE(changes.empty());
    Mouse(ed.get(), QEvent::MouseButtonPress, QPoint(-5, 25), Qt::LeftButton, Qt::LeftButton);
    Mouse(ed.get(), QEvent::MouseButtonRelease, QPoint(-5, 25), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(ed->Bitmap().Get(0, 0));
    EXPECT_EQ(changes, std::vector<int>{0});
}

TEST_F(MyDrawControlTest, LeftPaintsRightErasesAndDragsFollow)
{
    ed->SetSize(8, 4);
    QTest::mousePress(ed.get(), Qt::LeftButton, {}, Cell(1, 1));
    EXPECT_TRUE(ed->Bitmap().Get(1, 1));
    Mouse(ed.get(), QEvent::MouseMove, Cell(2, 1), Qt::NoButton, Qt::LeftButton);
    Mouse(ed.get(), QEvent::MouseMove, Cell(2, 1), Qt::NoButton, Qt::LeftButton); // no change, no report
    Mouse(ed.get(), QEvent::MouseMove, Cell(3, 2), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(ed.get(), Qt::LeftButton, {}, Cell(3, 2));
    EXPECT_TRUE(ed->Bitmap().Get(2, 1));
    EXPECT_TRUE(ed->Bitmap().Get(3, 2));
    EXPECT_EQ(changes, (std::vector<int>{0, 0, 0}));

    // A move without a press paints nothing.
    Mouse(ed.get(), QEvent::MouseMove, Cell(5, 3), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(ed->Bitmap().Get(5, 3));

    QTest::mousePress(ed.get(), Qt::RightButton, {}, Cell(1, 1));
    Mouse(ed.get(), QEvent::MouseMove, Cell(2, 1), Qt::NoButton, Qt::RightButton);
    QTest::mouseRelease(ed.get(), Qt::RightButton, {}, Cell(2, 1));
    EXPECT_FALSE(ed->Bitmap().Get(1, 1));
    EXPECT_FALSE(ed->Bitmap().Get(2, 1));
    EXPECT_TRUE(ed->Bitmap().Get(3, 2));
    EXPECT_EQ(changes.size(), 5u);
}

TEST_F(MyDrawControlTest, ReadOnlyEditorIgnoresTheMouse)
{
    ed->SetEditable(false);
    QTest::mousePress(ed.get(), Qt::LeftButton, {}, Cell(1, 1));
    Mouse(ed.get(), QEvent::MouseMove, Cell(2, 1), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(ed.get(), Qt::LeftButton, {}, Cell(2, 1));
    EXPECT_FALSE(ed->Bitmap().Get(1, 1));
    EXPECT_FALSE(ed->Bitmap().Get(2, 1));
    EXPECT_TRUE(changes.empty());
}

TEST_F(MyDrawControlTest, ClearInvertAndSend)
{
    ed->SetBitmap({0x4D300801, 0x01000000});
    Click(INVERT);
    EXPECT_EQ(ed->Bitmap().Words()[0], 0xFEFFFFFFu);
    Click(CLEAR);
    EXPECT_EQ(ed->Bitmap().Words()[0], 0u);
    Click(SEND);
    EXPECT_EQ(changes, (std::vector<int>{0, 0, 1}));
}

TEST_F(MyDrawControlTest, PasteOnlyBetweenEditorsOfTheSameSize)
{
    ed->ShowMenu(true);
    ed->SetBitmap({0x4D300802, 0xFF000000, 0x00000001});
    Click(COPY);
    EXPECT_TRUE(changes.empty());

    MyDrawControl same, other;
    std::vector<int> sameChanges, otherChanges;
    same.WhenChange = [&](int v) { sameChanges.push_back(v); };
    other.WhenChange = [&](int v) { otherChanges.push_back(v); };
    same.ShowMenu(true);
    other.ShowMenu(true);
    same.SetSize(8, 2);
    other.SetSize(8, 3);
    QTest::mouseClick(same.Button(PASTE), Qt::LeftButton);
    QTest::mouseClick(other.Button(PASTE), Qt::LeftButton);
    EXPECT_EQ(same.Bitmap().Words(), (std::vector<std::uint32_t>{0xFF000000, 0x00000001}));
    EXPECT_EQ(sameChanges, std::vector<int>{0});
    EXPECT_EQ(other.Bitmap().Words(), std::vector<std::uint32_t>(3, 0));
    EXPECT_TRUE(otherChanges.empty());

    // The clipboard holds a copy: later edits of the source do not reach it.
    Click(CLEAR);
    same.SetSize(8, 2);
    QTest::mouseClick(same.Button(PASTE), Qt::LeftButton);
    EXPECT_EQ(same.Bitmap().Words()[0], 0xFF000000u);
}

TEST_F(MyDrawControlTest, ExportWritesTheMiconTextAndImportReadsIt)
{
    const fs::path dir = FreshTestDir("micon");
    ed->ShowMenu(true);
    ed->SetBitmap({0x4D300802, 0xFF000000, 0x00000000});
    prompts->answer = (dir / "a.micon").string();
    Click(EXPORT);
    EXPECT_EQ(ReadAll(dir / "a.micon"), "0x4D300802, 0xFF000000, 0x00000000");
    EXPECT_EQ(prompts->titles.back(), "store monochrom file");
    EXPECT_NE(prompts->filters.back().find("*.micon"), std::string::npos);

    MyDrawControl other;
    other.SetPrompts(prompts);
    int otherChanges = 0;
    other.WhenChange = [&](int) { ++otherChanges; };
    other.ShowMenu(true);
    QTest::mouseClick(other.Button(IMPORT), Qt::LeftButton);
    EXPECT_EQ(prompts->titles.back(), "Choose monochrom file");
    EXPECT_EQ(other.Bitmap().Width(), 8);
    EXPECT_EQ(other.Bitmap().Height(), 2);
    EXPECT_TRUE(other.Bitmap().Get(0, 0));
    EXPECT_EQ(otherChanges, 0);
    EXPECT_TRUE(prompts->messages.empty());

    // A cancelled chooser does nothing.
    prompts->answer.clear();
    QTest::mouseClick(other.Button(IMPORT), Qt::LeftButton);
    EXPECT_TRUE(prompts->messages.empty());
}

TEST_F(MyDrawControlTest, UnreadableFilesAreReportedAndChangeNothing)
{
    const fs::path dir = FreshTestDir("micon_bad");
    WriteAll(dir / "bad.micon", "0x12345678, 0x0");
    WriteAll(dir / "short.micon", "0x4D300802, 0xFF000000");
    WriteAll(dir / "big.micon", std::string(MonoBitmap::MaxMiconBytes + 1, ' '));
    WriteAll(dir / "bad.png", "not a picture at all");
    ed->SetBitmap({0x4D300801, 0x01000000});
    const auto before = ed->Bitmap().Save();
    for (const char* name : {"bad.micon", "short.micon", "big.micon", "missing.micon"}) {
        EXPECT_FALSE(ed->ImportFile((dir / name).string())) << name;
        EXPECT_EQ(ed->Bitmap().Save(), before);
    }
    for (const char* name : {"bad.png", "missing.png"}) {
        EXPECT_FALSE(ed->LoadPicture((dir / name).string())) << name;
        EXPECT_EQ(ed->Bitmap().Save(), before);
    }
    ASSERT_EQ(prompts->messages.size(), 6u);
    EXPECT_NE(prompts->messages[0].find("bad.micon"), std::string::npos);
    EXPECT_NE(prompts->messages[4].find("bad.png"), std::string::npos);
    EXPECT_TRUE(changes.empty());

    // A file that cannot be written is reported with its path; nothing is left behind.
    EXPECT_FALSE(ed->ExportFile((dir / "no_such_dir" / "x.micon").string()));
    ASSERT_EQ(prompts->messages.size(), 7u);
    EXPECT_NE(prompts->messages[6].find("x.micon"), std::string::npos);
}

TEST_F(MyDrawControlTest, PictureImportThresholdsInEveryFormat)
{
    const fs::path dir = FreshTestDir("pictures");
    // 4 x 2: opaque white, black, (10,10,10), (5,5,5) / white at alpha 127, 126, red, dark red
    QImage img(4, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 255, 255, 255));
    img.setPixel(1, 0, qRgba(0, 0, 0, 255));
    img.setPixel(2, 0, qRgba(10, 10, 10, 255));
    img.setPixel(3, 0, qRgba(5, 5, 5, 255));
    img.setPixel(0, 1, qRgba(255, 255, 255, 127));
    img.setPixel(1, 1, qRgba(255, 255, 255, 126));
    img.setPixel(2, 1, qRgba(255, 0, 0, 255));
    img.setPixel(3, 1, qRgba(16, 0, 0, 255));
    const QString png = QString::fromStdString((dir / "p.png").string());
    ASSERT_TRUE(img.save(png));

    ed->SetSize(6, 3);
    ed->SetBitmap({0x4D300603, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}); // all lit before
    ed->Button(LOAD)->setVisible(true);
    prompts->answer = png.toStdString();
    Click(LOAD);
    EXPECT_EQ(prompts->titles.back(), "Choose bitmap file");
    const bool want[2][4] = {{true, false, true, false}, {true, false, true, false}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ed->Bitmap().Get(x, y), want[y][x]) << x << "," << y;
    // Outside the picture the pixels keep their value.
    EXPECT_TRUE(ed->Bitmap().Get(4, 0));
    EXPECT_TRUE(ed->Bitmap().Get(0, 2));
    EXPECT_EQ(changes, std::vector<int>{0});

    // Every reader of the toolkit: a white square on black reads back as lit on dark.
    QImage square(8, 8, QImage::Format_RGB32);
    square.fill(Qt::black);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            square.setPixel(x, y, qRgb(255, 255, 255));
    for (const char* fmt : {"png", "jpg", "tif", "bmp"}) {
        const QString path = QString::fromStdString((dir / (std::string("sq.") + fmt)).string());
        ASSERT_TRUE(square.save(path, fmt, 100)) << fmt;
        ed->SetSize(8, 8);
        ASSERT_TRUE(ed->LoadPicture(path.toStdString())) << fmt;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(ed->Bitmap().Get(x, y), x >= 2 && x < 6 && y >= 2 && y < 6) << fmt << " " << x << "," << y;
    }
    // The toolkit writes no GIF: one opaque white pixel, palette white and black.
    const unsigned char gif[] = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0,   0,
                                 0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0,    0x3B};
    WriteAll(dir / "w.gif", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
    ed->SetSize(2, 2);
    ASSERT_TRUE(ed->LoadPicture((dir / "w.gif").string()));
    EXPECT_TRUE(ed->Bitmap().Get(0, 0));
    EXPECT_FALSE(ed->Bitmap().Get(1, 0));
    EXPECT_TRUE(prompts->messages.empty());
}

namespace {

std::uint32_t Crc32(const std::string& data)
{
    std::uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string Be32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

} // namespace

TEST_F(MyDrawControlTest, HugeDeclaredPictureIsRefusedBeforeDecoding)
{
    const fs::path dir = FreshTestDir("huge");
    // A PNG header that claims 100000 x 100000 RGB pixels, with no pixels behind it.
    const std::string ihdr = "IHDR" + Be32(100000) + Be32(100000) + std::string("\x08\x02\x00\x00\x00", 5);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + ihdr + Be32(Crc32(ihdr)) + Be32(0) +
                            "IDAT" + Be32(Crc32("IDAT")) + Be32(0) + "IEND" + Be32(Crc32("IEND"));
    WriteAll(dir / "huge.png", png);
    ed->SetSize(8, 8);
    EXPECT_FALSE(ed->LoadPicture((dir / "huge.png").string()));
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_NE(prompts->messages[0].find("too large"), std::string::npos) << prompts->messages[0];
    EXPECT_TRUE(changes.empty());
}

TEST_F(MyDrawControlTest, PaintsCellsWithSharedGridLines)
{
    ed->SetBitmap({0x4D300202, 0x01000000, 0x02000000}); // (0,0) and (1,1) lit
    ed->resize(200, 100);
    QImage img = ed->grab().toImage();
    const QColor lit(0, 0, 128), dark(255, 255, 255), yellow(255, 255, 0);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(1, 1), lit);
    EXPECT_EQ(img.pixelColor(10, 10), lit);
    EXPECT_EQ(img.pixelColor(11, 5), QColor(Qt::black)); // shared border
    EXPECT_EQ(img.pixelColor(12, 12), lit);
    EXPECT_EQ(img.pixelColor(12, 1), dark);
    EXPECT_EQ(img.pixelColor(22, 22), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(23, 23), yellow);
    EXPECT_EQ(img.pixelColor(100, 50), yellow);

    ed->SetUnit(1);
    img = ed->grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), lit);
    EXPECT_EQ(img.pixelColor(1, 0), dark);
    EXPECT_EQ(img.pixelColor(1, 1), lit);
    EXPECT_EQ(img.pixelColor(2, 2), yellow);
}
