// Amplifier, controller and loudspeaker objects on the editor's sheet: their
// picture and size, the notification silhouette, names written to the device,
// channel buttons in grouping mode, view parameters, clones and the kinds
// the editor makes them by.
#include "TestEvents.h"
#include "ViewObjects.h"

#include "devices/GroupInfoGui.h"
#include "deviceview/DeviceObjectGeometry.h"
#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/BoxCtrl.h"
#include "deviceview/ui/MyImg2.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "model/CDispatchBase.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "system/NewBar_Group.h"

#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace {

constexpr int DEV = 17;

QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(20, 90, 200));
    return img;
}

// Records what reaches the device's objects: every write of a key.
class Recorder : public CDispatchObject0, public CDispatchObject<int>, public CDispatchObject<char> {
public:
    explicit Recorder(CDispatchBase& d) : CDispatchObject<int>(this), CDispatchObject<char>(this)
    {
        SetDispatcher(&d);
        Subscribe(DEV, 0xFFFF, 0xFFFF);
    }
    ~Recorder() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t) override
    {
        ints.emplace_back(o.GetKey(), std::vector<int>(o.data.begin(), o.data.end()));
    }
    void OnDispatch(uint32_t, ObjectT<char>& o, uint32_t) override
    {
        chars.emplace_back(o.GetKey(), std::vector<char>(o.data.begin(), o.data.end()));
    }
    int CharWrites(std::uint32_t key) const
    {
        int n = 0;
        for (const auto& c : chars)
            n += c.first == key;
        return n;
    }
    std::vector<std::pair<std::uint32_t, std::vector<int>>> ints;
    std::vector<std::pair<std::uint32_t, std::vector<char>>> chars;
};

class DeviceObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetViewScale(100.0f);
        // The device's objects: a name, its copy, the notification signal.
        auto list = std::make_unique<ObjectList>();
        auto add = [&list](auto object, int count) {
            object->SetMaxCount(count);
            const std::uint32_t key = object->GetKey();
            list->AddObject(key, std::move(object));
        };
        add(std::make_unique<ObjectT<char>>(9, 8), 16);
        add(std::make_unique<ObjectT<char>>(InternalObject::CLASS, InternalObject::NAME_COPY), 16);
        add(std::make_unique<ObjectT<int>>(60000, 255), 1);
        add(std::make_unique<ObjectT<int>>(7, 10), 1);
        dispatch.SetObjectList(DEV, std::move(list));
        // A second device, to see that a moved object leaves the first.
        dispatch.SetObjectList(DEV + 1, std::make_unique<ObjectList>());
        editor = std::make_unique<Orvilla3Test1>(&dispatch);
        editor->callbacks.WhenCheckGrouping = [this](int devId, const _GroupInfoGui&, std::vector<_GROUPSTATE>& s) {
            checked.push_back(devId);
            s = states;
            return 0;
        };
        editor->callbacks.WhenGroupCommand = [this](int command, _GROUP_COMMAND_PARAM& p) {
            commands.push_back({command, p.id, p.channel});
            p.result = 0;
        };
        editor->resize(1200, 900);
        editor->show();
        recorder = std::make_unique<Recorder>(dispatch);
    }
    void TearDown() override
    {
        recorder.reset();
        editor.reset();
        SetGroupTemplate(_GroupInfoGui{});
        SetViewScale(100.0f);
    }

    template <class T, class... A> T* Place(A&&... args)
    {
        auto* obj = new T(&dispatch, std::forward<A>(args)...);
        editor->AddObject(obj);
        return obj;
    }
    void Push(std::uint16_t id, std::uint16_t sid, const std::vector<int>& v)
    {
        const std::uint32_t key = ObjectKey::Make(id, sid);
        dispatch.SetValue<int>(DEV, &key, v, 0, nullptr);
    }
    void Push(std::uint16_t id, std::uint16_t sid, const std::vector<char>& v)
    {
        const std::uint32_t key = ObjectKey::Make(id, sid);
        dispatch.SetValue<char>(DEV, &key, v, 0, nullptr);
    }
    std::string Held(std::uint16_t id, std::uint16_t sid)
    {
        std::vector<char> v;
        dispatch.GetValues<char>(DEV, ObjectKey::Make(id, sid), v);
        return std::string(v.begin(), v.end());
    }
    // The sheet's grouping mode, entered as a group object enters it.
    void Grouping(bool on)
    {
        if (!modeObject) {
            modeObject = new TestBox(LogicalRect{8, 9, 8, 9});
            editor->AddObject(modeObject);
        }
        editor->Canvas().SetMode(on ? 1 : 0, on ? modeObject : nullptr);
    }

    struct Command {
        int command, id, channel;
        bool operator==(const Command&) const = default;
    };
    CDispatchBase dispatch;
    std::unique_ptr<Orvilla3Test1> editor;
    std::unique_ptr<Recorder> recorder;
    std::vector<_GROUPSTATE> states;
    std::vector<int> checked;
    std::vector<Command> commands;
    TestBox* modeObject = nullptr; // the editor's
};

