// Texts, pictures and racks of the device view in the running program: a
// system file that carries them shows them on the editor's sheet, a stored
// system keeps them, and "Clear System" takes them away.
#include "ProgramFixture.h"
#include "SheetDriving.h"

#include "devices/CDeviceHandler.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PictureCodec.h"
#include "deviceview/ui/PropertiesWindow.h"
#include "deviceview/ui/RackCtrl.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QMenuBar>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <fstream>
#include <iterator>

namespace program {
namespace deviceviewfreeobjects {


std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

QImage Logo()
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(qRgb(10, 120, 200));
    for (int x = 0; x < 40; ++x)
        img.setPixel(x, 10, qRgb(255, 255, 0));
    return img;
}

// The view of another installation's system file, as its editor wrote it.
std::string StoredView()
{
    return "<GUI-Objects><TextCtrl>\r\n\t<Name>Front of house &amp; delay</Name>\r\n"
           "\t<textcol r=\"255\" g=\"0\" b=\"0\"/>\r\n\t<framesize>2</framesize>\r\n"
           "\t<devid>1</devid>\r\n\t<ScreenSizeV cx=\"2\" cy=\"0.5\"/>\r\n\t<PosV x=\"1\" y=\"1\"/>\r\n</TextCtrl>\n"
           "<BitmapCtrl>\r\n\t<Name>Logo</Name>\r\n\t<Filename>logo.png</Filename>\r\n\t<Bild>" +
           PictureCodec::Encode(Logo()) +
           "</Bild>\r\n\t<ScreenSizeV cx=\"0.4\" cy=\"0.2\"/>\r\n\t<PosV x=\"4\" y=\"1\"/>\r\n</BitmapCtrl>\n"
           "<RackCtrl UnitCount=\"12\">\r\n\t<UnitCount>12</UnitCount>\r\n\t<Name>Amp rack</Name>\r\n"
           "\t<ScreenSizeV cx=\"0.6\" cy=\"0.8\"/>\r\n\t<PosV x=\"6\" y=\"3\"/>\r\n</RackCtrl></GUI-Objects>";
}

// The entry of the menu bar's menu, triggered as the user's click does.
bool ClickMenu(Orvilla3& w, const std::string& menuName, const std::string& entry)
{
    QMenu* menu = w.menuBar()->findChild<QMenu*>(QString::fromStdString(menuName + "Menu"));
    if (!menu)
        return false;
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (MenuText(a) == entry && !a->menu()) {
            a->trigger();
            return true;
        }
    return false;
}

bool ClickToolbar(Orvilla3& w, const std::string& label)
{
    QWidget* b = ToolbarButton(w, QString::fromStdString(label));
    if (!b)
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// The view's free objects (texts, pictures, racks) in list order; the
// system's devices have objects of their own beside them.
std::vector<DCtrl*> FreeObjects(Orvilla3Test1& editor)
{
    std::vector<DCtrl*> out;
    for (const QPointer<DCtrl>& p : editor.objects)
        if (p && p->GetDevId() == -1)
            out.push_back(p);
    return out;
}

template <class T> T* ObjectOf(Orvilla3Test1& editor, int i)
{
    const std::vector<DCtrl*> free = FreeObjects(editor);
    return i < static_cast<int>(free.size()) ? qobject_cast<T*>(free[static_cast<std::size_t>(i)]) : nullptr;
}

// The "Items" row of the object type, -1 when none.
int ItemsRowOf(Orvilla3Test1& editor, const QString& type)
{
    for (int r = 0; r < editor.ItemsGrid().rowCount(); ++r)
        if (editor.ItemsGrid().item(r, 2)->text() == type)
            return r;
    return -1;
}

using DeviceViewFreeObjectsTest = ProgramTest;

TEST_F(DeviceViewFreeObjectsTest, ASystemFileBringsItsTextsPicturesAndRacksOntoTheSheetAndKeepsThem)
{
    login->mode = 0;
    login->debug = true; // plain system files
    login->password = kDebugPassword;
    prompts.answer = true;
    prompts.answers[kStoreQuestion] = false;
    prompts.saveAs = home / "stage.dsy";
    ASSERT_TRUE(StartDevices({{"127.1.85.2", 112}}));
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_EQ(w.System().GetDeviceCount(), 1);

        // The system with the view of another installation's file.
        ASSERT_TRUE(ClickMenu(w, "File", "Export System"));
        std::string text = ReadText(home / "stage.dsy");
        const std::size_t at = text.find("<GUI-Objects></GUI-Objects>");
        ASSERT_NE(at, std::string::npos) << "an empty view writes an empty element";
        text.replace(at, std::string("<GUI-Objects></GUI-Objects>").size(), StoredView());
        std::ofstream(home / "shared.dsy", std::ios::binary) << text;

        prompts.openFile = home / "shared.dsy";
        ASSERT_TRUE(ClickToolbar(w, "Import System"));
        // The texts, the picture, the rack, and the object of the system's device.
        ASSERT_TRUE(WaitUntil([&] { return FreeObjects(*editor).size() == 3 && editor->objects.size() == 4; }))
            << editor->objects.size() << " objects, " << w.System().GetDeviceCount() << " devices; "
            << (prompts.warned.empty() ? std::string() : prompts.warned.back());
        auto* label = ObjectOf<BeschriftungCtrl>(*editor, 0);
        auto* picture = ObjectOf<BildCtrl>(*editor, 1);
        auto* rack = ObjectOf<RackCtrl>(*editor, 2);
        ASSERT_TRUE(label && picture && rack);
        EXPECT_EQ(label->GetName(), "Front of house & delay");
        EXPECT_EQ(label->GetDevId(), -1) << "a text is never a device";
        EXPECT_EQ(label->GetTextColor(), QColor(255, 0, 0));
        EXPECT_EQ(picture->picture.convertToFormat(QImage::Format_RGB32), Logo());
        EXPECT_EQ(rack->unitCount, 12);
        EXPECT_EQ(rack->GetName(), "Amp rack");
        // On the sheet at the editor's scale, listed in its "Items" pane.
        const float s = editor->Canvas().scale;
        EXPECT_EQ(label->parentWidget(), &editor->Canvas());
        EXPECT_EQ(label->geometry(),
                  QRect(static_cast<int>(s), static_cast<int>(s), static_cast<int>(2 * s), static_cast<int>(0.5f * s)));
        EXPECT_EQ(editor->ItemsGrid().rowCount(), 4);
        const int rackRow = ItemsRowOf(*editor, "RackCtrl");
        ASSERT_GE(rackRow, 0);
        EXPECT_EQ(editor->ItemsGrid().item(rackRow, 3)->text(), "Amp rack");

        // Stored again: the devices and the same view.
        prompts.saveAs = home / "again.dsy";
        ASSERT_TRUE(ClickMenu(w, "File", "Export System"));
        const std::string again = ReadText(home / "again.dsy");
        EXPECT_NE(again.find("<device "), std::string::npos);
        const std::size_t view = again.find("<GUI-Objects>");
        ASSERT_NE(view, std::string::npos);
        const std::string element = again.substr(view);
        const std::size_t t = element.find("<TextCtrl>"), b = element.find("<BitmapCtrl>"),
                          r = element.find("<RackCtrl UnitCount=\"12\">");
        ASSERT_TRUE(t != std::string::npos && b != std::string::npos && r != std::string::npos) << element;
        EXPECT_TRUE(t < b && b < r) << "list order";
        EXPECT_NE(element.find("<Name>Front of house &amp; delay</Name>"), std::string::npos);
        EXPECT_NE(element.find("<Name>Amp rack</Name>"), std::string::npos);
        EXPECT_NE(element.find("<Bild>" + PictureCodec::Encode(picture->picture) + "</Bild>"), std::string::npos);

        // Loaded once more, the view is the same, not doubled.
        prompts.openFile = home / "again.dsy";
        ASSERT_TRUE(ClickToolbar(w, "Import System"));
        ASSERT_TRUE(WaitUntil([&] { return FreeObjects(*editor).size() == 3 && editor->objects.size() == 4; }));
        EXPECT_EQ(editor->ToXml(), element);

        ASSERT_TRUE(ClickMenu(w, "System", "Clear System"));
        EXPECT_TRUE(WaitUntil([&] { return editor->objects.empty(); }));
        EXPECT_EQ(editor->ItemsGrid().rowCount(), 0);
    });
}

