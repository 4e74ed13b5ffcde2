#include "deviceview/ui/DGroup.h"

#include "deviceview/ui/DParentCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"

#include "devices/GroupValuePacking.h"
#include "deviceview/DeviceObjectGeometry.h"
#include "foundation/Log.h"
#include "foundation/ui/ReadableText.h"
#include "guiobjects/CFactory.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr int GroupClass = GroupValuePacking::GROUP_CLASS;
constexpr std::uint16_t Wildcard = 0xFFFF;

std::uint32_t GroupKey(std::uint16_t id, std::uint16_t sid)
{
    return ObjectKey::Make(id, sid);
}

// The installation's group screen through the editor's WhenLoadGui; null
// without an editor, a bound callback or a screen.
CFactory* GroupScreenTemplate()
{
    Orvilla3Test1* editor = Orvilla3Test1::GetInstance();
    if (!editor || !editor->callbacks.WhenLoadGui)
        return nullptr;
    CFactory* out = nullptr;
    editor->callbacks.WhenLoadGui(&out, 0, DGroup::SCREEN_TYPE);
    return out;
}

// Whether the label's text is drawn straight onto the group's fill: it and
// every control between it and the object are plain areas that paint no
// face of their own (a label inside a button is drawn on the button).
bool OnGroupFill(const QWidget& label, const QWidget& group)
{
    if (label.autoFillBackground())
        return false;
    for (const QWidget* p = label.parentWidget(); p && p != &group; p = p->parentWidget())
        if (p->autoFillBackground() || p->metaObject() != &QWidget::staticMetaObject)
            return false;
    return true;
}

// The face of a button as the skin draws it over the fill: the skin's faces
// let what lies below show through, so over a dark fill they come out dark.
// The mean of the face's inner half.
QColor FaceOver(const QAbstractButton& button, const QColor& fill)
{
    QImage face(QSize(std::max(button.width(), 8), std::max(button.height(), 8)), QImage::Format_ARGB32);
    face.fill(fill);
    {
        QPainter p(&face);
        QStyleOptionButton option;
        option.initFrom(&button);
        option.rect = face.rect();
        button.style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, &button);
    }
    const QRect inner(face.width() / 4, face.height() / 4, face.width() / 2, face.height() / 2);
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x, ++n) {
            const QRgb c = face.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
        }
    return n ? QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)) : fill;
}

} // namespace

DGroup::DGroup(CDispatchBase* dispatcher_, QWidget* parent)
    : CaptionedCtrl(-1, parent), CDispatchObject<int>(this), CDispatchObject<char>(this), CDispatchObject<float>(this),
      dispatcher(dispatcher_)
{
    Construct();
    AddEntry(9, 7);
    AddEntry(10, 7);
}

DGroup::DGroup(CDispatchBase* dispatcher_, int channels_, const _GroupInfoGui& record_, const pugi::xml_node& element)
    : CaptionedCtrl(record_.Reserved), CDispatchObject<int>(this), CDispatchObject<char>(this),
      CDispatchObject<float>(this), record(record_), dispatcher(dispatcher_), channels(channels_)
{
    Construct();
    DCtrl::LoadXml(element);
    // The element may come from another system whose group had other ids.
    record.uid = record_.uid;
    record.Reserved = record_.Reserved;
    devId = record_.Reserved;
    AddEntry(9, 7);
    AddEntry(10, 7);
    AddEntry(28, 7);
    record.Mode = GroupValuePacking::FiveBiquadMode(record.Mode);
    if (devId != -1)
        SetIntObject(GroupClass, GroupValuePacking::BAND_LAYOUT, {5});
    Caption().SetName(QString::fromStdString(record.Name));
    setToolTip(QString::fromStdString(record.Name));
    LoadGroupScreen();
    GetGroupRegistry().Add(this, record);
    listed = true;
    SubscribeGroup();
}