QRgb Centre(QWidget& w)
{
    return w.grab().toImage().pixel(w.width() / 2, w.height() / 2);
}

} // namespace

TEST_F(DeviceObjects, APictureSizesTheObjectOnePixelAMillimetre)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(483, 88), 0);
    EXPECT_NEAR(amp->logicalRect.Width(), 0.483f, 1e-6);
    EXPECT_NEAR(amp->logicalRect.Height(), 0.088f, 1e-6);
    EXPECT_EQ(amp->size(), QSize(48, 8)); // at 100 px/m
    EXPECT_EQ(amp->depth, 0.5f);
    EXPECT_TRUE(amp->movable && amp->selectable && !amp->resizable);
    EXPECT_EQ(amp->GetTypeKeyword(), "T_Amp");
    EXPECT_EQ(Place<AmpCtrl>(QImage(), 1)->GetTypeKeyword(), "T_Controller");
    EXPECT_EQ(Place<BoxCtrl>(QImage())->GetTypeKeyword(), "T_Selfpowered");
    // The common rows, then "Clear Group", "Add Group CH", "Merge Device", "Edit".
    const auto& rows = amp->Entries();
    ASSERT_EQ(rows.size(), 14u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[10 + i].kind, (std::array{26, 27, 18, 19})[i]);
    EXPECT_TRUE(amp->ToXml().empty()) << "a device object travels with its device";
}

TEST_F(DeviceObjects, TheNotificationSignalTurnsThePictureIntoAnOrangeSilhouette)
{
    for (bool box : {false, true}) {
        SCOPED_TRACE(box);
        DeviceObjectCtrl* obj = box ? static_cast<DeviceObjectCtrl*>(Place<BoxCtrl>(Picture(300, 200)))
                                    : Place<AmpCtrl>(Picture(300, 200), 0);
        obj->SetDevId(DEV);
        EXPECT_EQ(Centre(*obj), qRgb(20, 90, 200));
        Push(60000, 255, std::vector<int>{1});
        EXPECT_TRUE(obj->notifying);
        EXPECT_EQ(Centre(*obj), qRgb(255, 135, 0));
        // An empty vector leaves the state.
        Push(60000, 255, std::vector<int>{});
        EXPECT_TRUE(obj->notifying);
        Push(60000, 255, std::vector<int>{0});
        EXPECT_FALSE(obj->notifying);
        EXPECT_EQ(Centre(*obj), qRgb(20, 90, 200));
        // Another device id: the old device is no longer followed.
        obj->SetDevId(DEV + 1);
        Push(60000, 255, std::vector<int>{1});
        EXPECT_FALSE(obj->notifying);
        obj->SetDevId(-1);
    }
}

TEST_F(DeviceObjects, AValueHeardOnAnotherThreadIsShownOnTheGuiThread)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(100, 100), 0);
    amp->SetDevId(DEV);
    std::thread t([this] { Push(60000, 255, std::vector<int>{1}); });
    t.join();
    EXPECT_FALSE(amp->notifying) << "not touched off the GUI thread";
    ASSERT_TRUE(WaitUntil([&] { return amp->notifying; }));
}

