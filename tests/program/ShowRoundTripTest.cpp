// A show a sound engineer set up on every family of the sample installation
// comes back whole: every control of a device page that holds a device value
// is set as a user sets it (typed and confirmed, dragged, clicked, picked),
// then the devices go and come back in the ways a show meets them. After
// each, every device holds what the user set, it received nothing that the
// user did not cause, and its page shows what it holds. A control out of step
// is named with its device, page, key and both values.
#include "ScreenHelpers.h"

#include "controls/CDiagram.h"
#include "controls/MyDrawControl.h"
#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"
#include "guiobjects/CObjectBase.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/ObjectKey.h"
#include "model/ObjectT.h"
#include "system/DeviceSystem.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMouseEvent>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>

namespace program {
namespace roundtrip {

using Bytes = std::vector<std::uint8_t>;
using Key = std::pair<int, int>; // class, object
using Held = std::map<Key, Bytes>;

// One device of every type of the sample installation whose pages carry
// controls a user sets.
const std::vector<EmuSpec> kFamilies = {{"127.0.81.2", 99},  {"127.0.81.3", 106}, {"127.0.81.4", 125},
                                        {"127.0.81.5", 112}, {"127.0.81.6", 114}, {"127.0.81.7", 118},
                                        {"127.0.81.8", 126}, {"127.0.81.9", 120}, {"127.0.81.10", 121}};

// How long one gesture may take to reach the device on a loaded machine.
constexpr int kGestureMs = 10000;
// Without a write for this long, a device's connect sequence has ended.
constexpr int kQuietMs = 600;
// A device that is back on the network is connected again by the program
// (its automatic reconnect) within this time.
constexpr int kBackByItselfMs = 15000;
// A page shows a value its device holds within this time.
constexpr int kPageMs = 3000;

enum class Level { User, Manufacturer };
enum class Trip { ReconnectAndRestart, ExportImport, AwayAndBack };

struct Case {
    Level level;
    Trip trip;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    const char* level = info.param.level == Level::User ? "User" : "Manufacturer";
    const char* trip = info.param.trip == Trip::ReconnectAndRestart ? "ReconnectAndRestart"
                       : info.param.trip == Trip::ExportImport      ? "ExportImport"
                                                                    : "AwayAndBack";
    return std::string(level) + trip;
}

// Writes the program sends on its own that a device expects, whatever value
// they carry: the flash-write and output enables and the routing words of the
// connect sequences, the output sums of the line arrays, the fences, and the
// store of the working settings into the running preset (a command, not a
// value).
struct Prescribed {
    int cls;
    int firstObj, lastObj;
    const char* why;
    bool mergeOnly = false;
};
const std::vector<Prescribed>& PrescribedWrites()
{
    static const std::vector<Prescribed> table = {
        {0, 0, 65535, "fence"},
        {1, 100, 103, "device commands (load everything, ...)"},
        {10, 9, 9, "flash-write enable around the connect"},
        {10, 15, 15, "flash-write enable around the connect"},
        {23, 10, 11, "routing words of the connect"},
        {34, 10, 25, "output sums of the line arrays"},
        {6, 1, 1, "outputs enabled on connect"},
        {5, 12, 12, "store of the working settings"},
        {5, 9, 9, "the preset the device ran when the show was stored, loaded by the merge", true},
    };
    return table;
}
const Prescribed* PrescribedFor(int cls, int obj, bool merge)
{
    for (const Prescribed& p : PrescribedWrites())
        if (p.cls == cls && obj >= p.firstObj && obj <= p.lastObj && (merge || !p.mergeOnly))
            return &p;
    return nullptr;
}

// A device value as a reader compares it: its numbers, or its first bytes.
std::string Hex(const Bytes& b, bool floats = false)
{
    if (b.size() % 4 == 0 && !b.empty() && b.size() <= 64) {
        std::ostringstream s;
        for (std::size_t i = 0; i < b.size(); i += 4) {
            std::int32_t v;
            float f;
            std::memcpy(&v, &b[i], 4);
            std::memcpy(&f, &b[i], 4);
            s << (i ? "," : "");
            if (floats)
                s << f;
            else
                s << v;
        }
        return s.str();
    }
    std::ostringstream s;
    s << b.size() << " bytes:";
    for (std::size_t i = 0; i < b.size() && i < 24; ++i)
        s << ' ' << std::hex << std::setw(2) << std::setfill('0') << int(b[i]);
    return s.str();
}

bool StartsWith(const Bytes& whole, const Bytes& part)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

Held Snapshot(dspemu::EmuDevice& d)
{
    Held h;
    for (const Key& k : d.Objects().Keys())
        if (auto v = d.Objects().Get(k.first, k.second))
            h[k] = v->bytes;
    return h;
}

bool IsFloat(dspemu::EmuDevice& d, Key k)
{
    auto v = d.Objects().Get(k.first, k.second);
    return v && v->type == 0x20;
}

Bytes DeviceBytes(dspemu::EmuDevice& d, Key k)
{
    auto v = d.Objects().Get(k.first, k.second);
    return v ? v->bytes : Bytes{};
}

// What the program holds for a device object, in the device's byte order.
Bytes ModelBytes(Orvilla3& w, int devId, Key k)
{
    Bytes out;
    std::unique_ptr<ObjectO> o = w.System().GetDispatcher().CopyObject(
        static_cast<std::uint32_t>(devId),
        ObjectKey::Make(static_cast<std::uint16_t>(k.first), static_cast<std::uint16_t>(k.second)));
    auto put = [&out](const void* p, std::size_t n) {
        const auto* c = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), c, c + n);
    };
    if (auto* i = dynamic_cast<ObjectT<int>*>(o.get()))
        for (int v : i->data)
            put(&v, 4);
    else if (auto* f = dynamic_cast<ObjectT<float>*>(o.get()))
        for (float v : f->data)
            put(&v, 4);
    else if (auto* c = dynamic_cast<ObjectT<char>*>(o.get()))
        for (char v : c->data)
            put(&v, 1);
    return out;
}