// A view of count text labels on a grid over the whole sheet.
std::string LabelGrid(int count)
{
    std::string xml = "<GUI-Objects>";
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const double cell = 9.8 / side;
    for (int i = 0; i < count; ++i) {
        xml += "<TextCtrl>\n\t<Name>L" + std::to_string(i) + "</Name>\n\t<ScreenSizeV cx=\"" +
               std::to_string(cell * 0.8) + "\" cy=\"" + std::to_string(cell * 0.5) + "\"/>\n\t<PosV x=\"" +
               std::to_string(cell * (i % side)) + "\" y=\"" + std::to_string(cell * (i / side)) +
               "\"/>\n</TextCtrl>\n";
    }
    return xml + "</GUI-Objects>";
}

// The plain system file the program exported, with its view replaced.
std::string WithView(const std::string& exported, const std::string& view)
{
    std::string text = exported;
    const std::size_t at = text.find("<GUI-Objects></GUI-Objects>");
    if (at == std::string::npos)
        return {};
    return text.replace(at, std::string("<GUI-Objects></GUI-Objects>").size(), view);
}

class DeviceViewBoundsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        login->mode = 0;
        login->debug = true; // plain system files
        login->password = kDebugPassword;
        prompts.answer = true;
        prompts.answers[kStoreQuestion] = false;
        prompts.saveAs = home / "empty.dsy";
    }
    // The file the toolbar's "Import System" reads, holding the view.
    bool Import(Orvilla3& w, const std::string& name, const std::string& view)
    {
        const std::string text = WithView(exported, view);
        if (text.empty())
            return false;
        std::ofstream(home / name, std::ios::binary) << text;
        prompts.openFile = home / name;
        return ClickToolbar(w, "Import System");
    }
    bool Export(Orvilla3& w)
    {
        if (!ClickMenu(w, "File", "Export System"))
            return false;
        exported = ReadText(home / "empty.dsy");
        return !exported.empty();
    }
    std::string exported;
};

