// The sample installation's device-type table and style are current and load.

#include "app/ProgramStyle.h"
#include "app/core/ProductNames.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/SecretSettings.h"

#include <QImage>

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
