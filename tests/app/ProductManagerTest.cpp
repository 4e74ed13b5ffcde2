// The product manager window on the sample table: what the grid shows, what
// the buttons do to the working copy, and a save on a copy of the installation.

#include "app/MainInstalled.h"
#include "app/MainProducts.h"
#include "app/Orvilla3.h"
#include "app/ProductManagerC.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "deviceview/ui/DeviceSettingsC.h"
#include "foundation/ui/QtGuiThread.h"

#include "AppTestSupport.h"
#include "HeadingChecks.h"
#include "InstalledTemplates.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class ProductMain : public Orvilla3 {
public:
    using Orvilla3::Orvilla3;

    int ExecDialog(QDialog& dialog) override
    {
        ++execs;
        dialog.setResult(-7);
        return onExec ? onExec(dialog) : -7;
    }
    void AddScreen(const std::string& kind, const std::string& name, const std::string& mode)
    {
        auto f = std::make_unique<CFactory>();
        f->guityp = kind;
        f->name = name;
        f->usermode = mode;
        Installed().Templates().screens.emplace_back(0, std::move(f));
    }
    int execs = 0;
    std::function<int(QDialog&)> onExec;
};

// The sample table, the modules of the installed object lists and a few
// screens; the program folder is a copy of the installation.
class ProductManagerTest : public ::testing::Test {
protected:
    ProductManagerTest() : home("productmanager"), w(prompts)
    {
        oldKey = g_GuiFileKey;
        g_GuiFileKey = "ProductManagerTestKey";
        login.flags = PasswordDlg2C::MANUFACTURER_ACTIVE;
        g_LoginDlg = &login;
        fs::copy(VELTANO_DATA_DIR, home.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        EXPECT_TRUE(w.Installed().GetProductNames().LoadXmlText(ReadInstalled("productname2.source.xml")));
        for (int i = 0; i < TemplateLists().GetCount(); ++i) {
            const ObjectList& l = TemplateLists()[i];
            w.Installed().AddDspModule(l.GetType(), l.name);
        }
        w.AddScreen("DEVGUI", "Drevo-8D", "user");
        w.AddScreen("MONGUI", "Drevo-8D_Mon", "user");
        w.AddScreen("DEVGUI", "Drevo-8D_Man", "manufacturer");
        w.AddScreen("GROUPGUI", "Group", "user");
    }
    ~ProductManagerTest() override
    {
        g_LoginDlg = nullptr;
        g_GuiFileKey = oldKey;
    }
    ProductManagerC& Dlg() { return *w.Products().GetProductManagerDlg(); }
    QTableWidget& Grid() { return *Dlg().grid; }
    std::string Name(int row) { return Grid().item(row, ProductManagerC::COL_NAME)->text().toStdString(); }
    int ModulePos(int row) { return Dlg().ReadRow(row).modulePos; }
    void Open()
    {
        w.Products().ProductManager();
        ASSERT_NE(w.Products().GetProductManagerDlg(), nullptr);
    }
    void SetName(int row, const std::string& name)
    {
        Grid().item(row, ProductManagerC::COL_NAME)->setText(QString::fromStdString(name));
    }
    bool Closed() { return Dlg().result() != -7; }
    // The position and name of the module of type 99 in the installed lists.
    int BasePos()
    {
        const auto modules = w.Installed().DspModules();
        for (std::size_t i = 0; i < modules.size(); ++i)
            if (modules[i].first == 99)
                return static_cast<int>(i);
        return -1;
    }
    std::string BaseName()
    {
        return BasePos() < 0 ? "" : w.Installed().DspModules()[static_cast<std::size_t>(BasePos())].second.name;
    }
    void Commit(QLineEdit* edit) { emit Grid().itemDelegateForColumn(ProductManagerC::COL_NAME)->commitData(edit); }
    PRODUCTNAMES Reload()
    {
        PRODUCTNAMES t;
        EXPECT_EQ(LoadProductTableFrom(home.dir, false, g_GuiFileKey, t), ProductLoadResult::Loaded);
        return t;
    }

    std::string oldKey;
    ProgramDirScope home;
    QtGuiThread gui;
    PasswordDlg2C login;
    RecordingPrompts prompts;
    ProductMain w;
};

TEST_F(ProductManagerTest, OpensOnlyAtManufacturerLevel)
{
    login.flags = 0;
    w.Products().ProductManager();
    EXPECT_EQ(w.execs, 0);
    EXPECT_EQ(w.Products().WorkingCopy().GetCount(), 0);
    login.flags = PasswordDlg2C::MANUFACTURER_ACTIVE;
    Open();
    EXPECT_EQ(w.execs, 1);
    EXPECT_EQ(Dlg().windowTitle(), "Productmanager - creating new types");
}

TEST_F(ProductManagerTest, TheGridShowsTheWorkingCopyWithTypeNinetyNineAndTheChoiceLists)
{
    w.Installed().GetProductNames()[2].Type = 5000; // a type no object list has
    Open();
    ASSERT_EQ(Grid().rowCount(), w.Installed().GetProductNames().GetCount());
    EXPECT_EQ(Grid().horizontalHeaderItem(ProductManagerC::COL_SUPERUSER)->text(), "SuperUser PWD");
    EXPECT_TRUE(HeadingsShowWhole(*Grid().horizontalHeader())) << "\"Enable\" and the others uncut";
    EXPECT_TRUE(Grid().isColumnHidden(ProductManagerC::COL_TYPEINDEX));
    EXPECT_EQ(Name(0), "Drevo-8D");
    EXPECT_EQ(w.Products().WorkingCopy()[0].Type, 99) << "a type of 99 or less is shown as 99";
    const int base = BasePos();
    ASSERT_GE(base, 0);
    EXPECT_EQ(ModulePos(0), base);
    EXPECT_EQ(ModulePos(2), base) << "an unknown type shows the module of type 99";
    EXPECT_EQ(w.Products().WorkingCopy()[2].DSPModuleName, BaseName());
    EXPECT_EQ(Dlg().Choice(1, ProductManagerC::COL_MODULE)->currentText(), "Drevo-4D");

    QComboBox* manGui = Dlg().Choice(0, ProductManagerC::COL_MANGUI);
    QStringList items;
    for (int i = 0; i < manGui->count(); ++i)
        items << manGui->itemText(i);
    EXPECT_EQ(items, (QStringList{"Drevo-8D", "Drevo-8D_Man@M"}));
    EXPECT_EQ(manGui->currentText(), "Drevo-8D_Man@M");
    EXPECT_EQ(Dlg().Choice(0, ProductManagerC::COL_USERGUI)->count(), 1);
    EXPECT_FALSE(Dlg().Choice(0, ProductManagerC::COL_DEBGUI)->isEnabled()) << "debug references are only shown";
    EXPECT_EQ(Dlg().Choice(0, ProductManagerC::COL_DEBGUI)->currentText(), "Drevo-8D_Debug@D");
    EXPECT_EQ(Grid().item(0, ProductManagerC::COL_ENABLE)->checkState(), Qt::Checked);
    EXPECT_FALSE(Dlg().ChangesPending());
}

TEST_F(ProductManagerTest, AddDuplicateAndEditsSetThePendingFlagSoExitAsks)
{
    Open();
    const int n = Grid().rowCount();
    QTest::mouseClick(Dlg().add, Qt::LeftButton);
    ASSERT_EQ(Grid().rowCount(), n + 1);
    EXPECT_EQ(Name(n), "editname");
    EXPECT_EQ(ModulePos(n), -1);
    EXPECT_EQ(w.Products().WorkingCopy()[n].NewEntry, 1);
    EXPECT_TRUE(Dlg().ChangesPending());

    Dlg().SetChangesPending(false);
    QTest::mouseClick(Dlg().duplicate, Qt::LeftButton);
    EXPECT_EQ(Grid().rowCount(), n + 1) << "no row selected: nothing";
    EXPECT_FALSE(Dlg().ChangesPending());
    Grid().selectRow(0);
    QTest::mouseClick(Dlg().duplicate, Qt::LeftButton);
    ASSERT_EQ(Grid().rowCount(), n + 2);
    EXPECT_EQ(Name(n + 1), "Drevo-8D*");
    EXPECT_EQ(Dlg().Choice(n + 1, ProductManagerC::COL_MANGUI)->currentText(), "Drevo-8D_Man@M");
    EXPECT_EQ(w.Products().WorkingCopy()[n + 1].NewEntry, 1);
    EXPECT_EQ(w.Products().WorkingCopy()[n + 1].ProductName, "Drevo-8D");
    EXPECT_TRUE(Dlg().ChangesPending());

    struct Edit {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Edit> edits = {
        {"name", [&] { SetName(1, "Other"); }},
        {"module", [&] { Dlg().Choice(1, ProductManagerC::COL_MODULE)->setCurrentIndex(0); }},
        {"screen", [&] { Dlg().Choice(1, ProductManagerC::COL_USERGUI)->setCurrentIndex(0); }},
        {"flag", [&] { Grid().item(1, ProductManagerC::COL_SUPERUSER)->setCheckState(Qt::Checked); }},
    };
    for (const Edit& e : edits) {
        Dlg().SetChangesPending(false);
        e.run();
        EXPECT_TRUE(Dlg().ChangesPending()) << e.what;
    }

    prompts.answer = false;
    QTest::mouseClick(Dlg().exit, Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].find("exit without saving"), std::string::npos);
    EXPECT_FALSE(Closed()) << "Cancel keeps the window";
    prompts.answer = true;
    QTest::mouseClick(Dlg().exit, Qt::LeftButton);
    EXPECT_TRUE(Closed());

    // The working copy keeps its additions for the next opening.
    Open();
    EXPECT_EQ(Grid().rowCount(), n + 2);
    EXPECT_EQ(Name(n + 1), "Drevo-8D") << "grid edits not saved are gone; the copy's entry shows";
    EXPECT_FALSE(Dlg().ChangesPending());
    prompts.asked.clear();
    QTest::mouseClick(Dlg().exit, Qt::LeftButton);
    EXPECT_TRUE(prompts.asked.empty()) << "nothing pending: no question";
    EXPECT_TRUE(Closed());
}

TEST_F(ProductManagerTest, TheNameEditorDropsRefusedCharactersAndKeepsSixteen)
{
    Open();
    Dlg().show();
    QTableWidgetItem* item = Grid().item(1, ProductManagerC::COL_NAME);
    Grid().setCurrentItem(item);
    Grid().editItem(item);
    auto* edit = Grid().findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "Ab.c*d e/f-g_h1234567890XYZ");
    EXPECT_EQ(edit->text(), "Abcdef-g_h123456");
    Commit(edit);
    EXPECT_EQ(Name(1), "Abcdef-g_h123456");

