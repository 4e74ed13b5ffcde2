#include "deviceview/ui/DeviceObjectCtrl.h"

#include "deviceview/ui/C3DView.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/RackCtrl.h"

#include "devices/GroupInfoGui.h"
#include "foundation/Log.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"
#include "model/ValueConversions.h"
#include "system/NewBar_Group.h"

#include <QMessageBox>
#include <QPainter>
#include <QThread>

namespace {

constexpr std::uint16_t ALL = 0xFFFF;

// The picture's shape filled with one colour.
QImage Silhouette(const QImage& picture, const QColor& color)
{
    QImage s = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&s);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(s.rect(), color);
    return s;
}

} // namespace

const QColor DeviceObjectCtrl::NotifyColor(255, 135, 0);

DeviceObjectCtrl::DeviceObjectCtrl(CDispatchBase* dispatcher_, const QImage& picture_, QWidget* parent)
    : CaptionedCtrl(-1, parent), CDispatchObject<int>(this), CDispatchObject<char>(this),
      CDispatchObject<float>(this), dispatcher(dispatcher_), picture(picture_)
{
    CDispatchObject0::SetDispatcher(dispatcher);
    logicalRect.right = logicalRect.left + picture.width() * 0.001f;
    logicalRect.bottom = logicalRect.top + picture.height() * 0.001f;
    setGeometry(0, 0, picture.width(), picture.height());
    depth = Depth;
    movable = true;
    selectable = true;
    RegisterCommonProperties();
    AddEntry(26, 15); // "Clear Group"
    AddEntry(27, 15); // "Add Group CH"
    AddEntry(18, 7);  // "Merge Device"
    AddEntry(19, 7);  // "Edit"
}

DeviceObjectCtrl::~DeviceObjectCtrl()
{
    // No value reaches the object while it goes.
    StopDispatch();
    if (textureView)
        textureView->ReleaseTexture(this);
    groupButtons.clear();
}

// ---- device values ------------------------------------------------------------------------------

void DeviceObjectCtrl::SetDevId(int id)
{
    if (devId != -1)
        Unsubscribe(static_cast<std::uint32_t>(devId), ALL, ALL);
    devId = id;
    if (devId != -1 && GetDispatcher())
        Subscribe(static_cast<std::uint32_t>(devId), ALL, ALL);
}

void DeviceObjectCtrl::OnDispatch(uint32_t, ObjectT<int>& object, uint32_t)
{
    if (object.id != NOTIFY_ID || object.sid != NOTIFY_SID)
        return;
    std::vector<int> values(object.data.begin(), object.data.end());
    if (QThread::currentThread() == thread()) {
        OnNotify(values);
        return;
    }
    // A transport thread: the object is alive for this call; the queued
    // call is dropped if it is gone by then.
    QMetaObject::invokeMethod(this, [this, values] { OnNotify(values); }, Qt::QueuedConnection);
}

void DeviceObjectCtrl::OnDispatch(uint32_t, ObjectT<char>& object, uint32_t)
{
    if (object.id != NAME_ID || object.sid != NAME_SID)
        return;
    std::string text = TextFromBytes(std::vector<char>(object.data.begin(), object.data.end()), true);
    if (QThread::currentThread() == thread()) {
        OnDeviceName(text);
        return;
    }
    QMetaObject::invokeMethod(this, [this, text] { OnDeviceName(text); }, Qt::QueuedConnection);
}

void DeviceObjectCtrl::OnDispatch(uint32_t, ObjectT<float>&, uint32_t) {}

void DeviceObjectCtrl::OnNotify(const std::vector<int>& values)
{
    if (!values.empty())
        notifying = values[0] != 0;
    update();
}

int DeviceObjectCtrl::SetCharObject(std::uint16_t id, std::uint16_t sid, const QString& text)
{
    // Without a device (-1) a write would reach every device.
    if (devId == -1)
        return 0;
    const std::uint32_t key = ObjectKey::Make(id, sid);
    CDispatchObject<char>::SendValue(static_cast<std::uint32_t>(devId), key, TextToChars(text.toStdString(), NameBytes),
                                     DF_FORCE, false);
    return 0;
}

int DeviceObjectCtrl::SetIntObject(std::uint16_t id, std::uint16_t sid, const std::vector<int>& values)
{
    if (devId == -1)
        return 0;
    CDispatchObject<int>::SendValue(static_cast<std::uint32_t>(devId), ObjectKey::Make(id, sid), values, DF_FORCE,
                                    false);
    return 0;
}

int DeviceObjectCtrl::SetIntValue(std::uint16_t id, std::uint16_t sid, int value)
{
    return SetIntObject(id, sid, std::vector<int>{value});
}

void DeviceObjectCtrl::Signal()
{
    SetIntValue(SIGNAL_ID, SIGNAL_SID, 1);
}

bool DeviceObjectCtrl::IsSameName(const QString& text) const
{
    return ObjectCharsToString(TextToChars(text.toStdString(), NameBytes)) ==
           ObjectCharsToString(TextToChars(name.toStdString(), NameBytes));
}

void DeviceObjectCtrl::SetNameEx(const QString& text, bool write)
{
    CaptionedCtrl::SetName(text);
    if (!write || devId == -1 || !dispatcher)
        return;
    const std::string wanted = ObjectCharsToString(TextToChars(text.toStdString(), NameBytes));
    for (const auto& [id, sid] :
         {std::pair{NAME_ID, NAME_SID}, std::pair{InternalObject::CLASS, InternalObject::NAME_COPY}}) {
        std::vector<char> held;
        const bool has = dispatcher->GetValues<char>(static_cast<std::uint32_t>(devId), ObjectKey::Make(id, sid), held);
        if (has && ObjectCharsToString(held) == wanted)
            continue;
        SetCharObject(id, sid, text);
    }
}