TEST_F(DeviceObjects, RenamingWritesSixteenBytesOnceAndKeepsTheWholeName)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(100, 50), 0);
    amp->SetDevId(DEV);
    const QString longName = "ABCDEFGHIJKLMNOPQRST";
    amp->SetName(longName);
    EXPECT_EQ(Held(9, 8), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Held(InternalObject::CLASS, InternalObject::NAME_COPY), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(amp->GetName(), longName);
    EXPECT_EQ(amp->Caption().GetName(), longName);
    EXPECT_EQ(amp->toolTip(), longName);
    const std::uint32_t name = ObjectKey::Make(9, 8),
                        copy = ObjectKey::Make(InternalObject::CLASS, InternalObject::NAME_COPY);
    EXPECT_EQ(recorder->CharWrites(name), 1);
    EXPECT_EQ(recorder->CharWrites(copy), 1);
    // The name the device holds already is not written again (a restored system).
    amp->SetName(longName);
    EXPECT_EQ(recorder->CharWrites(name), 1);
    // A character across byte 16 is left out whole.
    amp->SetName(QString::fromUtf8("ABCDEFGHIJKLMNO\xC3\xA4"));
    EXPECT_EQ(Held(9, 8), std::string("ABCDEFGHIJKLMNO") + '\0');
    // The signalling command.
    amp->Signal();
    ASSERT_FALSE(recorder->ints.empty());
    EXPECT_EQ(recorder->ints.back(), (std::pair{ObjectKey::Make(7, 10), std::vector<int>{1}}));
    // Without a device nothing is written anywhere.
    const std::size_t before = recorder->chars.size();
    amp->SetDevId(-1);
    amp->SetName("Loose");
    amp->Signal();
    EXPECT_EQ(recorder->chars.size(), before);
}

