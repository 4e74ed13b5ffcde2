// A text edit object on a module of the installation's own device type, its
// handler connected over loopback to an emulated device: an edited name
// reaches the device as its name object, an unchanged field sends nothing.

#include "ModuleScreenFixture.h"
#include "TestEvents.h"
#include "guiobjects/CEditTextObj.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace {

std::string EditTextScreen()
{
    return Document("<control type=\"EDITTEXT\" id=\"9\" sid=\"8\" name=\"device name\"><left a=\"10\" size=\"160\"/>"
                    "<top a=\"10\" size=\"24\"/><param><Fontsize>14</Fontsize></param></control>");
}

class CEditTextObjOnEmulator : public ModuleOnEmulator {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ConnectModule());

        window.resize(200, 80);
        window.setFocusPolicy(Qt::StrongFocus);
        screen = new CFactory;
        screen->setParent(&window);
        screen->move(0, 0);
        ASSERT_NO_FATAL_FAILURE(CopyScreen(EditTextScreen(), *screen, 200, 60));
        Tick();
        for (auto& [key, o] : screen->objects)
            if (auto* e = dynamic_cast<CEditTextObj*>(o.get()))
                edit = e;
        ASSERT_NE(edit, nullptr);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(WaitActive(&window));
        dev->Record().Clear();
    }
    void TearDown() override
    {
        StopLink();
        delete screen;
        EndModule();
    }

    void Tick()
    {
        pump.RunPending();
        handler->PopulateLiveData();
    }
    std::vector<dspemu::RecordedEntry> NameWrites() { return Entries(ASP_CMD_WRITE, 9, 8); }
    // The text the emulated device holds as its name.
    std::string DeviceName()
    {
        std::string s;
        if (auto v = dev->Objects().Get(9, 8))
            for (std::uint8_t b : v->bytes) {
                if (!b)
                    break;
                s += static_cast<char>(b);
            }
        return s;
    }
    void Type(const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Until a write made so far has reached the device.
    void Settle() { EXPECT_TRUE(Drained()); }

    QWidget window;
    CFactory* screen = nullptr;
    CEditTextObj* edit = nullptr;
};

} // namespace

TEST_F(CEditTextObjOnEmulator, AnEditedNameReachesTheDeviceAndAClickThroughSendsNothing)
{
    std::vector<char> model;
    ASSERT_TRUE(dispatcher.GetValues<char>(DEV, ObjectKey::Make(9, 8), model));
    ASSERT_FALSE(edit->text().isEmpty());
    EXPECT_EQ(edit->text().toStdString(), std::string(model.begin(), std::find(model.begin(), model.end(), '\0')))
        << "the name the model holds";

    // Focus in and out without an edit: no write at all.
    edit->setFocus();
    window.setFocus();
    Settle();
    EXPECT_TRUE(NameWrites().empty());

    Type("Stage L");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !NameWrites().empty(); }));
    Settle();
    auto w = NameWrites();
    ASSERT_EQ(w.size(), 1u) << "one write entry";
    const std::string sent(w[0].payload.begin(), w[0].payload.end());
    EXPECT_EQ(sent.substr(0, 7), "Stage L");
    EXPECT_EQ(sent.find_first_not_of('\0', 7), std::string::npos) << "the rest of the name is cleared";
    EXPECT_EQ(DeviceName(), "Stage L");

    // The device renames itself; the field follows and leaving it keeps the new name.
    dev->Objects().SetText(9, 8, "Remote");
    dev->Push(9, 8);
    ASSERT_TRUE(WaitUntil([&] {
        Tick();
        return edit->text() == "Remote";
    }));
    dev->Record().Clear();
    edit->setFocus();
    window.setFocus();
    Settle();
    EXPECT_TRUE(NameWrites().empty());
    EXPECT_EQ(DeviceName(), "Remote");

    // The empty text empties the name.
    Type("");
    window.setFocus();
    ASSERT_TRUE(WaitUntil([&] { return !NameWrites().empty(); }));
    Settle();
    EXPECT_EQ(NameWrites().size(), 1u);
    EXPECT_EQ(DeviceName(), "");
}