DGroup::DGroup(CDispatchBase* dispatcher_, int channels_, const _GroupInfoGui& record_, int groupId)
    : CaptionedCtrl(groupId), CDispatchObject<int>(this), CDispatchObject<char>(this), CDispatchObject<float>(this),
      record(record_), dispatcher(dispatcher_), channels(channels_)
{
    Construct();
    AddEntry(9, 7);
    AddEntry(10, 7);
    AddEntry(28, 7);
    LoadGroupScreen();
    GetGroupRegistry().Add(this, record);
    listed = true;
    SubscribeGroup();
}

DGroup::~DGroup()
{
    // Out of the table first: a device handler must not reach a half-destroyed object.
    if (listed)
        GetGroupRegistry().Remove(this);
    StopDispatch();
    screen.reset();
}

void DGroup::Construct()
{
    Caption().SetName(QString::fromStdString(record.Name));
    RegisterCommonProperties();
    movable = true;
    selectable = true;
    SetSelected(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QString::fromStdString(record.Name));
}

void DGroup::SubscribeGroup()
{
    if (!dispatcher)
        return;
    CDispatchObject0::SetDispatcher(dispatcher);
    if (devId != -1)
        Subscribe(static_cast<std::uint32_t>(devId), Wildcard, Wildcard);
}

void DGroup::LoadGroupScreen()
{
    CFactory* tmpl = GroupScreenTemplate();
    if (!tmpl) {
        LogAt(LOG_NOTE, "DGroup::LoadGroupScreen: no group screen, the group shows its area only");
        return;
    }
    screen.reset();
    screen = std::make_unique<CFactory>();
    screen->CopyFrom(*tmpl);
    screen->RetargetDevice(static_cast<std::uint32_t>(devId));
    AddScaledChild(*screen, LogicalRect{0, 1.0f, 0, 1.0f});
    // The screen's top-level controls become the object's own children, so
    // the whole screen shows (the screen's own area is 1 m square); CFactory
    // places every object of it, nested ones too, at each scale (SetScale).
    std::vector<QWidget*> top, all;
    for (const auto& [key, object] : screen->objects) {
        QWidget* ctrl = object ? object->GetCtrl() : nullptr;
        if (ctrl)
            all.push_back(ctrl);
        if (ctrl && ctrl->parentWidget() == screen.get())
            top.push_back(ctrl);
    }
    // The controls the user works (not the containers around them) take
    // their clicks while the object is selected.
    clickThrough.clear();
    for (QWidget* ctrl : all)
        if (std::none_of(all.begin(), all.end(), [ctrl](QWidget* o) { return o != ctrl && ctrl->isAncestorOf(o); }))
            clickThrough.emplace_back(ctrl);
    screen->Zoom(1.0f, 1.0f);
    QRect designed;
    for (QWidget* ctrl : top) {
        designed |= QRect(QPoint(0, 0), ctrl->geometry().bottomRight());
        ctrl->setParent(this);
        ctrl->show();
    }
    screenExtent = QSizeF(designed.width() * METRES_PER_PIXEL, designed.height() * METRES_PER_PIXEL);
    // The screen's texts are coloured for a light face; on the group's fill
    // a text that does not read takes the skin's text colour that does.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!OnGroupFill(*label, *this))
            continue;
        // A label draws in WindowText, or in Text once the object sits on a
        // base-coloured parent (the role follows the parents): both read.
        QPalette pal = label->palette();
        if (ContrastRatio(pal.color(QPalette::WindowText), Fill) >= kReadableContrast &&
            ContrastRatio(pal.color(QPalette::Text), Fill) >= kReadableContrast)
            continue;
        const QColor readable = TextColourOn(Fill, palette());
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
                if (ContrastRatio(pal.color(g, role), Fill) < kReadableContrast)
                    pal.setColor(g, role, readable);
        label->setPalette(pal);
    }
    // The same for the buttons' captions, on their faces as drawn over the fill.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (!OnGroupFill(*button, *this))
            continue;
        const QColor face = FaceOver(*button, Fill);
        QPalette pal = button->palette();
        const QColor readable = TextColourOn(face, palette());
        bool changed = false;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
                if (ContrastRatio(pal.color(g, role), face) < kReadableContrast) {
                    pal.setColor(g, role, readable);
                    changed = true;
                }
        if (changed)
            button->setPalette(pal);
    }
    SetScale(GetViewScale());
}