// The most objects a view holds are read, listed, and painted whole at the
// smallest zoom (every object in sight, the deepest the toolkit's painting
// goes), then at each zoom of the shortcuts, scrolled to the far corner;
// one object more is refused as a damaged file, and the view on the sheet
// stays as it was.
TEST_F(DeviceViewBoundsTest, TheMostObjectsAViewHoldsAreShownScrolledAndZoomedAndOneMoreIsRefused)
{
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Export(w));
        constexpr int most = DeviceViewItems::MAX_VIEW_OBJECTS;
        ASSERT_TRUE(Import(w, "most.dsy", LabelGrid(most)));
        ASSERT_TRUE(WaitUntil([&] { return editor->objects.size() == most; }, kTestWaitLong))
            << editor->objects.size() << " objects; " << (prompts.shown.empty() ? "" : prompts.shown.back());
        EXPECT_EQ(editor->ItemsGrid().rowCount(), most);

        editor->SetZoom(0);
        const QImage whole = editor->Canvas().grab().toImage();
        EXPECT_FALSE(whole.isNull());
        AutoScrollerZy& scroller = editor->Scroller();
        for (const double level : Orvilla3Test1::ShortcutZooms) {
            SCOPED_TRACE(level);
            editor->SetZoom(level);
            for (const double part : {0.0, 0.5, 1.0}) {
                scroller.horizontalScrollBar()->setValue(
                    static_cast<int>(part * scroller.horizontalScrollBar()->maximum()));
                scroller.verticalScrollBar()->setValue(static_cast<int>(part * scroller.verticalScrollBar()->maximum()));
                QCoreApplication::processEvents();
                EXPECT_FALSE(scroller.viewport()->grab().isNull());
            }
        }
        EXPECT_EQ(editor->objects.size(), most);

        const std::size_t shownBefore = prompts.shown.size();
        ASSERT_TRUE(Import(w, "more.dsy", LabelGrid(most + 1)));
        ASSERT_TRUE(WaitUntil([&] { return prompts.shown.size() > shownBefore; }));
        // The message names the file and why it is refused.
        const std::string& refused = prompts.shown.back();
        EXPECT_EQ(refused.rfind("Error on loading system file: ", 0), 0u) << refused;
        EXPECT_NE(refused.find("more.dsy\n"), std::string::npos) << refused;
        EXPECT_NE(refused.find("device view objects, more than the view holds"), std::string::npos) << refused;
        EXPECT_EQ(editor->objects.size(), most) << "the current system stays";
        ASSERT_FALSE(editor->objects.empty());
        EXPECT_EQ(qobject_cast<BeschriftungCtrl*>(editor->objects.back().data())->GetName(),
                  QString("L%1").arg(most - 1));
    });
}

