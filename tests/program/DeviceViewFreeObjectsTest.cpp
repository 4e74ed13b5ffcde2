// Texts, pictures and racks of the device view in the running program: a
// system file that carries them shows them on the editor's sheet, a stored
// system keeps them, and "Clear System" takes them away.
#include "ProgramFixture.h"

#include "devices/CDeviceHandler.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PictureCodec.h"
#include "deviceview/ui/RackCtrl.h"

#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>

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
        if (a->text().toStdString() == entry && !a->menu()) {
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
        ASSERT_EQ(w.GetDeviceCount(), 1);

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
        ASSERT_TRUE(RunEventsUntil([&] { return FreeObjects(*editor).size() == 3 && editor->objects.size() == 4; }))
            << editor->objects.size() << " objects, " << w.GetDeviceCount() << " devices; "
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
        ASSERT_TRUE(RunEventsUntil([&] { return FreeObjects(*editor).size() == 3 && editor->objects.size() == 4; }));
        EXPECT_EQ(editor->ToXml(), element);

        ASSERT_TRUE(ClickMenu(w, "System", "Clear System"));
        EXPECT_TRUE(RunEventsUntil([&] { return editor->objects.empty(); }));
        EXPECT_EQ(editor->ItemsGrid().rowCount(), 0);
    });
}

} // namespace deviceviewfreeobjects
} // namespace program