// ---- groups -------------------------------------------------------------------------------------

GroupButton* DeviceObjectCtrl::GroupButtonAt(int i) const
{
    if (i < 0 || i >= static_cast<int>(groupButtons.size()))
        return nullptr;
    return groupButtons[static_cast<std::size_t>(i)].get();
}

void DeviceObjectCtrl::UpdateGroupButtons()
{
    const _GroupInfoGui record = GetGroupTemplate();
    std::vector<_GROUPSTATE> states;
    const int result = Orvilla3Test1::CheckGrouping(devId, record, states);
    if (!buttonsBuilt) {
        const int n = static_cast<int>(states.size());
        if (result != 0 || n == 0)
            return;
        const std::vector<LogicalRect> rects =
            DeviceObjectGeometry::GroupButtonRects(logicalRect.Width(), logicalRect.Height(), n, Layout());
        for (int i = 0; i < n; ++i) {
            auto button = std::make_unique<GroupButton>(i);
            GroupButton* b = button.get();
            connect(b, &QAbstractButton::clicked, this, [this, i] { OnGroupButton(i); });
            AddScaledChild(*b, rects[static_cast<std::size_t>(i)]);
            groupButtons.push_back(std::move(button));
        }
        buttonsBuilt = true;
    }
    const bool grouping = GetCanvasMode() == 1;
    for (const auto& b : groupButtons) {
        b->setVisible(grouping);
        b->setChecked(false);
        b->update();
    }
    if (result != 0)
        return;
    // A later answer may list more channels than were built: those have no button.
    const std::size_t n = std::min(states.size(), groupButtons.size());
    for (std::size_t i = 0; i < n; ++i) {
        GroupButton& b = *groupButtons[i];
        b.setEnabled(states[i] != GROUPSTATE_CANNOT_JOIN);
        b.setChecked(states[i] == GROUPSTATE_MEMBER);
        b.update();
    }
}

void DeviceObjectCtrl::OnGroupButton(int i)
{
    const GroupButton* b = GroupButtonAt(i);
    if (!b)
        return;
    const _GroupInfoGui record = GetGroupTemplate();
    const bool on = b->isChecked();
    if (record.ChannelCount() == 1) {
        if (on)
            Orvilla3Test1::AddToGroup(devId, record, i);
        else
            Orvilla3Test1::RemoveFromGroup(devId, record, i);
        return;
    }
    if (on)
        Orvilla3Test1::AddToGroup(devId, record, 0);
    else
        Orvilla3Test1::RemoveFromGroup(devId, record, 0);
    UpdateGroupButtons();
}

void DeviceObjectCtrl::ClearGroup(int ask)
{
    bool clear = true;
    if (ask) {
        const QString question = QString(ClearQuestion) + name + " ?";
        clear = QMessageBox::question(this, QString(), question, QMessageBox::Yes | QMessageBox::No) ==
                QMessageBox::Yes;
    }
    if (clear)
        Orvilla3Test1::ClearDeviceGroups(devId);
    UpdateGroupButtons();
}

void DeviceObjectCtrl::OnCanvasModeChanged(int)
{
    UpdateGroupButtons();
}

void DeviceObjectCtrl::OnAdded()
{
    CaptionedCtrl::OnAdded();
    UpdateGroupButtons();
}

// ---- view parameters ----------------------------------------------------------------------------

std::vector<int> DeviceObjectCtrl::GetGuiParams()
{
    return DeviceObjectGeometry::MakeParams(logicalRect.left, logicalRect.top, locked, IsShowName());
}

void DeviceObjectCtrl::SetGUIParameter(const std::vector<int>& params)
{
    if (!DeviceObjectGeometry::HasFlags(params))
        return;
    SetLocked((params[1] & DeviceObjectGeometry::FLAG_LOCKED) != 0);
    SetShowName((params[1] & DeviceObjectGeometry::FLAG_CAPTION) != 0);
}

// ---- drawing ------------------------------------------------------------------------------------

void DeviceObjectCtrl::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    if (!HasPicture()) {
        PaintPlaceholder(p);
        return;
    }
    const QRect all(0, 0, width(), height());
    if (notifying) {
        if (silhouetteKey != picture.cacheKey()) {
            silhouette = Silhouette(picture, NotifyColor);
            silhouetteKey = picture.cacheKey();
        }
        p.drawImage(all, silhouette);
        return;
    }
    p.drawImage(all, picture);
}

std::uint32_t DeviceObjectCtrl::PictureTexture()
{
    C3DView* view = C3DView::Painting();
    if (!view || !HasPicture())
        return 0;
    if (textureView && textureView != view)
        textureView->ReleaseTexture(this);
    textureView = view;
    return view->Texture(this, picture);
}

void DeviceObjectCtrl::Paint3D()
{
    PaintBox3D(logicalRect, depth);
}

void DeviceObjectCtrl::CloneInto(DeviceObjectCtrl& copy, NewBar_Group& entry) const
{
    copy.CopyFrom(*this);
    copy.CopyCaptionFrom(*this);
    copy.name = name + "*";
    copy.Caption().SetName(copy.name);
    copy.typeText = typeText;
    copy.deviceType = deviceType;
    copy.UpdateRect();
    copy.SetName(QString::fromStdString(entry.name));
    copy.SetDevId(entry.devId);
}