// Pictures of one view share a budget of pixels: four of the largest
// pictures take more than it holds, so the fourth is left out, named in the
// editor's status bar; the text label after it is read.
TEST_F(DeviceViewBoundsTest, PicturesPastTheViewsPixelBudgetAreLeftOutByNameAndTheRestLoads)
{
    QImage large(6000, 4000, QImage::Format_RGB32);
    large.fill(qRgb(200, 180, 20));
    const std::string text = PictureCodec::Encode(large);
    large = QImage();
    ASSERT_GT(4 * 24'000'000LL, PictureCodec::ViewPixels);
    std::string view = "<GUI-Objects>";
    for (const char* name : {"Stage", "Hall", "Roof", "Dome"})
        view += std::string("<BitmapCtrl><Name>") + name + "</Name><Bild>" + text +
                "</Bild><ScreenSizeV cx=\"3\" cy=\"2\"/></BitmapCtrl>";
    view += "<TextCtrl><Name>After</Name><PosV x=\"1\" y=\"8\"/></TextCtrl></GUI-Objects>";

    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Export(w));
        ASSERT_TRUE(Import(w, "pictures.dsy", view));
        ASSERT_TRUE(WaitUntil([&] { return FreeObjects(*editor).size() == 5; }, kTestWaitLong))
            << (prompts.shown.empty() ? "" : prompts.shown.back());
        std::vector<QSize> sizes;
        for (int i = 0; i < 4; ++i) {
            auto* picture = ObjectOf<BildCtrl>(*editor, i);
            ASSERT_NE(picture, nullptr);
            sizes.push_back(picture->picture.size());
        }
        EXPECT_EQ(sizes, (std::vector<QSize>{QSize(6000, 4000), QSize(6000, 4000), QSize(6000, 4000), QSize(0, 0)}));
        EXPECT_NE(ObjectOf<BildCtrl>(*editor, 3)->PictureError().indexOf("pixels left"), -1)
            << ObjectOf<BildCtrl>(*editor, 3)->PictureError().toStdString();
        auto* label = ObjectOf<BeschriftungCtrl>(*editor, 4);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetName(), "After");
        auto* status = editor->findChild<QStatusBar*>("DeviceViewStatus");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->currentMessage(), "Pictures not shown: 'Dome'");
    });
}

// The picture file's drop onto the sheet, as the user's drag of the file does.
bool DropPictureFile(Orvilla3Test1& editor, const std::filesystem::path& file, QPoint at)
{
    QMimeData clip;
    clip.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    return sheet::DropOnSheet(editor, clip, at);
}