    Grid().editItem(item);
    edit = Grid().findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    Commit(edit);
    EXPECT_EQ(Name(1), "Abcdef-g_h123456") << "an empty name is not taken";
}

TEST_F(ProductManagerTest, NoAtTheSaveQuestionDropsNewEntriesAndRefillsTheGrid)
{
    Open();
    const int n = Grid().rowCount();
    QTest::mouseClick(Dlg().add, Qt::LeftButton);
    Grid().selectRow(2);
    QTest::mouseClick(Dlg().duplicate, Qt::LeftButton);
    ASSERT_EQ(Grid().rowCount(), n + 2);
    prompts.answer = false;
    QTest::mouseClick(Dlg().close, Qt::LeftButton);
    EXPECT_EQ(prompts.asked, std::vector<std::string>{
                                 "This will modify the XML Files and add your changes. Do you want to Continue?"});
    EXPECT_FALSE(Closed());
    EXPECT_EQ(w.Products().WorkingCopy().GetCount(), n);
    EXPECT_EQ(Grid().rowCount(), n) << "rows and entries correspond again";
    EXPECT_FALSE(fs::exists(home.dir / "Products" / "editname"));
}

TEST_F(ProductManagerTest, SaveRefusesABadNameBeforeTouchingAnyFile)
{
    Open();
    const auto before = fs::last_write_time(home.dir / "productname2.xml$");
    Grid().selectRow(0);
    QTest::mouseClick(Dlg().duplicate, Qt::LeftButton);
    prompts.answer = true;
    QTest::mouseClick(Dlg().close, Qt::LeftButton);
    ASSERT_EQ(prompts.warned.size(), 1u);
    EXPECT_NE(prompts.warned[0].find("\"Drevo-8D*\""), std::string::npos) << prompts.warned[0];
    EXPECT_TRUE(prompts.shown.empty()) << "no success message";
    EXPECT_FALSE(Closed());
    EXPECT_EQ(fs::last_write_time(home.dir / "productname2.xml$"), before);
    EXPECT_FALSE(fs::exists(home.dir / "Products" / "Drevo-8D*"));
}