TEST_F(DeviceObjects, TheLoudspeakersNameFollowsTheDeviceWithoutWritingItBack)
{
    BoxCtrl* box = Place<BoxCtrl>(Picture(100, 300));
    box->SetDevId(DEV);
    std::vector<char> pushed = {'S', 'u', 'b', 'w', 'o', 'o', 'f', 'r'};
    pushed.resize(16, '\0');
    recorder->chars.clear();
    Push(9, 8, pushed);
    EXPECT_EQ(box->GetName(), "Subwoofr");
    EXPECT_EQ(box->Caption().GetName(), "Subwoofr");
    EXPECT_EQ(recorder->CharWrites(ObjectKey::Make(9, 8)), 1) << "only the push itself";
    EXPECT_EQ(recorder->CharWrites(ObjectKey::Make(InternalObject::CLASS, InternalObject::NAME_COPY)), 0);
    // Its own long name comes back cut: the object keeps it whole.
    box->SetName("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(box->GetName(), "ABCDEFGHIJKLMNOPQRST");
    // The amplifier ignores pushed names.
    AmpCtrl* amp = Place<AmpCtrl>(Picture(10, 10), 0);
    amp->SetDevId(DEV);
    amp->SetNameEx("Amp", false);
    Push(9, 8, pushed);
    EXPECT_EQ(amp->GetName(), "Amp");
}

TEST_F(DeviceObjects, ALoudspeakerWithoutPictureShowsItsSymbol)
{
    BoxCtrl* box = Place<BoxCtrl>(QImage());
    box->MoveX(0, 2.0f);
    box->MoveY(0, 1.0f); // 200 x 100 pixels
    ASSERT_EQ(box->size(), QSize(200, 100));
    const QImage img = box->grab().toImage();
    // Inside the drivers (50, 20, 50, 20) and (60, 50, 100, 40): black.
    EXPECT_EQ(img.pixel(75, 30), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(110, 70), qRgb(0, 0, 0));
    // Beside them the grey panel, at the edge the outline.
    EXPECT_EQ(img.pixel(170, 30), qRgb(192, 192, 192));
    EXPECT_EQ(img.pixel(0, 50), qRgb(128, 128, 128));
    // An amplifier without picture: grey with a black outline.
    AmpCtrl* amp = Place<AmpCtrl>(QImage(), 0);
    amp->MoveX(0, 1.0f);
    amp->MoveY(0, 0.5f);
    const QImage a = amp->grab().toImage();
    EXPECT_EQ(a.pixel(50, 25), qRgb(128, 128, 128));
    EXPECT_EQ(a.pixel(0, 25), qRgb(0, 0, 0));
}

TEST_F(DeviceObjects, ChannelButtonsShowOnlyInGroupingModeWithTheirStates)
{
    states = {GROUPSTATE_MEMBER, GROUPSTATE_CAN_JOIN, GROUPSTATE_CANNOT_JOIN, GROUPSTATE_CAN_JOIN};
    AmpCtrl* amp = Place<AmpCtrl>(Picture(800, 200), 0); // 0.8 x 0.2 m
    amp->SetDevId(DEV);
    amp->UpdateGroupButtons();
    ASSERT_EQ(amp->GroupButtonCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        GroupButton* b = amp->GroupButtonAt(i);
        EXPECT_EQ(b->text(), QString::number(i + 1));
        EXPECT_TRUE(b->isHidden()) << "hidden outside grouping mode";
        // 0.1 m buttons from 0.2 m, 0.05 m from the top: 10 px at 100 px/m.
        EXPECT_EQ(b->geometry(), QRect(20 + 10 * i, 5, 10, 10));
    }
    Grouping(true);
    const bool on[] = {true, false, false, false};
    const bool enabled[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(amp->GroupButtonAt(i)->isHidden());
        EXPECT_EQ(amp->GroupButtonAt(i)->isChecked(), on[i]);
        EXPECT_EQ(amp->GroupButtonAt(i)->isEnabled(), enabled[i]);
    }
    // Their looks are the image list's.
    EXPECT_EQ(amp->GroupButtonAt(0)->CurrentLook(), MyImg2::Get("GB_yellow"));
    EXPECT_EQ(amp->GroupButtonAt(1)->CurrentLook(), MyImg2::Get("GB"));
    EXPECT_EQ(amp->GroupButtonAt(2)->CurrentLook(), MyImg2::Get("GBd"));
    EXPECT_EQ(GroupButton::StyleOf(1).pushed, MyImg2::Get("GB_green"));
    EXPECT_EQ(GroupButton::StyleOf(3).pushed, MyImg2::Get("GB_blue"));
    EXPECT_EQ(GroupButton::StyleOf(9).pushed, GroupButton::StyleOf(1).pushed);
    // Zoom moves them with the object.
    editor->SetZoom(2.0);
    EXPECT_EQ(amp->GroupButtonAt(1)->geometry(), QRect(60, 10, 20, 20));
    editor->SetZoom(1.0);
    Grouping(false);
    EXPECT_TRUE(amp->GroupButtonAt(0)->isHidden());
}

TEST_F(DeviceObjects, ALongerStateListReachesNoButtonThatDoesNotExist)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(400, 100), 0);
    amp->SetDevId(DEV);
    amp->UpdateGroupButtons(); // no states: nothing built
    EXPECT_EQ(amp->GroupButtonCount(), 0);
    states = {GROUPSTATE_CAN_JOIN, GROUPSTATE_CAN_JOIN};
    Grouping(true);
    ASSERT_EQ(amp->GroupButtonCount(), 2);
    states = {GROUPSTATE_CANNOT_JOIN, GROUPSTATE_MEMBER, GROUPSTATE_MEMBER, GROUPSTATE_MEMBER};
    amp->UpdateGroupButtons();
    EXPECT_EQ(amp->GroupButtonCount(), 2) << "built once";
    EXPECT_FALSE(amp->GroupButtonAt(0)->isEnabled());
    EXPECT_TRUE(amp->GroupButtonAt(1)->isChecked());
    EXPECT_EQ(amp->GroupButtonAt(2), nullptr);
    // A failed query leaves them off and as enabled as they were.
    editor->callbacks.WhenCheckGrouping = nullptr;
    amp->UpdateGroupButtons();
    EXPECT_FALSE(amp->GroupButtonAt(1)->isChecked());
    EXPECT_TRUE(amp->GroupButtonAt(1)->isEnabled());
    EXPECT_FALSE(amp->GroupButtonAt(0)->isEnabled());
    // The buttons go with their object.
    QPointer<GroupButton> first = amp->GroupButtonAt(0);
    editor->RemoveDevId(DEV);
    EXPECT_TRUE(first.isNull());
}