// The first handle a user can grab on a diagram: graph index and point index.
bool FirstHandle(CDiagram& d, DiagramPoint& at)
{
    for (const auto& [id, g] : d.graphs) {
        if (!g.handles || !g.visible || g.handlesize < 1)
            continue;
        for (const DiagramPoint& p : g.points)
            if (!(p.flags & DiagramPoint::Fixed)) {
                at = p;
                return true;
            }
    }
    return false;
}

template <class T> bool AppendValue(CBase* c, std::ostringstream& s)
{
    auto* v = dynamic_cast<CObjectBase<T>*>(c);
    if (!v)
        return false;
    s << "value " << ValueTraits<T>::Shown(v->GetValue()) << "; ";
    return true;
}

constexpr const char* kDiagram = "diagram ";

// What a control shows of its device values, as the user reads it.
std::string Shown(CBase* c)
{
    std::ostringstream s;
    QWidget* w = c->GetCtrl();
    if (auto* d = dynamic_cast<CDiagram*>(w)) {
        s << kDiagram;
        for (const auto& [id, g] : d->graphs)
            if (g.handles && g.visible)
                for (const DiagramPoint& p : g.points)
                    s << "(" << p.x << " " << p.y << ")";
        return s.str();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w) : w->findChild<QLineEdit*>())
        s << "text " << edit->text().toStdString() << "; ";
    if (auto* combo = qobject_cast<QComboBox*>(w))
        s << "item " << combo->currentText().toStdString() << "; ";
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        s << "button " << button->text().toStdString() << (button->isChecked() ? " down" : "") << "; ";
    if (auto* icon = w->findChild<MyDrawControl*>(); icon || (icon = dynamic_cast<MyDrawControl*>(w))) {
        std::vector<std::uint32_t> bits;
        icon->GetBitmap(bits);
        for (std::uint32_t b : bits)
            s << b << ' ';
    }
    (void)(AppendValue<int>(c, s) || AppendValue<float>(c, s) || AppendValue<spec_dataobj::gain>(c, s) ||
           AppendValue<spec_dataobj::quali>(c, s) || AppendValue<char>(c, s));
    return s.str();
}

// Whether two views of a control show the same. A diagram's handle sits
// where it was dropped until the device's value comes back, a fraction of a
// unit beside the whole number the device holds: a unit, or a hundredth, is
// the same place to the eye.
bool SameShown(const std::string& a, const std::string& b)
{
    if (a.rfind(kDiagram, 0) != 0 || b.rfind(kDiagram, 0) != 0)
        return a == b;
    auto numbers = [](std::string t) {
        std::replace(t.begin(), t.end(), '(', ' ');
        std::replace(t.begin(), t.end(), ')', ' ');
        std::istringstream in(t.substr(std::strlen(kDiagram)));
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        return v;
    };
    const std::vector<double> x = numbers(a), y = numbers(b);
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i] - y[i]) > std::max(1.0, 0.01 * std::abs(y[i])))
            return false;
    return true;
}

// The value a user types into a field, by what the field sets; the second
// round is the edit made later (while the device is away).
struct Typed {
    const char* nameHas;
    const char* first;
    const char* second;
};
// A band's gain ranges evenly about 0 dB, where its middle would change nothing.
const Typed kTyped[] = {{"delay", "9", "4.5"},        {"EQ 1 gain", "-4.5", "-2"}, {"band 1 gain", "3.5", "-2"},
                        {"band 2 gain", "-6", "1.5"}, {"freq", "1250", "800"},     {"tilt", "-3", "2"},
                        {"spread", "12", "6"},        {"elements", "6", "4"}};

