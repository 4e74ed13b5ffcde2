#include "foundation/ui/DeEncrypter.h"
#include "foundation/CryptClass2.h"
#include "foundation/SharedRoutines.h"

#include <QTest>
#include "TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The dialog with its choosers and message box answered by the test.
struct DialogFixture {
    DialogFixture()
    {
        root = FreshTestDir("deencrypter");
        fs::create_directories(root / "out");
        std::ofstream(root / "plain.xml", std::ios::binary) << "<objects/>";
        DeEncrypterHost host;
        host.isDebugMode = [this] { return debug; };
        host.runtimeFileKey = [] { return std::string("VEXMORNMaker"); };
        host.selectFiles = [this](QWidget*, const std::string& title, const std::string&) {
            titles.push_back(title);
            return files;
        };
        host.selectDirectory = [this](QWidget*, const std::string& title, const std::string&) {
            titles.push_back(title);
            return dir;
        };
        host.message = [this](QWidget*, const std::string& text) { messages.push_back(text); };
        dlg.Init(host);
    }
    std::string Log() const { return dlg.info->toPlainText().toStdString(); }

    fs::path root;
    bool debug = false;
    std::vector<std::string> files;
    std::string dir;
    std::vector<std::string> titles, messages;
    DeEncrypter dlg;
};

std::string Crypt(const std::string& in, const std::string& key)
{
    std::string out;
    CryptClass2::CryptData(out, in, key);
    return out;
}

} // namespace

TEST(DeEncrypter, LayoutTextsAndSize)
{
    DialogFixture f;
    EXPECT_EQ(f.dlg.windowTitle(), "Encryption Dialog");
    EXPECT_EQ(f.dlg.size(), QSize(444, 456));
    EXPECT_EQ(f.dlg.encrypt->text(), "Encrypt File(s)");
    EXPECT_EQ(f.dlg.decrypt->text(), "Decrypt File(s)");
    EXPECT_EQ(f.dlg.zyrencrypt->text(), "Encrypt File(s)");
    EXPECT_EQ(f.dlg.zyrdecrypt->text(), "Decrypt File(s)");
    EXPECT_EQ(f.dlg.keepfname->text(), "Keep Filename");
    EXPECT_EQ(f.dlg.clear->text(), "Clear");
    EXPECT_EQ(f.dlg.exit->text(), "Close");
    EXPECT_EQ(f.dlg.heading->text(), "En-/ Decrypt Files");
    EXPECT_EQ(f.dlg.oemLabel->text(), "OEM");
    EXPECT_EQ(f.dlg.zyrLabel->text(), "ZYR");
    EXPECT_EQ(f.dlg.note->text(), "Encrypt files for user mode or decrypt files to edit.");
}

TEST(DeEncrypter, OutsideDebugModeTheFixedKeyIsRefused)
{
    DialogFixture f;
    f.dlg.show();
    EXPECT_TRUE(f.dlg.zyrencrypt->isHidden());
    EXPECT_TRUE(f.dlg.zyrdecrypt->isHidden());
    f.files = {(f.root / "plain.xml").string()};
    f.dir = (f.root / "out").string();
    f.dlg.CryptFilesChecked(true);
    f.dlg.CryptFilesChecked(false);
    EXPECT_EQ(f.messages,
              (std::vector<std::string>{"encrypt object list not allowed", "encrypt object list not allowed"}));
    EXPECT_TRUE(f.titles.empty());
    EXPECT_TRUE(fs::is_empty(f.root / "out"));
    f.dlg.hide();
}

TEST(DeEncrypter, ButtonsConvertWithTheirKeysAndTheLogStaysUntilCleared)
{
    DialogFixture f;
    f.debug = true;
    f.dlg.show();
    EXPECT_FALSE(f.dlg.zyrencrypt->isHidden());
    const std::string plain = (f.root / "plain.xml").string();
    f.files = {plain};
    f.dir = (f.root / "out").string();

    QTest::mouseClick(f.dlg.encrypt, Qt::LeftButton);
    EXPECT_EQ(f.titles,
              (std::vector<std::string>{"Select files to Encrypt",
                                        "Select directory where to put Encrypted files (same file name used)"}));
    EXPECT_EQ(LoadTextFile((f.root / "out" / "plain.xml$").string()), Crypt("<objects/>", "VEXMORNMaker"));

    f.dlg.keepfname->setChecked(true);
    QTest::mouseClick(f.dlg.zyrencrypt, Qt::LeftButton);
    EXPECT_EQ(LoadTextFile((f.root / "out" / "plain.xml").string()), Crypt("<objects/>", "KRV-TELAQUINO4857"));

    // Deciphering the run-time enciphered file with its key gives the plain text back.
    f.files = {(f.root / "out" / "plain.xml$").string()};
    f.dir = (f.root / "back").string();
    fs::create_directories(f.dir);
    QTest::mouseClick(f.dlg.decrypt, Qt::LeftButton);
    EXPECT_EQ(f.titles.back(), "Select directory where to put Decrypted files (same file name used)");
    EXPECT_EQ(LoadTextFile((f.root / "back" / "plain.xml$").string()), "<objects/>");

    const std::string log = f.Log();
    EXPECT_NE(log.find("Processing: (1/1) " + plain), std::string::npos);
    EXPECT_NE(log.find(">> dest saved to " + (f.root / "out" / "plain.xml").string()), std::string::npos);
    EXPECT_NE(log.find(">> dest saved to " + (f.root / "back" / "plain.xml$").string()), std::string::npos);

    // Cancelling either chooser logs "Canceled" and converts nothing.
    f.dir.clear();
    QTest::mouseClick(f.dlg.zyrdecrypt, Qt::LeftButton);
    f.files.clear();
    QTest::mouseClick(f.dlg.encrypt, Qt::LeftButton);
    const QString text = f.dlg.info->toPlainText();
    EXPECT_TRUE(text.endsWith("CanceledCanceled")) << text.right(40).toStdString();

    QTest::mouseClick(f.dlg.clear, Qt::LeftButton);
    EXPECT_TRUE(f.dlg.info->toPlainText().isEmpty());
    QTest::mouseClick(f.dlg.exit, Qt::LeftButton);
    EXPECT_FALSE(f.dlg.isVisible());
}
