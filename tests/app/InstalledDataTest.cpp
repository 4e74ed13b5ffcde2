// The sample installation's device-type table and style are current and load.

#include "app/ProgramStyle.h"
#include "app/core/ProductNames.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/SecretSettings.h"
#include "model/ObjectT.h"
#include "model/ObjectXml.h"

#include <QImage>

#include <map>
#include <set>

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace {

const fs::path kData = VELTANO_DATA_DIR;

} // namespace

TEST(InstalledData, TheEncipheredTableHoldsItsSourceAndEveryTypeHasItsPictures)
{
    std::string source;
    ASSERT_TRUE(LoadFileBounded(kData / "productname2.source.xml", source, MaxProductFileBytes));
    PRODUCTNAMES expected;
    ASSERT_TRUE(expected.LoadXmlText(source));
    const std::string key = SecretSettings().RuntimeFileKey("Veltano Sample");
    PRODUCTNAMES t;
    ASSERT_EQ(LoadProductTableFrom(kData, false, key, t), ProductLoadResult::Loaded)
        << "run identtool products after editing the source";
    ASSERT_EQ(t.GetCount(), 9);
    ASSERT_EQ(t.ToXmlText(), expected.ToXmlText()) << "productname2.xml$ is not current";
    t.ImportIcons(
        kData,
        [](const fs::path& p) -> std::shared_ptr<const void> {
            QImage img(QString::fromStdString(p.string()));
            return img.isNull() ? nullptr : std::make_shared<const QImage>(img);
        },
        0);
    for (int i = 0; i < t.GetCount(); ++i) {
        EXPECT_EQ(t[i].IconPath.parent_path().filename(), t[i].ProductName);
        EXPECT_NE(t[i].ExtendedDatas.Picture, nullptr) << t[i].ProductName;
    }
    for (const char* name : {"deficon.png", "defdevice.png"})
        EXPECT_FALSE(QImage(QString::fromStdString((kData / "Grafik" / name).string())).isNull()) << name;
}

TEST(InstalledData, TheStyleFileHasAStyleElementWhosePicturesAreInstalled)
{
    std::string text;
    ASSERT_TRUE(LoadFileBounded(kData / "#GUI" / "style.xml", text, 1 << 20));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    const pugi::xml_node style = FindStyleElement(doc);
    ASSERT_TRUE(style);
    for (const auto& a : style.child("Button").attributes())
        if (std::string(a.name()).rfind("im", 0) == 0) {
            EXPECT_FALSE(QImage(QString::fromStdString((kData / a.value()).string())).isNull()) << a.value();
        }
    EXPECT_FALSE(
        QImage(QString::fromStdString((kData / style.child("Logo").attribute("image").value()).string())).isNull());
}

namespace {

// Every control of a shipped screen with the device type it is made for.
struct ShippedControl {
    int type = 0;
    std::string kind;
    std::string screen;
};

std::vector<ShippedControl> ShippedControls(int& screens)
{
    std::vector<ShippedControl> out;
    screens = 0;
    const std::string key = SecretSettings().RuntimeFileKey("Veltano Sample");
    for (const auto& e : fs::directory_iterator(kData / "#GUI")) {
        const std::string name = e.path().filename().string();
        if (name.size() < 5 || name.substr(name.size() - 5) != ".xml$")
            continue;
        std::string content, text;
        EXPECT_TRUE(LoadFileBounded(e.path(), content, 1 << 24)) << name;
        EXPECT_EQ(CryptClass2::CryptData(text, content, key), 0) << name;
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(text.c_str())) << name;
        const int type = doc.select_node("//deviceinfo/type").node().text().as_int();
        ++screens;
        for (const pugi::xpath_node& c : doc.select_nodes("//control"))
            out.push_back({type, c.node().attribute("type").value(), name});
    }
    return out;
}

} // namespace