void DGroup::SetScale(float s)
{
    // A group object narrower than its screen would hide the screen's far
    // controls (its bands, its grouping switch).
    if (logicalRect.Width() < screenExtent.width())
        logicalRect.right = logicalRect.left + static_cast<float>(screenExtent.width());
    if (logicalRect.Height() < screenExtent.height())
        logicalRect.bottom = logicalRect.top + static_cast<float>(screenExtent.height());
    DCtrl::SetScale(s);
    if (screen)
        screen->Zoom(1.0f, s * METRES_PER_PIXEL);
}

// ---- DCtrl ---------------------------------------------------------------------------------------

void DGroup::AfterPaste()
{
    LoadGroupScreen();
    if (!listed) {
        GetGroupRegistry().Add(this, record);
        listed = true;
    }
    if (devId == -1)
        return;
    SubscribeGroup();
}

void DGroup::SetDevId(int id)
{
    // The device-wide subscription follows the id.
    if (IsAttached() && devId != -1)
        Unsubscribe(static_cast<std::uint32_t>(devId), Wildcard, Wildcard);
    DCtrl::SetDevId(id);
    if (IsAttached() && id != -1)
        Subscribe(static_cast<std::uint32_t>(id), Wildcard, Wildcard);
}

DCtrl* DGroup::Clone(NewBar_Group& entry) const
{
    auto* copy = new DGroup(dispatcher);
    copy->DCtrl::CopyFrom(*this);
    copy->CopyCaptionFrom(*this);
    copy->record = record;
    copy->record.Name = record.Name + "*";
    // The copy stands for the group the entry names (the main window made
    // it for the copy): its id and uid, never the source's, so the group
    // table never holds the source's uid twice.
    copy->devId = entry.devId;
    copy->record.Reserved = entry.devId;
    DUID made;
    for (int i = 0; i < 4; ++i)
        made.SetWord(i, entry.uid[static_cast<std::size_t>(i)]);
    copy->record.uid = entry.devId != -1 && made.IsValid() ? made : DUID();
    if (entry.devId != -1 && !entry.name.empty())
        copy->record.Name = entry.name;
    copy->Caption().SetName(QString::fromStdString(copy->record.Name));
    copy->setToolTip(QString::fromStdString(copy->record.Name));
    return copy;
}

void DGroup::OnCanvasModeChanged(int mode)
{
    SetIntValue(GroupClass, GROUPING, mode == 1 && IsCanvasModeObject() ? 1 : 0);
}

int DGroup::LoadOwnTag(const pugi::xml_node& child)
{
    record.ParseXML(child);
    return 0;
}

std::vector<int> DGroup::GetGuiParams()
{
    // Packed as the device objects pack theirs: a position read from the
    // device tables must give back the same millimetres, or a group creeps
    // a millimetre with every round trip.
    return DeviceObjectGeometry::MakeParams(logicalRect.left, logicalRect.top, IsLocked(), IsShowName());
}

void DGroup::SetGUIParameter(const std::vector<int>& params)
{
    const int flags = params.size() == 4 ? params[1] : 0;
    SetLocked((flags & DeviceObjectGeometry::FLAG_LOCKED) != 0);
    SetShowName((flags & DeviceObjectGeometry::FLAG_CAPTION) != 0);
}

// ---- Own operations --------------------------------------------------------------------------------

int DGroup::SetIntObject(std::uint16_t id, std::uint16_t sid, const std::vector<int>& values)
{
    if (!dispatcher)
        return 0;
    const std::uint32_t key = GroupKey(id, sid);
    dispatcher->SetValue<int>(static_cast<std::uint32_t>(devId), &key, values, DF_FORCE, nullptr);
    return 0;
}

