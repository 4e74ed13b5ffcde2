// The merger dialog built offscreen over a device system with virtual
// devices placed in the view and real devices found beside them: what it
// lists and filters, the links made by hand and by "Auto =>", the columns,
// and what the merge buttons hand to the main window.

#include "library/ui/MergerC.h"
#include "../system/SystemFixture.h"
#include "foundation/SharedRoutines.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

struct Spec {
    bool real;
    int type;
    std::string typeName; // the model text the rows show as "Type"
    std::string name;
    int serial;
    std::string address; // empty: no connection
};

class MergerTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        merger = std::make_unique<MergerC>(sys);
        merger->WhenMerge = [this](const std::vector<DeviceInfo>& real, const std::vector<DeviceInfo>& virtuals) {
            merges.push_back({real, virtuals});
        };
        merger->WhenOpenChanged = [this](bool on) { openChanges.push_back(on); };
    }
    void TearDown() override
    {
        merger.reset();
        SystemTest::TearDown();
    }

    // The devices in registry order; their ids.
    std::vector<int> Add(const std::vector<Spec>& specs)
    {
        std::vector<int> ids;
        for (const Spec& s : specs) {
            DeviceInfo info;
            info.Type = s.type;
            info.DevName = s.typeName;
            info.UserName = s.name;
            info.Serial = s.serial;
            if (!s.address.empty()) {
                std::vector<int> ip;
                ParseIP(s.address, ip);
                info.Con.SetEthernet(ip);
            }
            EXPECT_EQ(sys.GUI_AddDevice(info, !s.real), 0) << s.name;
            if (!s.real)
                viewItems.items.insert(info.DevId);
            ids.push_back(info.DevId);
        }
        return ids;
    }

    QTableWidget& V() { return *merger->virtualtab; }
    QTableWidget& P() { return *merger->physicaltab; }
    static int Int(QTableWidget& g, int row, int col) { return g.item(row, col)->data(Qt::EditRole).toInt(); }
    static std::string Text(QTableWidget& g, int row, int col)
    {
        return g.item(row, col)->data(Qt::EditRole).toString().toStdString();
    }
    std::vector<int> VisibleReal()
    {
        std::vector<int> rows;
        for (int r = 0; r < P().rowCount(); ++r)
            if (!P().isRowHidden(r))
                rows.push_back(r);
        return rows;
    }
    QPushButton* RowButton(int row) { return qobject_cast<QPushButton*>(P().cellWidget(row, MergerC::COL_BUTTON)); }
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4)); }
    // The cursor put on a virtual row as a click puts it.
    void SelectVirtual(int row) { V().setCurrentCell(row, MergerC::COL_NAME); }
    std::vector<int> Partners(QTableWidget& g)
    {
        std::vector<int> out;
        for (int r = 0; r < g.rowCount(); ++r)
            out.push_back(Int(g, r, MergerC::COL_PARTNER));
        return out;
    }

    std::unique_ptr<MergerC> merger;
    std::vector<std::pair<std::vector<DeviceInfo>, std::vector<DeviceInfo>>> merges;
    std::vector<bool> openChanges;
};

// A planned stage of two types and the devices found for it.
const std::vector<Spec> kStage = {
    {false, 112, "Vorn24", "Left", -1, ""},           // virtual row 0
    {true, 120, "Vorn44", "Sub", 300, "127.0.0.30"},  // real row 0
    {false, 120, "Vorn44", "Bass", -1, ""},           // virtual row 1
    {true, 112, "Vorn24", "Amp1", 100, "127.0.0.10"}, // real row 1
    {true, 112, "Vorn24", "Amp2", 200, "127.0.0.20"}, // real row 2
};