template <class T> bool RangeOf(CBase* c, double& lo, double& hi)
{
    auto* v = dynamic_cast<CObjectBase<T>*>(c);
    if (!v)
        return false;
    lo = ValueTraits<T>::Shown(v->GetMin());
    hi = ValueTraits<T>::Shown(v->GetMax());
    return true;
}

// A number as the table and the fields write it (a decimal point, whatever
// the locale the program runs under).
double Number(const std::string& text)
{
    return QString::fromStdString(text).toDouble();
}

// What the user types into a field: the table's value where the field takes
// it, else the middle of the field's range (a quarter in the second round),
// in whole numbers on a field of whole numbers.
std::string TypedValue(CBase* c, int round)
{
    double lo = 0, hi = 0;
    const bool whole = dynamic_cast<CObjectBase<int>*>(c) != nullptr;
    const bool ranged = RangeOf<int>(c, lo, hi) || RangeOf<float>(c, lo, hi) ||
                        RangeOf<spec_dataobj::gain>(c, lo, hi) || RangeOf<spec_dataobj::quali>(c, lo, hi);
    if (lo > hi)
        std::swap(lo, hi);
    for (const Typed& t : kTyped)
        if (c->init.name.find(t.nameHas) != std::string::npos) {
            const char* v = round == 0 ? t.first : t.second;
            const double n = Number(v);
            if (!ranged || (n >= lo && n <= hi))
                return v;
        }
    double v = lo + (hi - lo) / (round == 0 ? 2 : 4);
    if (whole)
        v = std::round(v);
    std::ostringstream s;
    s << v;
    return s.str();
}

// The control kinds a user sets on a page, and those that show or command
// only (names, presets, captions, commands, meters, pictures, lists of the
// program's own).
bool Driven(int type)
{
    switch (type) {
    case OT_SLIDER:
    case OT_SLIDER2:
    case OT_EDIT:
    case OT_DELAY:
    case OT_DELAY2:
    case OT_BUTTONOPTION:
    case OT_NSTATEBUTTON:
    case OT_TRANSBUTTON:
    case OT_MUX2TO2:
    case OT_DROPLIST:
    case OT_IIRDIAGRAM:
    case OT_XOVDIAGRAM:
    case OT_LIMEXPDIAGRAM:
    case OT_MONOBITMAP:
        return true;
    default:
        return false;
    }
}
bool ShowsOrCommandsOnly(int type)
{
    switch (type) {
    case OT_PRESET:
    case OT_BUTTON:
    case OT_LABEL:
    case OT_STATIC:
    case OT_TEXT:
    case OT_EDITTEXT:
    case OT_GROUP:
    case OT_GROUPSCROLLER:
    case OT_SPLIT:
    case OT_TAB:
    case OT_ANALOGMETER:
    case OT_METER:
    case OT_STATICMETER:
    case OT_BARGRAPH:
    case OT_DEVICEMETER:
    case OT_UIPMETER:
    case OT_TIMEDIAGRAM:
    case OT_IMAGE:
    case OT_FIRVIEWER:
    case OT_FIRDIAGRAM: // the response of a loaded file; its handles set nothing
    case OT_ARRAYCTRL:
        return true;
    default:
        return false;
    }
}

// One control the user set, and what the device and the page held around it.
struct Setting {
    std::size_t dev = 0;
    std::size_t index = 0; // in the page's objects
    std::string name;
    std::vector<Key> keys; // the device objects it shows
    Held before, after;    // the keys the gesture changed
    std::string shownBefore, shownAfter;
    std::size_t recordAt = 0; // the device's record when the gesture began
    // The array's own objects (tilt, spread, elements): the handler steers
    // the beam from them onto the elements' gains and delays.
    bool SteersBeam() const
    {
        return std::any_of(keys.begin(), keys.end(), [](const Key& k) { return k.first == 14; });
    }
};