int DGroup::SetIntValue(std::uint16_t id, std::uint16_t sid, int value)
{
    if (!dispatcher)
        return 0;
    const std::uint32_t key = GroupKey(id, sid);
    dispatcher->SetValue<int>(static_cast<std::uint32_t>(devId), &key, std::vector<int>{value}, 0, this);
    return 0;
}

int DGroup::GetIntValue(std::uint16_t id, std::uint16_t sid, int& out) const
{
    std::vector<int> v;
    if (!dispatcher || devId == -1 || !dispatcher->GetValues<int>(static_cast<std::uint32_t>(devId), GroupKey(id, sid), v) ||
        v.empty())
        return -1;
    out = v[0];
    return 0;
}

// ---- Values --------------------------------------------------------------------------------------

void DGroup::GetValues(std::uint32_t& word0, std::uint32_t& word1, std::uint32_t* bands, int)
{
    GroupValuePacking::Pack(
        [this](int cls, int obj) -> std::optional<int> {
            int v = 0;
            if (GetIntValue(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj), v) != 0)
                return std::nullopt;
            return v;
        },
        word0, word1, bands);
}

void DGroup::ApplyModeToTable()
{
    GetGroupRegistry().SetMode(this, record.Mode);
    SetGroupTemplate(record);
}

void DGroup::ApplyTableEntry(const GroupTableEntry& entry)
{
    record.Mode = GroupValuePacking::EntryMode(record.Mode, entry.FormatFlag());
    ApplyModeToTable();
    GroupValuePacking::Unpack(entry, record.BiquadCount(), [this](int cls, int obj, int value) {
        SetIntValue(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj), value);
    });
    SetGUIParameter(std::vector<int>(entry.gui.begin(), entry.gui.end()));
}

int DGroup::SetEqualiserMode()
{
    record.Mode = GroupValuePacking::FiveBiquadMode(record.Mode);
    ApplyModeToTable();
    SetIntValue(GroupClass, GroupValuePacking::BAND_LAYOUT, 5);
    return 0;
}

std::string DGroup::GetXml() const
{
    return "<" + GetTypeKeyword() + ">" + XmlBody() + "\n" + record.ToXml() + "</" + GetTypeKeyword() + ">";
}

// ---- PropertiesC -----------------------------------------------------------------------------------

void DGroup::SetName(const QString& name)
{
    record.Name = name.toStdString();
    if (listed)
        GetGroupRegistry().SetName(this, record.Name);
    Orvilla3Test1::RenameGroup(devId, record, record.Name);
    CaptionedCtrl::SetName(name);
}

void DGroup::Signal()
{
    SetIntValue(GroupClass, SIGNAL, 1);
}

// ---- Receivers -----------------------------------------------------------------------------------

void DGroup::OnDispatch(uint32_t, ObjectT<int>& object, uint32_t)
{
    if (object.id != GroupClass || (object.sid != GROUPING && object.sid != SELECT))
        return;
    const int value = object.data.empty() ? 0 : object.data[0];
    const std::uint16_t sid = object.sid;
    if (QThread::currentThread() == thread()) {
        OnGroupInt(object.id, sid, value);
        return;
    }
    // The widgets are the GUI thread's: queued to this object, dropped if
    // it dies first.
    QMetaObject::invokeMethod(this, [this, sid, value] { OnGroupInt(GroupClass, sid, value); }, Qt::QueuedConnection);
}

void DGroup::OnDispatch(uint32_t, ObjectT<char>&, uint32_t) {}
void DGroup::OnDispatch(uint32_t, ObjectT<float>&, uint32_t) {}

void DGroup::OnGroupInt(std::uint16_t, std::uint16_t sid, int value)
{
    if (sid == GROUPING) {
        SetCanvasMode(value != 0 ? 1 : 0);
    } else if (sid == SELECT) {
        Select(0);
    }
}

void DGroup::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    p.fillRect(rect(), Fill);
}