TEST_F(ProductManagerTest, SaveWritesTheTableAndTheFoldersThatANewRunLoads)
{
    Open();
    const int n = Grid().rowCount();
    Grid().selectRow(0);
    QTest::mouseClick(Dlg().duplicate, Qt::LeftButton);
    SetName(n, "Drevo-8D-B");
    SetName(3, "Vorn24-X"); // Vorn24-SP renamed
    Dlg().Choice(3, ProductManagerC::COL_MANGUI)->setCurrentText("Drevo-8D_Man@M");
    Grid().item(3, ProductManagerC::COL_SUPERUSER)->setCheckState(Qt::Checked);
    prompts.answer = true;
    QTest::mouseClick(Dlg().close, Qt::LeftButton);

    EXPECT_TRUE(prompts.warned.empty()) << (prompts.warned.empty() ? "" : prompts.warned[0]);
    EXPECT_EQ(prompts.shown, std::vector<std::string>{"Please restart software for updating the changes"});
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(fs::exists(home.dir / "Products" / "Drevo-8D-B" / "deficon.png"));
    EXPECT_TRUE(fs::exists(home.dir / "Products" / "Drevo-8D" / "Drevo-8D.png")) << "the original keeps its folder";
    EXPECT_TRUE(fs::exists(home.dir / "Products" / "Vorn24-X"));
    EXPECT_FALSE(fs::exists(home.dir / "Products" / "Vorn24-SP"));
    EXPECT_TRUE(fs::exists(home.dir / "Products" / "Trux8.0")) << "an installed name that is kept needs no folder work";

    const PRODUCTNAMES t = Reload();
    ASSERT_EQ(t.GetCount(), n + 1);
    EXPECT_EQ(t[3].ProductName, "Vorn24-X");
    EXPECT_TRUE(t[3].SuperUser);
    EXPECT_EQ(t[3].ManDevGUI.Name, "Drevo-8D_Man");
    EXPECT_EQ(t[3].ManDevGUI.Mode, 1);
    EXPECT_EQ(t[0].Type, 99);
    EXPECT_EQ(t[n].ProductName, "Drevo-8D-B");
    EXPECT_EQ(t[n].DSPModuleName, BaseName());
    EXPECT_EQ(t[n].ExtendedDatas.ImageName, "Drevo-8D_front.png");
    EXPECT_EQ(t[n].DebDevGUI.Label(), "Drevo-8D_Debug@D") << "debug references are written back as read";
    EXPECT_EQ(t.Find("Trux8.0"), 7);
}

