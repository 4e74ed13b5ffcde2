// The hex edit and bitmap objects on a module of the installation's own
// device type, its handler connected over loopback to an emulated device: a
// hex commit arrives once (clamped, in its element), an edit of the picture
// stays in the program and the send command writes the whole picture once.

#include "ModuleScreenFixture.h"
#include "guiobjects/CEditHexObj.h"
#include "guiobjects/CMonoBitmapObj.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <cstdlib>
#include <functional>

namespace {

// Objects of the module used here only: a two-element setting and a 32 x 16 picture.
constexpr int HEX_CLS = 77, HEX_OBJ = 10, BMP_CLS = 77, BMP_OBJ = 11;

class CEditHexBitmapOnEmulator : public ModuleScreenEmulator {
protected:
    void Prepare(dspemu::EmuDevice& d, ObjectList& list) override
    {
        d.Objects().Define({HEX_CLS, HEX_OBJ, 0x18, 2, {}});
        d.Objects().Define({BMP_CLS, BMP_OBJ, 0x18, 17, {}});
        auto hex = std::make_unique<ObjectT<int>>(HEX_CLS, HEX_OBJ);
        hex->data = {0, 0};
        hex->SetMin(-100);
        hex->SetMax(4000);
        hex->flags = OF_READABLE | OF_WRITEABLE;
        list.AddObject(K(HEX_CLS, HEX_OBJ), std::move(hex));
        auto bmp = std::make_unique<ObjectT<int>>(BMP_CLS, BMP_OBJ);
        bmp->data.assign(17, 0);
        bmp->SetMin(INT32_MIN);
        bmp->SetMax(INT32_MAX);
        bmp->flags = OF_READABLE | OF_WRITEABLE;
        list.AddObject(K(BMP_CLS, BMP_OBJ), std::move(bmp));
    }
    std::string Body() override
    {
        return Ctl("EDITHEX", HEX_CLS, HEX_OBJ, "hex", 10, 10, 140, "<elem>1</elem>") +
               Ctl("EDITHEX", HEX_CLS, HEX_OBJ, "dez", 10, 40, 140, "<elem>1</elem><Unit>dez</Unit>") +
               Ctl("MONOBITMAP", BMP_CLS, BMP_OBJ, "bmp", 160, 10, 300,
                   "<BitmapSize>32,16</BitmapSize><UNIT>4</UNIT><MENU>1</MENU>");
    }
    std::vector<std::vector<int>> AllWritesTo(int cls, int obj)
    {
        std::vector<std::vector<int>> out;
        for (const auto& e : Entries(ASP_CMD_WRITE, cls, obj)) {
            std::vector<int> v;
            for (size_t i = 0; i < e.payload.size() / 4; ++i)
                v.push_back(e.Int(i));
            out.push_back(v);
        }
        return out;
    }
};

} // namespace

TEST_F(CEditHexBitmapOnEmulator, AHexCommitArrivesOnceClampedAndAPushedValueShowsInEveryUnit)
{
    auto* hex = Find<CEditHexObj>(*screen, "hex");
    auto* dez = Find<CEditHexObj>(*screen, "dez");
    ASSERT_NE(hex, nullptr);
    ASSERT_NE(dez, nullptr);
    dev->Objects().SetInts(HEX_CLS, HEX_OBJ, {7, 0x2A});
    dev->Push(HEX_CLS, HEX_OBJ);
    ASSERT_TRUE(Until([&] { return hex->text() == "2A"; }));
    EXPECT_EQ(dez->text(), "42");

    hex->setText("FFFF");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(hex, &out);
    ASSERT_TRUE(Until([&] { return !AllWritesTo(HEX_CLS, HEX_OBJ).empty(); }));
    ASSERT_TRUE(Until([&] { return dev->Objects().GetInts(HEX_CLS, HEX_OBJ) == std::vector<int>{7, 4000}; }));
    // A second write would be on its way still: the fence comes after it.
    ASSERT_TRUE(Drained());
    Tick();
    EXPECT_EQ(AllWritesTo(HEX_CLS, HEX_OBJ).size(), 1u) << "one commit, one write";
    EXPECT_EQ(hex->text(), "FA0") << "the field shows what was sent";
    EXPECT_EQ(dez->text(), "4000");
}

TEST_F(CEditHexBitmapOnEmulator, AnEditStaysInTheProgramAndSendWritesTheWholePictureOnce)
{
    auto* bmp = Find<CMonoBitmapObj>(*screen, "bmp");
    ASSERT_NE(bmp, nullptr);
    std::vector<int> picture(17, 0);
    picture[0] = 0x4D302010;
    picture[3] = static_cast<int>(MonoBitmap::BitOf(5));
    dev->Objects().SetInts(BMP_CLS, BMP_OBJ, picture);
    dev->Push(BMP_CLS, BMP_OBJ);
    ASSERT_TRUE(Until([&] { return bmp->Bitmap().Get(5, 2); }));

    QTest::mouseClick(bmp->Button(6), Qt::LeftButton); // invert: an edit
    Tick();
    EXPECT_TRUE(AllWritesTo(BMP_CLS, BMP_OBJ).empty()) << "an edit is stored in the program only";
    QTest::mouseClick(bmp->Button(7), Qt::LeftButton); // send
    ASSERT_TRUE(Until([&] { return !AllWritesTo(BMP_CLS, BMP_OBJ).empty(); }));
    Tick();
    const auto writes = AllWritesTo(BMP_CLS, BMP_OBJ);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].size(), 17u);
    EXPECT_EQ(static_cast<uint32_t>(writes[0][0]), 0x4D302010u);
    EXPECT_EQ(static_cast<uint32_t>(writes[0][3]), ~MonoBitmap::BitOf(5));
    EXPECT_EQ(static_cast<uint32_t>(writes[0][1]), 0xFFFFFFFFu);
}