class ShowRoundTripTest : public ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    ShowRoundTripTest()
    {
        if (GetParam().level == Level::Manufacturer) {
            login->mode = 1;
            login->password = "sample-7";
        }
        AnswerSystemFileQuestions("show.dsy");
    }

    std::string Page() const { return GetParam().level == Level::User ? "user page" : "manufacturer page"; }

    std::string Where(std::size_t dev) const { return types.at(kFamilies[dev].type).name + " at " + addresses[dev]; }

    bool IsLive(std::size_t dev, Key k) const
    {
        for (const dspemu::LiveObject& l : types.at(kFamilies[dev].type).live)
            if (l.cls == k.first && l.obj == k.second)
                return true;
        return false;
    }

    // The device's page in front, built, bound to the device.
    CFactory* ShowPage(Orvilla3& w, std::size_t dev)
    {
        const int id = DeviceIdAt(w, addresses[dev]);
        DevicePanesWidget* panes = w.GetDevicePanes();
        if (id <= 0 || !panes || panes->TabIndex(id) < 0) {
            ADD_FAILURE() << Where(dev) << " has no page";
            return nullptr;
        }
        panes->DeviceTabs()->setCurrentIndex(panes->TabIndex(id));
        CFactory* page = nullptr;
        const bool bound = WaitUntil([&] {
            page = PageScreen(w, id);
            return page && BindingsOf(page, id).bound > 0;
        });
        if (!bound)
            ADD_FAILURE() << Where(dev) << ": its page shows no control bound to it";
        return bound ? page : nullptr;
    }

    // The device objects a control shows that the user can change.
    std::vector<Key> KeysOf(Orvilla3& w, std::size_t dev, CBase* c)
    {
        std::vector<Key> keys;
        CDispatchBase& d = w.System().GetDispatcher();
        for (const auto& s : c->GetSubscriptions()) {
            const Key k{static_cast<int>(s.Key() & 0xFFFF), static_cast<int>(s.Key() >> 16)};
            if (k.first == 0 || k.first >= 60000 || k.first == 5 || IsLive(dev, k))
                continue;
            std::unique_ptr<ObjectO> o = d.CopyObject(s.devId, s.Key());
            if (o && o->IsWriteable() && std::find(keys.begin(), keys.end(), k) == keys.end())
                keys.push_back(k);
        }
        return keys;
    }

    // The user's gesture on the control; false when the control offers none.
    bool Gesture(CBase* c, int round)
    {
        QWidget* w = c->GetCtrl();
        BringForward(w);
        const int type = c->init.type;
        if (type == OT_SLIDER || type == OT_SLIDER2) {
            const std::string was = Shown(c);
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(w, Qt::Key_Up);
            // A fader at its top is moved down instead.
            if (Shown(c) == was)
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(w, Qt::Key_Down);
            return true;
        }
        if (type == OT_EDIT || type == OT_DELAY || type == OT_DELAY2) {
            auto* edit = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w) : w->findChild<QLineEdit*>();
            if (!edit)
                return false;
            const std::string text = TypedValue(c, round);
            typed[c] = text;
            // Enter and Tab take turns in confirming a typed value.
            TypeInto(c, QString::fromStdString(text), confirms++ % 2 == 0 ? Qt::Key_Return : Qt::Key_Tab);
            return true;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->count() < 2)
                return false;
            QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
            return true;
        }
        if (auto* d = dynamic_cast<CDiagram*>(w)) {
            DiagramPoint h;
            if (!FirstHandle(*d, h))
                return false;
            PixelPoint p;
            d->ToPixel(h, p, false);
            QPoint at(p.x, p.y);
            QTest::mousePress(d, Qt::LeftButton, {}, at);
            for (int k = 0; k < 4; ++k) {
                at += QPoint(6, round == 0 ? -4 : 4);
                QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(d->mapToGlobal(at)), Qt::NoButton,
                                 Qt::LeftButton, {});
                QApplication::sendEvent(d, &move);
            }
            QTest::mouseRelease(d, Qt::LeftButton, {}, at);
            return true;
        }
        if (auto* icon =
                dynamic_cast<MyDrawControl*>(w) ? dynamic_cast<MyDrawControl*>(w) : w->findChild<MyDrawControl*>()) {
            const int pitch = icon->GetUnit() + 1;
            const QPoint cell(icon->GetOriginX() + pitch * (3 + round) + pitch / 2,
                              icon->GetOriginY() + pitch * 2 + pitch / 2);
            QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, cell);
            icon->Button(MyDrawControl::ButtonCount - 1)->click();
            return true;
        }
        auto* button =
            qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w) : w->findChild<QAbstractButton*>();
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // Every control of the device's page that holds a device value set as
    // the user sets it. Online the gesture is done when the device holds
    // what the program sent; offline, when the program holds the edit.
    void SetEveryControl(Orvilla3& w, std::size_t dev, int round, bool online)
    {
        CFactory* page = ShowPage(w, dev);
        if (!page)
            return;
        const int id = DeviceIdAt(w, addresses[dev]);
        const auto& objects = page->GetObjects();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            CBase* c = objects[i].second.get();
            const int type = c->init.type;
            if (c->init.id == 0 || c->init.id >= 60000 || c->init.id == 5 || ShowsOrCommandsOnly(type))
                continue;
            const std::vector<Key> keys = KeysOf(w, dev, c);
            if (keys.empty())
                continue;
            const std::string label = Where(dev) + ", " + Page() + ", " + c->init.name;
            if (!Driven(type)) {
                undriven.insert(GetObjectTypeKeyword(type) + " " + c->init.name);
                continue;
            }
            Setting s{dev, i, c->init.name, keys, {}, {}, Shown(c), {}, {}};
            if (online)
                s.recordAt = devices[dev]->Record().Snapshot().size();
            Held deviceWas, modelWas;
            for (const Key& k : keys) {
                deviceWas[k] = DeviceBytes(*devices[dev], k);
                modelWas[k] = ModelBytes(w, id, k);
            }
            if (!Gesture(c, round)) {
                undriven.insert(GetObjectTypeKeyword(type) + " " + c->init.name + " (nothing to grab)");
                continue;
            }
            auto changed = [&] {
                bool any = false;
                for (const Key& k : keys) {
                    const Bytes model = ModelBytes(w, id, k);
                    if (online) {
                        const Bytes now = DeviceBytes(*devices[dev], k);
                        if (now != model)
                            return false;
                        any = any || now != deviceWas[k];
                    } else {
                        any = any || model != modelWas[k];
                    }
                }
                return any;
            };
            if (!WaitUntil(changed, kGestureMs)) {
                std::ostringstream why;
                for (const Key& k : keys)
                    why << " (" << k.first << "," << k.second << ") program "
                        << Hex(ModelBytes(w, id, k), IsFloat(*devices[dev], k)) << ", device "
                        << Hex(DeviceBytes(*devices[dev], k), IsFloat(*devices[dev], k)) << ";";
                outOfStep.push_back(label + ": the " + (online ? "device" : "program") +
                                    " took nothing of the gesture:" + why.str());
                continue;
            }
            for (const Key& k : keys) {
                const Bytes now = online ? DeviceBytes(*devices[dev], k) : ModelBytes(w, id, k);
                if (now != (online ? deviceWas[k] : modelWas[k])) {
                    s.before[k] = online ? deviceWas[k] : modelWas[k];
                    s.after[k] = now;
                    expected[{dev, k}] = {now, label};
                    everSet[{dev, k}].push_back(now);
                }
            }
            s.shownAfter = Shown(c);
            // A later control on the same objects (a field beside its
            // diagram) changes what an earlier one shows: the earlier one
            // shows the device's new values from now on.
            for (Setting& e : settings) {
                if (e.dev != dev)
                    continue;
                bool shares = false;
                for (const Key& k : e.keys)
                    if (s.after.count(k)) {
                        e.after[k] = s.after[k];
                        shares = true;
                    }
                if (shares) {
                    e.shownAfter = Shown(objects[e.index].second.get());
                    e.before.clear(); // what it showed before is no state of the device now
                }
            }
            if (auto t = typed.find(c); t != typed.end()) {
                auto* edit = qobject_cast<QLineEdit*>(c->GetCtrl()) ? qobject_cast<QLineEdit*>(c->GetCtrl())
                                                                    : c->GetCtrl()->findChild<QLineEdit*>();
                const double want = Number(t->second);
                bool ok = false;
                const double got = edit->text().split(' ').front().toDouble(&ok);
                if (!ok || std::abs(got - want) > 1e-6 * std::max(1.0, std::abs(want)))
                    outOfStep.push_back(label + ": typed " + t->second + ", shows " + edit->text().toStdString());
                typed.erase(t);
            }
            settings.push_back(std::move(s));
        }
    }

    void SetEveryControl(Orvilla3& w, int round, bool online)
    {
        for (std::size_t d = 0; d < devices.size(); ++d)
            SetEveryControl(w, d, round, online);
    }

    // A beam the user steered moves the elements' gains and delays, which
    // are the outputs the user set before: what the steering wrote last is
    // then the user's value (said once, not failed). Any other control that
    // moved another's value is out of step, as are writes from nobody.
    void TakeWhatTheBeamMoved()
    {
        for (std::size_t d = 0; d < devices.size(); ++d) {
            const auto all = devices[d]->Record().Snapshot();
            for (auto& [where, want] : expected) {
                if (where.first != d)
                    continue;
                const Bytes got = DeviceBytes(*devices[d], where.second);
                if (got == want.first)
                    continue;
                std::size_t last = all.size();
                for (std::size_t i = all.size(); i-- > 0;)
                    if (all[i].Command() == ASP_CMD_WRITE && Key{all[i].cls, all[i].obj} == where.second) {
                        last = i;
                        break;
                    }
                if (last == all.size())
                    continue;
                const Setting* by = nullptr;
                for (const Setting& s : settings)
                    if (s.dev == d && s.recordAt <= last && (!by || s.recordAt >= by->recordAt))
                        by = &s;
                if (!by || !by->SteersBeam() ||
                    std::find(by->keys.begin(), by->keys.end(), where.second) != by->keys.end() ||
                    !StartsWith(got, all[last].payload))
                    continue;
                movedByBeam.insert(want.second + " (" + by->name + ")");
                want.first = got;
            }
        }
    }

    // Every device holds what the user set.
    void CheckDevicesHoldTheShow(const std::string& after)
    {
        for (const auto& [where, want] : expected) {
            const Bytes got = DeviceBytes(*devices[where.first], where.second);
            if (got == want.first)
                continue;
            // Told once, when the settings themselves left the device so.
            if (!shows.empty() && shows[where.first].count(where.second) &&
                got == shows[where.first].at(where.second) && !knownAtSet.insert(where).second)
                continue;
            outOfStep.push_back(after + ": " + want.second + ", key (" + std::to_string(where.second.first) + "," +
                                std::to_string(where.second.second) + "): expected " +
                                Hex(want.first, IsFloat(*devices[where.first], where.second)) + ", device holds " +
                                Hex(got, IsFloat(*devices[where.first], where.second)));
        }
    }

    // What each device received since the marks: a write that changes what
    // the device held, to a value the user never set, is one the user did
    // not cause, unless the device expects it.
    void CheckNoWriteBehindTheUsersBack(const std::string& after, const std::vector<std::size_t>& marks,
                                        const std::vector<Held>& heldAtMark, bool merge = false)
    {
        for (std::size_t d = 0; d < devices.size(); ++d) {
            const auto all = devices[d]->Record().Snapshot();
            std::map<Key, int> reported;
            for (std::size_t i = marks[d]; i < all.size(); ++i) {
                const dspemu::RecordedEntry& e = all[i];
                if (e.Command() != ASP_CMD_WRITE || PrescribedFor(e.cls, e.obj, merge))
                    continue;
                const Key k{e.cls, e.obj};
                auto held = heldAtMark[d].find(k);
                if (held != heldAtMark[d].end() && StartsWith(held->second, e.payload))
                    continue;
                if (auto show = shows.empty() ? Held::const_iterator{} : shows[d].find(k);
                    !shows.empty() && show != shows[d].end() && StartsWith(show->second, e.payload))
                    continue;
                if (auto want = expected.find({d, k});
                    want != expected.end() && StartsWith(want->second.first, e.payload))
                    continue;
                // A value the user set on the way (a later gesture moved it on).
                if (auto set = everSet.find({d, k});
                    set != everSet.end() && std::any_of(set->second.begin(), set->second.end(), [&](const Bytes& v) {
                        return StartsWith(v, e.payload);
                    }))
                    continue;
                // What the program worked out from the user's edits while the
                // device was away (a limiter's level from its threshold).
                if (d < workedOutAway.size())
                    if (auto out = workedOutAway[d].find(k);
                        out != workedOutAway[d].end() && StartsWith(out->second, e.payload))
                        continue;
                if (reported[k]++ > 0)
                    continue;
                outOfStep.push_back(after + ": " + Where(d) + " received (" + std::to_string(e.cls) + "," +
                                    std::to_string(e.obj) + ") = " + Hex(e.payload, IsFloat(*devices[d], k)) +
                                    ", held " +
                                    (held != heldAtMark[d].end() ? Hex(held->second, IsFloat(*devices[d], k))
                                                                 : std::string("nothing")));
            }
        }
    }

    // Each control the user set shows what its device now holds.
    void CheckPagesShowTheDevices(Orvilla3& w, const std::string& after)
    {
        struct Look {
            CBase* control;
            std::string want, label;
        };
        std::vector<Look> looks;
        std::size_t shownDev = SIZE_MAX;
        CFactory* page = nullptr;
        for (const Setting& s : settings) {
            if (s.dev != shownDev) {
                shownDev = s.dev;
                page = ShowPage(w, s.dev);
            }
            if (!page || s.index >= page->GetObjects().size() ||
                page->GetObjects()[s.index].second->init.name != s.name) {
                outOfStep.push_back(after + ": " + Where(s.dev) + ", " + Page() + ", " + s.name + ": not on the page");
                continue;
            }
            CBase* c = page->GetObjects()[s.index].second.get();
            auto holds = [&](const Held& values) {
                for (const auto& [k, v] : values)
                    if (DeviceBytes(*devices[s.dev], k) != v)
                        return false;
                return true;
            };
            const std::string* want = holds(s.after)                         ? &s.shownAfter
                                      : !s.before.empty() && holds(s.before) ? &s.shownBefore
                                                                             : nullptr;
            if (want)
                looks.push_back({c, *want, after + ": " + Where(s.dev) + ", " + Page() + ", " + s.name});
            // else the device holds neither: told by the device check
        }
        // The pages follow the devices' values within one wait, all together.
        auto same = [](const Look& l) { return SameShown(Shown(l.control), l.want); };
        WaitUntil([&] { return std::all_of(looks.begin(), looks.end(), same); }, kPageMs);
        for (const Look& l : looks)
            if (!same(l))
                outOfStep.push_back(l.label + ": shows " + Shown(l.control) + " where the device's value showed " +
                                    l.want);
    }

    void CheckAll(Orvilla3& w, const std::string& after, const std::vector<std::size_t>& marks,
                  const std::vector<Held>& heldAtMark, bool merge = false)
    {
        CheckDevicesHoldTheShow(after);
        CheckNoWriteBehindTheUsersBack(after, marks, heldAtMark, merge);
        CheckPagesShowTheDevices(w, after);
    }

    void Mark(std::vector<std::size_t>& marks, std::vector<Held>& held)
    {
        marks.clear();
        held.clear();
        for (dspemu::EmuDevice* d : devices) {
            marks.push_back(d->Record().Snapshot().size());
            held.push_back(Snapshot(*d));
        }
    }

    // Every device is online and in step with the program, and the program
    // has sent no device anything for a while: the connect sequences and the
    // merge have ended.
    void Settle(Orvilla3& w)
    {
        std::vector<std::size_t> seen(devices.size(), 0);
        auto lastWrite = std::chrono::steady_clock::now();
        auto lastLook = lastWrite - std::chrono::hours(1);
        const bool settled = WaitUntil([&] {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastLook < std::chrono::milliseconds(100))
                return false;
            lastLook = now;
            for (std::size_t d = 0; d < devices.size(); ++d) {
                const auto all = devices[d]->Record().Snapshot();
                for (std::size_t i = seen[d]; i < all.size(); ++i)
                    if (all[i].Command() == ASP_CMD_WRITE)
                        lastWrite = std::max(lastWrite, all[i].time);
                seen[d] = all.size();
            }
            for (const std::string& a : addresses) {
                const CDeviceHandler* h = DeviceAt(w, a);
                const std::uint32_t both = CDeviceHandler::FLAG_ONLINE | CDeviceHandler::FLAG_IN_SYNC;
                if (!h || (h->GetFlags() & both) != both)
                    return false;
            }
            return now - lastWrite > std::chrono::milliseconds(kQuietMs);
        });
        EXPECT_TRUE(settled) << "the devices did not settle online and in step";
    }

    static std::size_t PlannedCount(Orvilla3& w)
    {
        std::size_t n = 0;
        for (int id : w.System().GetDeviceIds())
            if (const CDeviceHandler* h = w.System().FindDevice(id); h && !h->IsRealDevice())
                ++n;
        return n;
    }

    bool AllOffline(Orvilla3& w)
    {
        return std::none_of(addresses.begin(), addresses.end(), [&](const std::string& a) { return IsOnlineAt(w, a); });
    }

    void Report()
    {
        std::ostringstream all;
        for (const std::string& line : outOfStep)
            all << "  " << line << "\n";
        EXPECT_TRUE(outOfStep.empty()) << outOfStep.size() << " out of step:\n" << all.str();
        if (!movedByBeam.empty()) {
            std::ostringstream s;
            for (const std::string& m : movedByBeam)
                s << " [" << m << "]";
            std::cout << "outputs the beam steering moved after the user set them:" << s.str() << "\n";
        }
        if (!undriven.empty()) {
            std::ostringstream s;
            for (const std::string& u : undriven)
                s << " [" << u << "]";
            std::cout << "controls with device values no gesture sets:" << s.str() << "\n";
        }
    }

    std::map<std::pair<std::size_t, Key>, std::pair<Bytes, std::string>> expected;
    std::vector<Setting> settings;
    std::vector<Held> shows; // each device after the user's settings
    std::set<std::pair<std::size_t, Key>> knownAtSet;
    std::vector<std::string> outOfStep;
    std::set<std::string> undriven;
    std::set<std::string> movedByBeam;
    std::map<std::pair<std::size_t, Key>, std::vector<Bytes>> everSet;
    std::vector<Held> workedOutAway; // the program's values the away edits changed
    std::map<CBase*, std::string> typed;
    int confirms = 0;
};