// The user's pictures fill the view's budget to the last pixel: the editor
// takes them, refuses one pixel more however it is offered (a dropped file,
// a file chosen for a picture) with a message, and the stored system reads
// back with every picture whole.
TEST_F(DeviceViewBoundsTest, PicturesUpToTheViewsBudgetAreStoredAndReadBackWholeAndOneMoreIsRefused)
{
    // Three of the largest pictures fill the budget exactly.
    ASSERT_EQ(3 * 24'000'000LL, PictureCodec::ViewPixels);
    const std::filesystem::path largeFile = home / "large.png", smallFile = home / "small.png";
    {
        QImage large(6000, 4000, QImage::Format_RGB32);
        large.fill(qRgb(30, 90, 160));
        ASSERT_TRUE(large.save(QString::fromStdString(largeFile.string())));
        QImage small(1, 1, QImage::Format_RGB32);
        small.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(small.save(QString::fromStdString(smallFile.string())));
    }
    const std::string refusal = Orvilla3Test1::kPicturesFull.arg(1).arg(1).arg(PictureCodec::ViewPixels).arg(0).toStdString();
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        const float s = editor->Canvas().scale;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(DropPictureFile(*editor, largeFile, QPoint(int((1 + 3 * i) * s), int(1 * s)))) << i;
        ASSERT_EQ(FreeObjects(*editor).size(), 3u);

        {
            BoxAnswer told;
            EXPECT_FALSE(DropPictureFile(*editor, smallFile, QPoint(int(1 * s), int(6 * s))));
            ASSERT_TRUE(WaitUntil([&] { return told.answered; })) << "the refusal was silent";
            EXPECT_EQ(told.text, refusal);
            EXPECT_EQ(FreeObjects(*editor).size(), 3u);
        }
        {
            ASSERT_TRUE(sheet::ChooseFromAddMenu(*editor, QPoint(int(5 * s), int(6 * s)), {"Add Primitives", "Add Bitmap"}));
            auto* empty = ObjectOf<BildCtrl>(*editor, 3);
            ASSERT_NE(empty, nullptr);
            DParentCtrl::Selection selected{empty};
            editor->Canvas().SelectObjects(&selected);
            BoxAnswer told;
            sheet::TypeInto(sheet::RowEditor<QWidget>(editor->PropsWindow(), "Filename")->findChild<QLineEdit*>(),
                            QString::fromStdString(smallFile.string()));
            ASSERT_TRUE(WaitUntil([&] { return told.answered; })) << "the refusal was silent";
            EXPECT_EQ(told.text, refusal);
            EXPECT_TRUE(empty->picture.isNull());
        }

        prompts.saveAs = home / "pictures.dsy";
        ASSERT_TRUE(ClickMenu(w, "File", "Export System"));
        std::vector<QPointer<DCtrl>> before;
        for (DCtrl* o : FreeObjects(*editor))
            before.emplace_back(o);
        prompts.openFile = home / "pictures.dsy";
        ASSERT_TRUE(ClickToolbar(w, "Import System"));
        ASSERT_TRUE(WaitUntil(
            [&] {
                return std::none_of(before.begin(), before.end(),
                                    [](const QPointer<DCtrl>& p) { return !p.isNull(); }) &&
                       FreeObjects(*editor).size() == 4;
            },
            kTestWaitLong))
            << (prompts.shown.empty() ? "" : prompts.shown.back());
        std::vector<QSize> sizes;
        for (int i = 0; i < 4; ++i)
            sizes.push_back(ObjectOf<BildCtrl>(*editor, i) ? ObjectOf<BildCtrl>(*editor, i)->picture.size() : QSize(-9, -9));
        EXPECT_EQ(sizes, (std::vector<QSize>{QSize(6000, 4000), QSize(6000, 4000), QSize(6000, 4000), QSize(0, 0)}));
        EXPECT_TRUE(editor->findChild<QStatusBar*>("DeviceViewStatus")->currentMessage().isEmpty());
    });
}