TEST_F(ProductManagerTest, FailedFolderWorkAndAFailedWriteAreReportedWithoutSuccess)
{
    Open();
    const int n = Grid().rowCount();
    QTest::mouseClick(Dlg().add, Qt::LeftButton);
    SetName(n, "Blocked");
    std::ofstream(home.dir / "Products" / "Blocked") << "a file where the folder should go";
    prompts.answer = true;
    QTest::mouseClick(Dlg().close, Qt::LeftButton);
    ASSERT_EQ(prompts.warned.size(), 1u);
    EXPECT_NE(prompts.warned[0].find("Could not create the folder"), std::string::npos) << prompts.warned[0];
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(Reload().GetCount(), n + 1) << "the table is written all the same";

    // The table file's place is taken by a folder: the write fails.
    fs::remove(home.dir / "Products" / "Blocked");
    fs::remove(home.dir / "productname2.xml$");
    fs::create_directories(home.dir / "productname2.xml$" / "x");
    prompts.warned.clear();
    Open();
    QTest::mouseClick(Dlg().close, Qt::LeftButton);
    ASSERT_FALSE(prompts.warned.empty());
    EXPECT_EQ(prompts.warned[0].rfind("ERROR on storing", 0), 0u) << prompts.warned[0];
    EXPECT_NE(prompts.warned[0].find("productname2.xml$"), std::string::npos);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(Closed());
}

TEST_F(ProductManagerTest, TheSettingsButtonEditsTheRowsExtendedData)
{
    Open();
    w.Products().WorkingCopy()[4].ExtendedDatas.ImageName.clear();
    std::string shownImage;
    w.Products().GetProductDeviceSettings().SetRunner([&](DeviceSettingsC& d) {
        shownImage = d.TextEdit(DeviceSettingsC::ROW_IMAGE)->text().toStdString();
        d.TextEdit(DeviceSettingsC::ROW_SERIES)->setText("NewSeries");
        return 1;
    });
    Dlg().SetChangesPending(false);
    QTest::mouseClick(Dlg().SettingsButton(4), Qt::LeftButton);
    EXPECT_EQ(Dlg().SelectedRow(), 4);
    const PRODUCTNAME& e = w.Products().WorkingCopy()[4];
    EXPECT_EQ(shownImage, (home.dir / "Grafik" / "defimage.png").string());
    EXPECT_EQ(e.ExtendedDatas.TypeName, e.ProductName);
    EXPECT_EQ(e.ExtendedDatas.DeviceTypeId, e.Type);
    EXPECT_EQ(e.ExtendedDatas.Series, "NewSeries");
    EXPECT_TRUE(Dlg().ChangesPending());
}

} // namespace