TEST_P(ShowRoundTripTest, EveryValueTheUserSetComesBackWholeOnEveryFamily)
{
    ASSERT_TRUE(StartDevices(kFamilies));
    std::vector<std::size_t> marks(devices.size(), 0);
    std::vector<Held> held;
    for (dspemu::EmuDevice* d : devices)
        held.push_back(Snapshot(*d));
    const std::vector<Held> factory = held;
    const Trip trip = GetParam().trip;
    // At its end the program lists the outputs whose loudspeaker processing
    // the user changed; the user reads it and closes it.
    ModalCloser speakerList("Speaker Changed");
    speakerList.Start();

    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        Settle(w);
        CheckNoWriteBehindTheUsersBack("the first connect", marks, held);
        SetEveryControl(w, 0, true);
        Settle(w);
        TakeWhatTheBeamMoved();
        for (dspemu::EmuDevice* d : devices)
            shows.push_back(Snapshot(*d));
        CheckDevicesHoldTheShow("every control set");
        Mark(marks, held);
        QTreeWidget* list = w.GetDevicePanes()->DeviceTree();

        if (trip == Trip::ReconnectAndRestart) {
            ASSERT_TRUE(ChooseFromContextMenu(list, {"Disconnect All"}));
            ASSERT_TRUE(WaitUntil([&] { return AllOffline(w); })) << "Disconnect All left devices online";
            ASSERT_TRUE(ChooseFromContextMenu(list, {"Reconnect All"}));
            Settle(w);
            CheckAll(w, "Disconnect All, Reconnect All", marks, held);
            // The next look takes in what closing the program writes.
            Mark(marks, held);
        } else if (trip == Trip::ExportImport) {
            ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System"));
        } else {
            // Every device goes away, its offline page is edited, it comes back.
            for (dspemu::EmuDevice* d : devices) {
                dspemu::ConnectionScenario gone;
                gone.refuse = true;
                d->SetScenario(gone);
                d->ResetConnections();
            }
            ASSERT_TRUE(WaitUntil([&] { return AllOffline(w); })) << "devices stayed online";
            settings.clear();
            auto model = [&](std::size_t d) {
                Held m;
                const int id = DeviceIdAt(w, addresses[d]);
                for (const auto& [k, v] : held[d])
                    m[k] = ModelBytes(w, id, k);
                return m;
            };
            std::vector<Held> modelBefore;
            for (std::size_t d = 0; d < devices.size(); ++d)
                modelBefore.push_back(model(d));
            SetEveryControl(w, 1, false);
            for (std::size_t d = 0; d < devices.size(); ++d) {
                Held changed;
                for (const auto& [k, v] : model(d))
                    if (v != modelBefore[d][k])
                        changed[k] = v;
                workedOutAway.push_back(changed);
            }
            Mark(marks, held);
            for (dspemu::EmuDevice* d : devices)
                d->SetScenario({});
            const bool back = WaitUntil(
                [&] {
                    return std::all_of(addresses.begin(), addresses.end(),
                                       [&](const std::string& a) { return IsOnlineAt(w, a); });
                },
                kBackByItselfMs);
            if (!back) {
                outOfStep.push_back("the devices back: the program did not reconnect them by itself within " +
                                    std::to_string(kBackByItselfMs / 1000) + " s; Reconnect All");
                ASSERT_TRUE(ChooseFromContextMenu(list, {"Reconnect All"}));
            }
            Settle(w);
            CheckAll(w, "an edit while the devices were away, the devices back", marks, held);
        }
    });
    if (trip == Trip::ReconnectAndRestart && !HasFatalFailure()) {
        RunProgram([&](Orvilla3& w) {
            ASSERT_TRUE(ConnectDevices(w));
            Settle(w);
            CheckAll(w, "closed, started again, Add All", marks, held);
        });
    }
    if (trip == Trip::ExportImport && !HasFatalFailure()) {
        // Another day, devices out of the box: the stored show is imported
        // and sent to them.
        for (std::size_t d = 0; d < devices.size(); ++d)
            for (const auto& [k, v] : factory[d])
                devices[d]->Objects().Write(k.first, k.second, v.data(), v.size());
        RunProgram([&](Orvilla3& w) {
            ASSERT_TRUE(ConnectDevices(w));
            Settle(w);
            Mark(marks, held);
            ASSERT_TRUE(ChooseMenuEntry(w, "File", "Import System"));
            ASSERT_TRUE(WaitUntil([&] { return PlannedCount(w) == devices.size(); }))
                << PlannedCount(w) << " of the stored devices came back";
            QWidget* send = ToolbarButton(w, "Send Config to Network");
            ASSERT_NE(send, nullptr);
            QTest::mouseClick(send, Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return !w.System().IsMergeRunning() && PlannedCount(w) == 0; }))
                << PlannedCount(w) << " stored devices were not merged";
            Settle(w);
            CheckAll(w, "Import System, Send Config to Network onto devices out of the box", marks, held, true);
        });
    }
    Report();
}

INSTANTIATE_TEST_SUITE_P(Families, ShowRoundTripTest,
                         ::testing::Values(Case{Level::User, Trip::ReconnectAndRestart},
                                           Case{Level::Manufacturer, Trip::ReconnectAndRestart},
                                           Case{Level::User, Trip::ExportImport},
                                           Case{Level::Manufacturer, Trip::ExportImport},
                                           Case{Level::User, Trip::AwayAndBack},
                                           Case{Level::Manufacturer, Trip::AwayAndBack}),
                         CaseName);

} // namespace roundtrip
} // namespace program