TEST_F(DeviceObjects, ButtonClicksJoinAndLeaveTheTemplatesGroupThroughTheEditor)
{
    states = {GROUPSTATE_CAN_JOIN, GROUPSTATE_CAN_JOIN, GROUPSTATE_CAN_JOIN};
    BoxCtrl* box = Place<BoxCtrl>(Picture(300, 300));
    box->SetDevId(DEV);
    Grouping(true);
    ASSERT_EQ(box->GroupButtonCount(), 3);
    _GroupInfoGui oneChannel;
    oneChannel.Mode = 0x71; // one channel
    SetGroupTemplate(oneChannel);
    checked.clear();
    QTest::mouseClick(box->GroupButtonAt(2), Qt::LeftButton);
    QTest::mouseClick(box->GroupButtonAt(2), Qt::LeftButton);
    EXPECT_EQ(commands, (std::vector<Command>{{0, DEV, 2}, {1, DEV, 2}}));
    EXPECT_TRUE(checked.empty()) << "a one-channel group keeps the button's own state";
    // A group of four channels takes the whole device, then asks again.
    _GroupInfoGui fourChannels;
    fourChannels.Mode = 0x74;
    SetGroupTemplate(fourChannels);
    commands.clear();
    QTest::mouseClick(box->GroupButtonAt(1), Qt::LeftButton);
    EXPECT_EQ(commands, (std::vector<Command>{{0, DEV, 0}}));
    EXPECT_EQ(checked, std::vector<int>{DEV});
    // Clearing the groups without asking.
    commands.clear();
    box->ClearGroup(0);
    EXPECT_EQ(commands, (std::vector<Command>{{5, DEV, 0}}));
}

TEST_F(DeviceObjects, ClearingAsksFirst)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(100, 100), 0);
    amp->SetDevId(DEV);
    amp->SetNameEx("Rack A", false);
    for (bool yes : {false, true}) {
        commands.clear();
        std::string asked;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked = box->text().toStdString();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        amp->ClearGroup(1);
        EXPECT_EQ(asked, "Want to clear Group Rack A ?");
        EXPECT_EQ(commands.size(), yes ? 1u : 0u);
    }
}

TEST_F(DeviceObjects, ViewParametersCarryPlaceAndFlags)
{
    for (bool box : {false, true}) {
        SCOPED_TRACE(box);
        DeviceObjectCtrl* obj = box ? static_cast<DeviceObjectCtrl*>(Place<BoxCtrl>(Picture(100, 100)))
                                    : Place<AmpCtrl>(Picture(100, 100), 0);
        obj->SetPos(QPointF(0.5, 1.0));
        EXPECT_EQ(obj->GetGuiParams(), (std::vector<int>{(1000 << 16) | 500, 2, 0, 0}));
        obj->SetGUIParameter({0, 1});
        EXPECT_TRUE(obj->IsLocked());
        EXPECT_FALSE(obj->IsShowName());
        EXPECT_EQ(obj->GetGuiParams()[1], 1);
        // Empty or one entry: nothing changes, nothing is read past the end.
        obj->SetGUIParameter({});
        obj->SetGUIParameter({7});
        EXPECT_TRUE(obj->IsLocked());
        EXPECT_FALSE(obj->IsShowName());
        EXPECT_EQ(obj->logicalRect.left, 0.5f) << "the place is the editor's";
        obj->SetGUIParameter({0, 2, 0, 0});
        EXPECT_FALSE(obj->IsLocked());
        EXPECT_TRUE(obj->IsShowName());
        EXPECT_TRUE(obj->Caption().isVisible());
        // Far off the sheet the corner is held, not wrapped.
        obj->SetPos(QPointF(70.0, 80.0));
        EXPECT_EQ(DeviceObjectGeometry::UnpackPosition(obj->GetGuiParams()[0]),
                  (DeviceObjectGeometry::Millimetres{65000, 65000}));
    }
}

TEST_F(DeviceObjects, ShowNameInTheViewHidesOrShowsTheCaption)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(100, 100), 0);
    const struct {
        const char* xml;
        bool shown;
    } cases[] = {
        {"<ShowName>false</ShowName>", false}, {"<ShowName/>", true},          {"<ShowName>TRUE</ShowName>", true},
        {"<ShowName>True</ShowName>", false},  {"<ShowName>true</ShowName>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        EXPECT_EQ(amp->LoadOwnTag(doc.first_child()), 0);
        EXPECT_EQ(amp->IsShowName(), c.shown);
        EXPECT_EQ(amp->Caption().isVisible(), c.shown);
    }
    pugi::xml_document other;
    ASSERT_TRUE(other.load_string("<Other>x</Other>"));
    EXPECT_EQ(amp->LoadOwnTag(other.first_child()), -1);
}

TEST_F(DeviceObjects, TheCaptionSitsOnTheTopEdgeAndFollows)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(400, 100), 0);
    amp->SetPos(QPointF(2.0, 3.0));
    EXPECT_EQ(amp->Caption().parentWidget(), &editor->Canvas());
    EXPECT_EQ(amp->Caption().geometry(), QRect(200, 290, 100, 10));
    EXPECT_TRUE(amp->Caption().follower);
}