TEST_F(MergerTest, OpensWithTheListsAndFiltersTheRealDevicesByTheVirtualRowsType)
{
    const std::vector<int> ids = Add(kStage);
    merger->Open(-1);
    EXPECT_TRUE(merger->isVisible());
    EXPECT_TRUE(merger->IsOpen());
    EXPECT_EQ(openChanges, std::vector<bool>{true});
    EXPECT_EQ(merger->windowTitle().toStdString(), "Merger Dialog");
    EXPECT_FALSE(merger->windowFlags() & Qt::WindowCloseButtonHint) << "closed with its button only";
    ASSERT_EQ(V().rowCount(), 2);
    ASSERT_EQ(P().rowCount(), 3);
    EXPECT_EQ(V().columnCount(), 7);
    EXPECT_EQ(P().columnCount(), 8);
    for (QTableWidget* g : {&V(), &P()}) {
        EXPECT_TRUE(g->isColumnHidden(MergerC::COL_DEVID));
        EXPECT_TRUE(g->isColumnHidden(MergerC::COL_PARTNER));
        EXPECT_EQ(g->horizontalHeaderItem(MergerC::COL_ADDRESS)->text().toStdString(), "Address");
    }
    EXPECT_TRUE(V().verticalHeader()->isVisible()) << "the row indicator";
    EXPECT_EQ(Text(V(), 1, MergerC::COL_NAME), "Bass");
    EXPECT_EQ(Int(V(), 1, MergerC::COL_DEVID), ids[2]);
    EXPECT_EQ(Text(P(), 0, MergerC::COL_ADDRESS), "127.0.0.30");
    EXPECT_EQ(Text(V(), 0, MergerC::COL_ADDRESS), "Con not set");
    EXPECT_EQ(Int(P(), 2, MergerC::COL_SERIAL), 200);
    // No cursor and no filter: no real device of an empty type is shown.
    EXPECT_EQ(V().currentRow(), -1);
    EXPECT_TRUE(VisibleReal().empty());

    // Opened for a virtual device: its row has the cursor, its type's devices show.
    merger->Open(ids[2]);
    EXPECT_EQ(V().currentRow(), 1);
    EXPECT_EQ(merger->GetTypeFilter(), "Vorn44");
    EXPECT_EQ(VisibleReal(), std::vector<int>{0});
    SelectVirtual(0);
    EXPECT_EQ(VisibleReal(), (std::vector<int>{1, 2}));
    EXPECT_EQ(RowButton(1)->text().toStdString(), "Add");

    Click(merger->cancel);
    EXPECT_FALSE(merger->isVisible());
    EXPECT_FALSE(merger->IsOpen());
    EXPECT_EQ(openChanges, (std::vector<bool>{true, false}));
}

