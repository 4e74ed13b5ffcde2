// Edit and delay objects on a screen copied from a template and moved onto a
// module whose handler is connected over loopback to an emulated device that
// runs at 48 kHz: typed numbers arrive as the device's units, pushed values
// and a later change of the device's rate show at once.

#include "ModuleScreenFixture.h"
#include "TestEvents.h"

#include "guiobjects/CDelay2Obj.h"
#include "guiobjects/CDelayObj.h"
#include "guiobjects/CEditObj.h"

#include <QApplication>
#include <QTest>

namespace {

constexpr int GAIN_CLS = 26, GAIN_OBJ = 10, DELAY_CLS = 24, DELAY_OBJ = 14, DELAY2_OBJ = 15, IP_CLS = 7, IP_OBJ = 10;
constexpr int RATE_CLS = 10, RATE_OBJ = 10;
// 192.168.1.10 as the device's signed word.
constexpr int kAddress = static_cast<int>(0xC0A8010Au);

class CEditDelayOnEmulator : public ModuleScreenEmulator {
protected:
    void Prepare(dspemu::EmuDevice& d, ObjectList& list) override
    {
        d.Objects().SetInts(RATE_CLS, RATE_OBJ, {48000});
        d.Objects().SetInts(DELAY_CLS, DELAY_OBJ, {48});
        d.Objects().SetInts(DELAY_CLS, DELAY2_OBJ, {96});
        d.Objects().SetInts(IP_CLS, IP_OBJ, {kAddress});
        auto set = [&](int cls, int obj, int v) {
            auto* o = dynamic_cast<ObjectT<int>*>(list.Find(K(cls, obj)));
            ASSERT_NE(o, nullptr) << cls << "/" << obj;
            o->data = {v};
        };
        set(RATE_CLS, RATE_OBJ, 48000);
        set(DELAY_CLS, DELAY_OBJ, 48);
        set(DELAY_CLS, DELAY2_OBJ, 96);
        set(IP_CLS, IP_OBJ, kAddress);
    }
    std::string Body() override
    {
        return Ctl("EDIT", GAIN_CLS, GAIN_OBJ, "gain", 10, 10, 140, "<Unit>dB</Unit><SetIncDec>0.5</SetIncDec>") +
               Ctl("DELAY", DELAY_CLS, DELAY_OBJ, "delay", 10, 40, 160, "<SetIncDec>1</SetIncDec>") +
               Ctl("DELAY2", DELAY_CLS, DELAY2_OBJ, "delay2", 10, 70, 160, "<Unit>ms</Unit>") +
               Ctl("EDIT", IP_CLS, IP_OBJ, "ip", 10, 100, 160, "<Unit>ip</Unit><SetIncDec>1</SetIncDec>");
    }
    void Activate()
    {
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(WaitActive(screen.get()));
    }
    void TypeAndEnter(QLineEdit& field, const QString& text)
    {
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }
};

} // namespace

TEST_F(CEditDelayOnEmulator, AGainTypedInDecibelsArrivesOnceInTenthsAndAPushedGainShows)
{
    auto* gain = Find<CEditObj<spec_dataobj::gain>>(*screen, "gain");
    ASSERT_NE(gain, nullptr);
    ASSERT_NO_FATAL_FAILURE(Activate());
    dev->Record().Clear();
    TypeAndEnter(*gain, "1.5");
    ASSERT_TRUE(ModelHolds(GAIN_CLS, GAIN_OBJ, 15));
    EXPECT_EQ(WaitWrites(1).size(), 1u);
    EXPECT_EQ(WritesTo(GAIN_CLS, GAIN_OBJ), std::vector<int>{15});

    dev->Objects().SetInts(GAIN_CLS, GAIN_OBJ, {-123});
    dev->Push(GAIN_CLS, GAIN_OBJ);
    ASSERT_TRUE(Until([&] { return gain->text() == "-12.3 dB"; })) << gain->text().toStdString();
    EXPECT_EQ(WritesTo(GAIN_CLS, GAIN_OBJ), std::vector<int>{15}) << "a shown value is not written back";
}

TEST_F(CEditDelayOnEmulator, DelaysCountAtTheDevicesRateFromTheStartAndFollowALaterChange)
{
    auto* delay = Find<CDelayObj<int>>(*screen, "delay");
    auto* delay2 = Find<CDelay2Obj>(*screen, "delay2");
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(delay2, nullptr);
    EXPECT_EQ(delay->text(), "1.00") << "48 samples at 48 kHz, at once";
    EXPECT_EQ(delay2->text(), "2.00 ms");
    EXPECT_EQ(delay->step, 48.0f);

    ASSERT_NO_FATAL_FAILURE(Activate());
    dev->Record().Clear();
    TypeAndEnter(*delay, "2.5");
    ASSERT_TRUE(ModelHolds(DELAY_CLS, DELAY_OBJ, 120));
    ASSERT_TRUE(Until([&] { return !WritesTo(DELAY_CLS, DELAY_OBJ).empty(); }));
    EXPECT_EQ(WritesTo(DELAY_CLS, DELAY_OBJ), std::vector<int>{120});

    // The device switches to 96 kHz later: the numbers follow, nothing is written.
    dev->Objects().SetInts(RATE_CLS, RATE_OBJ, {96000});
    dev->Push(RATE_CLS, RATE_OBJ);
    ASSERT_TRUE(Until([&] { return delay->text() == "1.25"; })) << delay->text().toStdString();
    EXPECT_EQ(delay2->text(), "1.00 ms");
    EXPECT_EQ(delay->step, 96.0f);
    EXPECT_TRUE(Drained());
    EXPECT_EQ(WritesTo(DELAY_CLS, DELAY_OBJ), std::vector<int>{120});
    EXPECT_TRUE(WritesTo(DELAY_CLS, DELAY2_OBJ).empty());
    EXPECT_TRUE(WritesTo(RATE_CLS, RATE_OBJ).empty());
}

TEST_F(CEditDelayOnEmulator, AnAddressSteppedUpArrivesAsTheNextAddress)
{
    auto* ip = Find<CEditObj<int>>(*screen, "ip");
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->text(), "192.168.1.10");
    ASSERT_NO_FATAL_FAILURE(Activate());
    dev->Record().Clear();
    ip->setFocus();
    QTest::keyClick(ip, Qt::Key_Up);
    ASSERT_TRUE(ModelHolds(IP_CLS, IP_OBJ, kAddress + 1));
    EXPECT_EQ(ip->text(), "192.168.1.11");
    ASSERT_TRUE(Until([&] { return dev->Objects().GetInts(IP_CLS, IP_OBJ) == std::vector<int>{kAddress + 1}; }));
    EXPECT_EQ(WritesTo(IP_CLS, IP_OBJ), std::vector<int>{kAddress + 1});
}