TEST_F(DeviceObjects, ADragWithoutCtrlOrAltMovesTheObject)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(200, 100), 0);
    amp->SetPos(QPointF(2.0, 2.0));
    QTest::mouseClick(amp, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(amp->selected);
    // The object covers (200, 200) to (220, 210); its frame lies over the sheet.
    viewtest::Drag(&amp->Frame(), {205, 205}, {225, 215}, Qt::AltModifier);
    EXPECT_NEAR(amp->logicalRect.left, 2.2f, 1e-5);
    EXPECT_NEAR(amp->logicalRect.top, 2.1f, 1e-5);
    // The drag's clip names the device, and only in this process.
    amp->SetDevId(DEV);
    const std::unique_ptr<QMimeData> clip = amp->DragData();
    EXPECT_EQ(AmpCtrl::DraggedDevice(*clip), DEV);
    QMimeData foreign;
    foreign.setData(AmpCtrl::DragFormat, QByteArray::number(DEV) + " 1");
    EXPECT_EQ(AmpCtrl::DraggedDevice(foreign), -1);
    const QImage img = AmpCtrl::DragImage();
    EXPECT_EQ(img.size(), QSize(128, 64));
    EXPECT_EQ(qAlpha(img.pixel(127, 63)), 0);
}

TEST_F(DeviceObjects, AClonesNameIsTheEntrysAndItFollowsTheEntrysDevice)
{
    AmpCtrl* amp = Place<AmpCtrl>(Picture(100, 100), 1);
    amp->typeText = "Drevo-8D";
    amp->deviceType = 99;
    amp->SetNameEx("Front", false);
    NewBar_Group entry;
    entry.name = "Copy";
    entry.devId = DEV;
    std::unique_ptr<DCtrl> clone(amp->Clone(entry));
    auto* c = dynamic_cast<AmpCtrl*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->isController, 1);
    EXPECT_EQ(c->GetName(), "Copy");
    EXPECT_EQ(c->GetTypeName(), "Drevo-8D");
    EXPECT_EQ(c->GetDeviceType(), 99);
    EXPECT_EQ(c->GetDevId(), DEV);
    EXPECT_EQ(c->logicalRect, amp->logicalRect);
    // Named before it has its device: nothing is written.
    EXPECT_EQ(recorder->CharWrites(ObjectKey::Make(9, 8)), 0);
}

TEST_F(DeviceObjects, TheEditorMakesTheObjectOfADeviceByItsControlType)
{
    ViewObjectKinds kinds;
    kinds.RegisterDeviceObjects(&dispatch);
    auto picture = std::make_shared<const QImage>(Picture(483, 88));
    CustomDeviceData type;
    type.TypeName = "Vorn24";
    type.DeviceTypeId = 112;
    type.LogicDimension = {0.483, 0.3};
    type.Picture = picture;
    DeviceInfo info;
    info.DevId = DEV;
    const struct {
        const char* control;
        const char* keyword;
        float width, height;
    } cases[] = {
        {"T_Amp", "T_Amp", 0.4826f, 0.31115f}, // 7 rack units
        {"T_Controller", "T_Controller", 0.4826f, 0.31115f},
        {"T_Selfpowered", "T_Selfpowered", 0.483f, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        type.ControlType = c.control;
        std::unique_ptr<DCtrl> obj = kinds.MakeDevice(info, type);
        auto* dev = dynamic_cast<DeviceObjectCtrl*>(obj.get());
        ASSERT_NE(dev, nullptr);
        EXPECT_EQ(dev->GetTypeKeyword(), c.keyword);
        EXPECT_NEAR(dev->logicalRect.Width(), c.width, 1e-5);
        EXPECT_NEAR(dev->logicalRect.Height(), c.height, 1e-5);
        EXPECT_EQ(dev->GetTypeName(), "Vorn24");
        EXPECT_EQ(dev->GetDeviceType(), 112);
        EXPECT_EQ(dev->picture, *picture);
    }
    type.ControlType = CustomDeviceData::T_UNKNOWN;
    EXPECT_EQ(kinds.MakeDevice(info, type), nullptr);
    EXPECT_TRUE(ViewObjectKinds::RecordPicture(CustomDeviceData{}).isNull());
}