// The editor adds objects up to the most a system file keeps, refuses one
// more on every way of adding with a message, and the stored view reads
// back whole.
TEST_F(DeviceViewBoundsTest, TheEditorAddsObjectsUpToTheMostAFileKeepsAndTheStoredViewReadsBackWhole)
{
    constexpr int most = DeviceViewItems::MAX_VIEW_OBJECTS;
    const std::filesystem::path pictureFile = home / "logo.png", viewFile = home / "one.xml";
    ASSERT_TRUE(Logo().save(QString::fromStdString(pictureFile.string())));
    std::ofstream(viewFile) << LabelGrid(1);
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Export(w));
        ASSERT_TRUE(Import(w, "almost.dsy", LabelGrid(most - 1)));
        ASSERT_TRUE(WaitUntil([&] { return FreeObjects(*editor).size() == most - 1; }, kTestWaitLong))
            << FreeObjects(*editor).size() << " objects; " << (prompts.shown.empty() ? "" : prompts.shown.back());
        const float s = editor->Canvas().scale;
        const QPoint at(int(5 * s), int(5 * s));
        ASSERT_TRUE(sheet::ChooseFromAddMenu(*editor, at, {"Add Primitives", "Add Text"}));
        ASSERT_EQ(FreeObjects(*editor).size(), most);

        const struct {
            const char* way;
            std::function<void()> add;
        } ways[] = {
            {"Add Text", [&] { sheet::ChooseFromAddMenu(*editor, at, {"Add Primitives", "Add Text"}); }},
            {"Add Bitmap", [&] { sheet::ChooseFromAddMenu(*editor, at, {"Add Primitives", "Add Bitmap"}); }},
            {"a dropped picture", [&] { DropPictureFile(*editor, pictureFile, at); }},
            {"a dropped view", [&] { DropPictureFile(*editor, viewFile, at); }},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.way);
            BoxAnswer told;
            way.add();
            ASSERT_TRUE(WaitUntil([&] { return told.answered; })) << "the refusal was silent";
            EXPECT_EQ(told.text, Orvilla3Test1::kViewFull.arg(most).toStdString());
            EXPECT_EQ(FreeObjects(*editor).size(), most);
        }

        ASSERT_TRUE(Export(w));
        const QPointer<DCtrl> first = FreeObjects(*editor).front();
        prompts.openFile = home / "empty.dsy";
        ASSERT_TRUE(ClickToolbar(w, "Import System"));
        ASSERT_TRUE(WaitUntil([&] { return first.isNull() && FreeObjects(*editor).size() == most; }, kTestWaitLong))
            << FreeObjects(*editor).size() << " objects; " << (prompts.shown.empty() ? "" : prompts.shown.back());
        auto* last = ObjectOf<BeschriftungCtrl>(*editor, most - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->GetName(), "Static Text Ctrl");
    });
}

// A file that is no picture, given as a picture's file, is refused with a
// message naming it; the picture and its file name stay as they were.
TEST_F(DeviceViewBoundsTest, AFileThatIsNoPictureGivenForAPictureIsRefusedWithAMessage)
{
    std::ofstream(home / "notes.png", std::ios::binary) << "these are notes, not a picture";
    const std::string view = "<GUI-Objects><BitmapCtrl><Name>Logo</Name><Filename>logo.png</Filename><Bild>" +
                             PictureCodec::Encode(Logo()) +
                             "</Bild><ScreenSizeV cx=\"2\" cy=\"1\"/></BitmapCtrl></GUI-Objects>";
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Export(w));
        ASSERT_TRUE(Import(w, "picture.dsy", view));
        ASSERT_TRUE(WaitUntil([&] { return FreeObjects(*editor).size() == 1; }));
        auto* picture = ObjectOf<BildCtrl>(*editor, 0);
        ASSERT_NE(picture, nullptr);
        DParentCtrl::Selection selected{picture};
        editor->Canvas().SelectObjects(&selected);
        PropertiesWindow& pane = editor->PropsWindow();
        QWidget* row = pane.EditorAt(pane.FindRow("Filename"));
        ASSERT_NE(row, nullptr) << "the picture has no Filename row";
        auto* field = row->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);

        const QString notes = QString::fromStdString((home / "notes.png").string());
        BoxAnswer told;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, notes);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] { return told.answered; })) << "the refusal was silent";
        EXPECT_EQ(told.text, PropertiesWindow::kNotAPicture.arg(notes).toStdString());
        EXPECT_EQ(picture->GetFilename(), "logo.png");
        EXPECT_EQ(picture->picture.convertToFormat(QImage::Format_RGB32), Logo());
        EXPECT_EQ(field->text(), "logo.png");
    });
}

} // namespace deviceviewfreeobjects
} // namespace program