TEST_F(MergerTest, LinksAreMadeMovedAndRemovedFromTheRealRowsButtons)
{
    Add(kStage);
    merger->Open(-1);
    // No virtual row under the cursor: nothing is linked.
    merger->LinkSelected(1);
    EXPECT_EQ(Partners(P()), (std::vector<int>{-1, -1, -1}));

    SelectVirtual(0);
    Click(RowButton(1));
    EXPECT_EQ(Partners(V()), (std::vector<int>{1, -1}));
    EXPECT_EQ(Partners(P()), (std::vector<int>{-1, 0, -1}));
    // The real device's cells are copied into the virtual row.
    EXPECT_EQ(Text(V(), 0, MergerC::COL_NAME), "Amp1");
    EXPECT_EQ(Int(V(), 0, MergerC::COL_SERIAL), 100);
    EXPECT_EQ(Text(V(), 0, MergerC::COL_ADDRESS), "127.0.0.10");
    EXPECT_EQ(RowButton(1)->text().toStdString(), "Remove");
    EXPECT_EQ(V().item(0, MergerC::COL_NAME)->foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(P().item(2, MergerC::COL_NAME)->foreground().color(), QColor(128, 128, 128));

    // Linking the same virtual row again moves the link.
    Click(RowButton(2));
    EXPECT_EQ(Partners(V()), (std::vector<int>{2, -1}));
    EXPECT_EQ(Partners(P()), (std::vector<int>{-1, -1, 0}));
    EXPECT_EQ(RowButton(1)->text().toStdString(), "Add");
    EXPECT_EQ(RowButton(2)->text().toStdString(), "Remove");

    // "Remove" clears both ends, whichever virtual row has the cursor.
    SelectVirtual(1);
    merger->LinkSelected(2);
    EXPECT_EQ(Partners(V()), (std::vector<int>{-1, -1}));
    EXPECT_EQ(Partners(P()), (std::vector<int>{-1, -1, -1}));

    // Every opening starts without links.
    SelectVirtual(0);
    Click(RowButton(1));
    merger->Open(-1);
    EXPECT_EQ(Partners(V()), (std::vector<int>{-1, -1}));
    EXPECT_EQ(Partners(P()), (std::vector<int>{-1, -1, -1}));
}

TEST_F(MergerTest, TheOptionsHideColumnsAndMergedRows)
{
    Add(kStage);
    merger->Open(-1);
    merger->show();
    SelectVirtual(0);
    Click(RowButton(1));
    Click(merger->hidemerged);
    EXPECT_TRUE(V().isRowHidden(0));
    EXPECT_FALSE(V().isRowHidden(1));
    EXPECT_EQ(VisibleReal(), std::vector<int>{2});
    Click(merger->hidemerged);
    EXPECT_FALSE(V().isRowHidden(0));
    EXPECT_EQ(VisibleReal(), (std::vector<int>{1, 2}));

    // Each "Show" option and the column it switches in both grids, as built.
    const std::vector<std::pair<QCheckBox*, int>> options = {{merger->username, MergerC::COL_TYPE},
                                                             {merger->typname, MergerC::COL_NAME},
                                                             {merger->serial, MergerC::COL_SERIAL},
                                                             {merger->adress, MergerC::COL_ADDRESS}};
    for (const auto& [option, column] : options) {
        ASSERT_TRUE(option->isChecked());
        Click(option);
        for (QTableWidget* g : {&V(), &P()})
            EXPECT_TRUE(g->isColumnHidden(column)) << option->text().toStdString();
        Click(option);
        for (QTableWidget* g : {&V(), &P()})
            EXPECT_FALSE(g->isColumnHidden(column)) << option->text().toStdString();
    }
}

TEST_F(MergerTest, AutoLinkMatchesBySerialThenAddressThenNameWithinTheType)
{
    Add({
        {false, 112, "Vorn24", "v0", 500, ""},             // by serial, not the other type's 500
        {false, 112, "Vorn24", "v1", -1, "127.0.0.5"},     // by address; the serial comes along
        {false, 112, "Vorn24", "Stage", -1, ""},           // by name, not the linked "Stage"
        {false, 112, "Vorn24", "nobody", 500, ""},         // 500 is linked already
        {true, 120, "Vorn44", "x", 500, "127.0.0.40"},     // real 0
        {true, 112, "Vorn24", "Stage", 500, "127.0.0.41"}, // real 1
        {true, 112, "Vorn24", "y", 777, "127.0.0.5"},      // real 2
        {true, 112, "Vorn24", "Stage", 900, "127.0.0.43"}, // real 3
    });
    merger->Open(-1);
    LogCapture log;
    Click(merger->autolink);
    EXPECT_EQ(Partners(V()), (std::vector<int>{1, 2, 3, -1}));
    EXPECT_EQ(Partners(P()), (std::vector<int>{-1, 0, 1, 2}));
    std::vector<int> serials;
    for (int r = 0; r < 4; ++r)
        serials.push_back(Int(V(), r, MergerC::COL_SERIAL));
    EXPECT_EQ(serials, (std::vector<int>{500, 777, 900, 500}));
    // The virtual rows without an address skip the address pass, with a line.
    EXPECT_EQ(log.Count("ConnString::Ethernet: Cant Parse IP"), 2);
}

TEST_F(MergerTest, MergeHandsTheRealAndTheVirtualListWithTheTypedSerialsAndIgnoresTheMouse)
{
    const std::vector<int> ids = Add(kStage);
    merger->Open(-1);
    merger->show();
    // The user types a serial number into the second virtual row.
    QTableWidgetItem* cell = V().item(1, MergerC::COL_SERIAL);
    V().setCurrentItem(cell);
    V().editItem(cell);
    auto* editor = V().findChild<QSpinBox*>();
    ASSERT_NE(editor, nullptr);
    editor->setValue(4242);
    QTest::keyClick(editor, Qt::Key_Return);
    // The cell takes the value once the editor's commit, queued, has run.
    QCoreApplication::processEvents();
    ASSERT_EQ(Int(V(), 1, MergerC::COL_SERIAL), 4242);

    Click(merger->merge);
    ASSERT_EQ(merges.size(), 1u);
    const auto& [real, virtuals] = merges[0];
    ASSERT_EQ(real.size(), 3u);
    ASSERT_EQ(virtuals.size(), 2u);
    EXPECT_EQ(real[0].DevId, ids[1]) << "the real devices come first";
    EXPECT_EQ(virtuals[1].DevId, ids[2]);
    EXPECT_EQ(virtuals[1].Serial, 4242);
    EXPECT_EQ(virtuals[0].Serial, -1);
    EXPECT_EQ(sys.FindDevice(ids[2])->GetInfo().Serial, 4242) << "the virtual device takes the serial";

    // Until it is opened again the window ignores the mouse.
    EXPECT_TRUE(merger->IsMouseIgnored());
    Click(merger->cancel);
    EXPECT_TRUE(merger->isVisible());
    merger->Open(-1);
    EXPECT_FALSE(merger->IsMouseIgnored());

    // "Auto-Select + mege" links first.
    Click(merger->automerge);
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(Partners(V()), (std::vector<int>{-1, -1})) << "nothing of the stage matches";
    Click(merger->cancel);
    merger->Open(-1);
    // A new opening lists the serial the virtual device carries now.
    Click(merger->automerge);
    EXPECT_EQ(merges.back().second[1].Serial, 4242);
}

} // namespace
