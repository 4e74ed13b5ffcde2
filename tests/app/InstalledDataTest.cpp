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
    t.ImportIcons(kData,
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
    EXPECT_FALSE(QImage(QString::fromStdString((kData / style.child("Logo").attribute("image").value()).string()))
                     .isNull());
}