// The preset list reads (5, 15) as its slot table and the names of each slot;
// the beam view reads the array's height and position in thousandths of the
// length unit. The shipped lists hold what the screens that show them read.
TEST(InstalledData, TheObjectsTheShippedScreensReadHoldWhatTheirControlsExpect)
{
    std::string lists;
    ASSERT_TRUE(LoadFileBounded(kData / "Veltano_NoDante.xml", lists, 1 << 26));
    DeviceObjectMap types;
    ASSERT_GE(ParseObjectListFile(types, lists, 0xFFFFFFFFu, nullptr, true), 0);
    ASSERT_EQ(types.GetCount(), 9);

    int screens = 0;
    std::map<int, int> presetLists;
    std::set<int> screenTypes;
    for (const ShippedControl& c : ShippedControls(screens)) {
        screenTypes.insert(c.type);
        if (c.kind != "PRESET")
            continue;
        ++presetLists[c.type];
        const ObjectList* list = types.Find(static_cast<uint32_t>(c.type));
        ASSERT_NE(list, nullptr) << c.screen;
        const auto* table = list->FindT<char>(ObjectKey::Make(5, 15));
        ASSERT_NE(table, nullptr) << c.screen << ": (5, 15) is no slot table";
        ASSERT_GE(table->GetCount(), 2) << c.screen;
        EXPECT_TRUE(table->IsReadable()) << c.screen;
        for (int k = 1; k < table->GetCount(); ++k)
            for (int name : {9 + k, 399 + k, 499 + k})
                EXPECT_NE(list->FindT<char>(ObjectKey::Make(9, static_cast<uint16_t>(name))), nullptr)
                    << c.screen << ": name (9, " << name << ") of slot " << k;
    }
    // Four screens per device type, beside the group screens.
    EXPECT_GE(screens, 36);
    for (int i = 0; i < types.GetCount(); ++i)
        EXPECT_EQ(screenTypes.count(static_cast<int>(types.GetKey(i))), 1u) << types.GetKey(i);
    // The types without speakers choose presets with the preset list; the
    // others keep the speaker of output 2 at (5, 15).
    for (int type : {99, 106, 112, 118, 125, 126})
        EXPECT_EQ(presetLists[type], 3) << type;
    for (int type : {114, 120, 121}) {
        EXPECT_EQ(presetLists.count(type), 0u) << type;
        EXPECT_NE(types.Find(static_cast<uint32_t>(type))->FindT<int>(ObjectKey::Make(5, 15)), nullptr) << type;
    }

    int arrays = 0;
    for (int i = 0; i < types.GetCount(); ++i)
        for (uint16_t sid : {12, 13}) {
            const auto* o = types[i].FindT<int>(ObjectKey::Make(15, sid));
            if (!o)
                continue;
            ++arrays;
            // Read as thousandths, the range spans a venue's heights and depths.
            EXPECT_GE(o->max() * 0.001, 20.0) << types.GetKey(i) << " (15, " << sid << ")";
            EXPECT_GE(o->def() * 0.001, 0.5) << types.GetKey(i) << " (15, " << sid << ")";
            EXPECT_LE(o->def(), o->max());
        }
    EXPECT_EQ(arrays, 6); // both objects of the three line-array types
}

#include "app/Orvilla3.h"
#include "controls/StylerSkin.h"
#include "guiobjects/ImageCache.h"
#include "platform/ProgramDir.h"

#include "AppTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A window of buttons, edit fields and the logo before and after the sample
// style; with VELTANO_SHOTS set, both looks are saved there as PNG files.
TEST(InstalledData, TheSampleStyleRecoloursButtonsEditFieldsAndShowsTheLogo)
{
    SetProgramDirOverride(kData);
    ImageCache cache;
    ImageCache::Install(&cache);
    std::string text;
    ASSERT_TRUE(LoadFileBounded(kData / "#GUI" / "style.xml", text, 1 << 20));
    {
        RecordingPrompts prompts;
        ProgramGuiThread gui;
        Orvilla3 main(prompts);
        StylerSkin::ApplyStandard();
        QWidget w;
        auto* box = new QVBoxLayout(&w);
        box->addWidget(new QPushButton("Connect"));
        box->addWidget(new QPushButton("Store"));
        box->addWidget(new QLineEdit("Vorn24"));
        box->addWidget(new QLineEdit("192.168.0.10"));
        auto* logo = new QLabel;
        box->addWidget(logo);
        w.resize(320, 220);
        w.show();
        const QPixmap before = w.grab();

        main.SetStyleText(text, false);
        logo->setPixmap(QPixmap::fromImage(main.GetProgramStyle().Logo));
        w.setPalette(QApplication::palette());
        const QPixmap after = w.grab();

        EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(214, 222, 232));
        EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Base), QColor(250, 251, 253));
        EXPECT_FALSE(main.GetProgramStyle().Logo.isNull());
        EXPECT_EQ(main.GetProgramStyle().button[2].state.pixelColor(0, 0), QColor(255, 128, 0));
        EXPECT_FALSE(main.GetProgramStyle().button[0].state.isNull());
        EXPECT_NE(before.toImage(), after.toImage());
        if (const char* shots = std::getenv("VELTANO_SHOTS")) {
            before.save(QString::fromStdString((fs::path(shots) / "style_before.png").string()));
            after.save(QString::fromStdString((fs::path(shots) / "style_after.png").string()));
        }
    }
    ImageCache::Install(nullptr);
    SetProgramDirOverride({});
}
