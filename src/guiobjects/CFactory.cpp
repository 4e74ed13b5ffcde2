#include "guiobjects/CFactory.h"

#include "foundation/Log.h"
#include "guiobjects/GuiBudget.h"
#include "guiobjects/GuiXml.h"
#include "guiobjects/ObjectParams.h"
#include "guiobjects/ObjectTypeMap.h"
#include "guiobjects/PageFocusMark.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"
#include "model/ObjectList.h"

#include <pugixml.hpp>

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

bool Is(const pugi::xml_node& n, std::string_view name)
{
    return n.type() == pugi::node_element && name == n.name();
}

int Attr(const pugi::xml_node& n, const char* name)
{
    return GuiXml::ParseDecimal(n.attribute(name).value());
}

// The value class of a data object and the code of a control for which no
// object of that class can be made.
ValueClass Classify(const ObjectO* o, int& failCode)
{
    if (!o) {
        failCode = GUI_NOOBJ_MISSING;
        return VC_INT;
    }
    if (auto* i = dynamic_cast<const ObjectT<int>*>(o)) {
        switch (i->dtype()) {
        case DT_GAIN:
            failCode = GUI_NOOBJ_GAIN_TEMP;
            return VC_GAIN;
        case DT_QUALI:
            failCode = GUI_NOOBJ_QUALI_VOLTAGE;
            return VC_QUALI;
        case DT_TEMP:
            failCode = GUI_NOOBJ_GAIN_TEMP;
            return VC_TEMP;
        case DT_VOLTAGE:
            failCode = GUI_NOOBJ_QUALI_VOLTAGE;
            return VC_VOLTAGE;
        default:
            failCode = GUI_NOOBJ_INT;
            return VC_INT;
        }
    }
    if (dynamic_cast<const ObjectT<float>*>(o)) {
        failCode = GUI_NOOBJ_FLOAT;
        return VC_FLOAT;
    }
    if (dynamic_cast<const ObjectT<char>*>(o)) {
        failCode = GUI_NOOBJ_CHAR;
        return VC_CHAR;
    }
    failCode = GUI_NOOBJ_OTHER;
    return VC_INT;
}

// The element a log line is about: its name, id, sid and type keyword.
std::string DescribeControl(const pugi::xml_node& control)
{
    CInit r;
    r.name = control.attribute("name").value();
    r.id = static_cast<uint16_t>(Attr(control, "id"));
    r.sid = static_cast<uint16_t>(Attr(control, "sid"));
    return DescribeElement(r) + " type '" + GuiXml::EscapeText(control.attribute("type").value()) + "'";
}

QWidget* WidgetOf(CBase* b)
{
    return dynamic_cast<QWidget*>(b);
}

uint32_t ScaleWord(uint32_t word, double scale)
{
    LogPos p = UnpackPos(word);
    p.a = ScaleTruncated(p.a, scale);
    p.b = ScaleTruncated(p.b, scale);
    return PackPos(p);
}

} // namespace

int ScaleTruncated(int value, double scale)
{
    const double v = static_cast<double>(value) * scale;
    const double nearest = std::round(v);
    if (std::abs(v - nearest) <= 1e-9 * std::max(1.0, std::abs(v)))
        return static_cast<int>(nearest);
    return static_cast<int>(std::trunc(v));
}

CFactory::CFactory() : creators_(&ObjectCreatorRegistry::Global())
{
    type = -1;
    PageFocusMark::Install();
}

CFactory::~CFactory()
{
    Clear();
}

uintptr_t CFactory::GetKey() const
{
    return static_cast<uintptr_t>(static_cast<intptr_t>(type));
}

bool CFactory::Init(uint32_t deviceId, const CInit& record)
{
    (void)deviceId;
    (void)record;
    return true;
}

void CFactory::Clear()
{
    // Every widget made since the event loop last ran still waits for its
    // polish request, and a widget destroyed with an event pending scans the
    // whole posted-event queue: clearing screens built in one go (a system
    // read, a template cloned for many devices) would cost the square of
    // their widgets. The requests are delivered now, as the loop would next.
    if (!objects.empty())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    // Last first: children were added after their parents, so they go before them.
    while (!objects.empty()) {
        // Out of the list before it goes, so nothing walking the list meets it.
        std::unique_ptr<CBase> o = std::move(objects.back().second);
        objects.pop_back();
        // Deleting the control takes it out of its parent; making it a
        // window first would cost a top-level widget per object.
        o.reset();
    }
}

bool CFactory::Refresh()
{
    for (const auto& [key, o] : objects)
        o->Refresh();
    return true;
}

CFactory* CFactory::Clone()
{
    auto* screen = new CFactory;
    if (!screen->GetDispatcher())
        screen->SetDispatcher(GetDispatcher());
    CloneChildren(screen->objects, screen, this);
    return screen;
}

CFactory& CFactory::CopyFrom(const CFactory& source)
{
    if (!GetDispatcher())
        SetDispatcher(source.GetDispatcher());
    CloneChildren(objects, this, &source);
    return *this;
}

int CFactory::CloneChildren(FactoryObjects& objects, CBase* dest, const QWidget* source)
{
    if (!dest || !source)
        return GUI_NO_SOURCE;
    // A copy of the list: AddChild below must not disturb the walk of a
    // source that is also the destination's ancestor.
    const QObjectList children = source->children();
    for (QObject* c : children) {
        auto* w = qobject_cast<QWidget*>(c);
        if (!w)
            continue;
        if (auto* b = dynamic_cast<CBase*>(w)) {
            CBase* k = b->Clone();
            if (!k) {
                // The rest of the screen is still worth having.
                LogAt(LOG_WARNING, "CFactory::CloneChildren: " + DescribeElement(b->init) + " type '" +
                                       GuiXml::EscapeText(b->GetTypeName()) + "' could not be copied: left out");
                continue;
            }
            objects.emplace_back(k->GetKey(), std::unique_ptr<CBase>(k));
            dest->AddChild(k, 0);
            CloneChildren(objects, k, w);
        } else {
            CloneChildren(objects, dest, w);
        }
    }
    return 0;
}

int RetargetObjects(uint32_t deviceId, QWidget* ctrl)
{
    if (!ctrl)
        return -1;
    const QObjectList children = ctrl->children();
    for (QObject* c : children) {
        auto* w = qobject_cast<QWidget*>(c);
        if (!w)
            continue;
        if (auto* b = dynamic_cast<CBase*>(w)) {
            b->SetDeviceId(deviceId);
            b->Refresh();
        }
        RetargetObjects(deviceId, w);
    }
    return 0;
}

int CFactory::RetargetDevice(uint32_t deviceId)
{
    return RetargetObjects(deviceId, this);
}

void CFactory::Zoom(float rectFactor, float zoom)
{
    (void)rectFactor;
    zoomScale_ = zoom;
    for (const auto& [key, o] : objects) {
        if (QWidget* w = WidgetOf(o.get()))
            SetLogPos(w, ScaleWord(o->init.x, zoom), ScaleWord(o->init.y, zoom));
        o->SetZoom(zoom);
    }
}

void CFactory::BroadcastSecondBeamIndex(int index)
{
    for (const auto& [key, o] : objects)
        if (o->GetTypeName() == "EDIT")
            o->SetSecondBeamIndex(index);
}

void CFactory::BroadcastEnableForBeam(int index, bool enable)
{
    for (const auto& [key, o] : objects)
        if (o->GetTypeName() == "EDIT")
            o->EnableForBeam(index, enable);
}

void CFactory::DropObject(CBase* object)
{
    QWidget* w = WidgetOf(object);
    std::vector<std::unique_ptr<CBase>> doomed;
    bool listed = false;
    for (auto it = objects.begin(); it != objects.end();) {
        QWidget* ow = WidgetOf(it->second.get());
        if (it->second.get() == object || (w && ow && w->isAncestorOf(ow))) {
            listed = listed || it->second.get() == object;
            doomed.push_back(std::move(it->second));
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    // An object that never made it into the list is still this screen's to delete.
    if (!listed)
        doomed.emplace_back(object);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        if (QWidget* dw = WidgetOf(it->get()))
            dw->setParent(nullptr);
        it->reset();
    }
}

// --- reader ------------------------------------------------------------------

int CFactory::ParseXML0(const pugi::xml_node& guilist, uint32_t deviceId, int flags, GuiReadContext& ctx)
{
    auto setText = [](std::string& field, const pugi::xml_node& n) {
        // An element without text leaves the field as it was.
        if (const char* t = n.text().get(); *t)
            field = t;
    };
    for (pugi::xml_node c = guilist.first_child(); c; c = c.next_sibling()) {
        if (Is(c, "desc")) {
            ctx.desc = c.text().get();
        } else if (Is(c, "head")) {
            for (pugi::xml_node h = c.first_child(); h; h = h.next_sibling()) {
                if (Is(h, "deviceinfo")) {
                    for (pugi::xml_node d = h.first_child(); d; d = d.next_sibling()) {
                        if (d.type() != pugi::node_element || !*d.text().get())
                            continue;
                        const std::string_view n = d.name();
                        if (n == "type")
                            type = GuiXml::ParseDecimal(d.text().get());
                        else if (n == "uid")
                            uid = GuiXml::ParseDecimal(d.text().get());
                        else if (n == "name")
                            setText(name, d);
                        else if (n == "swrev")
                            setText(swver, d);
                        else if (n == "hwrev")
                            setText(hwver, d);
                        else if (n == "guityp")
                            setText(guityp, d);
                        else if (n == "usermode")
                            setText(usermode, d);
                    }
                } else if (Is(h, "comment")) {
                    setText(comment, h);
                } else if (Is(h, "author")) {
                    setText(author, h);
                } else if (Is(h, "version")) {
                    setText(version, h);
                } else if (Is(h, "design")) {
                    designMode = true;
                }
            }
        } else if (Is(c, "body")) {
            for (pugi::xml_node b = c.first_child(); b; b = b.next_sibling()) {
                if (Is(b, "control")) {
                    if (int r = ParseXMLObject0(b, nullptr, deviceId, flags, ctx); r < 0) {
                        LogAt(LOG_WARNING, "CFactory::ParseXML0: Error parsing control ret= " + std::to_string(r) +
                                               " desc=" + ctx.desc + " " + DescribeControl(b));
                        return GUI_SCREEN_CONTROL_FAILED;
                    }
                } else if (Is(b, "controlgroup")) {
                    for (pugi::xml_node g = b.first_child(); g; g = g.next_sibling()) {
                        if (!Is(g, "control"))
                            continue;
                        if (int r = ParseXMLObject0(g, nullptr, deviceId, flags, ctx); r < 0) {
                            LogAt(LOG_WARNING,
                                  "CFactory::ParseXML0: Error parsing controlgroup ret= " + std::to_string(r) +
                                      " desc=" + ctx.desc + " " + DescribeControl(g) + "\n");
                            return GUI_NOOBJ_OTHER;
                        }
                    }
                }
            }
        }
    }
    return 0;
}

int CFactory::ParseXMLObject0(const pugi::xml_node& control, CBase* parent, uint32_t deviceId, int flags,
                              GuiReadContext& ctx, int depth)
{
    if (depth >= GuiXml::MAX_CONTROL_DEPTH) {
        LogAt(LOG_WARNING, "CFactory::ParseXMLObject0: controls nested deeper than " +
                               std::to_string(GuiXml::MAX_CONTROL_DEPTH) + " levels are not read");
        return GUI_CONTROL_FAILED;
    }
    const int typeId = GetObjectTypeId(control.attribute("type").value());
    // Paid before anything of it is made.
    if (ctx.budget && !ctx.budget->Charge(control, typeId, depth))
        return GUI_BUDGET_REFUSED;
    const auto id = static_cast<uint16_t>(Attr(control, "id"));
    const auto sid = static_cast<uint16_t>(Attr(control, "sid"));
    const uint32_t key = ObjectKey::Make(id, sid);

    CDispatchBase* d = GetDispatcher();
    int failCode = 0;
    ValueClass vc = VC_INT;
    bool haveList = false;
    if (d) {
        if (flags & GUI_PARSE_TEMPLATE) {
            auto g = d->Lock();
            if (const ObjectList* list = d->templates.Find(static_cast<uint32_t>(type))) {
                haveList = true;
                vc = Classify(list->Find(key), failCode);
            }
        } else if (d->GetObjectList(deviceId)) {
            haveList = true;
            const auto copy = d->CopyObject(deviceId, key);
            vc = Classify(copy.get(), failCode);
        }
    }
    if (!haveList) {
        LogAt(LOG_WARNING, "CFactory::ParseXMLObject0: No objectlist found for device type " + std::to_string(type) +
                               " id " + std::to_string(id) + " sid " + std::to_string(sid));
        return GUI_NO_OBJECTLIST;
    }

    CBase* object = creators_ ? creators_->Create(typeId, vc) : nullptr;
    if (!object)
        return failCode;
    objects.emplace_back(object->GetKey(), std::unique_ptr<CBase>(object));
    if (designMode)
        object->SetDesign(true);

    object->init.type = typeId;
    if (const int r = ParseXMLControl(object, control, deviceId, flags, ctx, depth); r < 0) {
        DropObject(object);
        return r == GUI_BUDGET_REFUSED ? r : GUI_CONTROL_FAILED;
    }
    object->SetDispatcher(d);
    if (!(flags & GUI_PARSE_TEMPLATE)) {
        object->Init(deviceId, object->init);
        object->RegisterAll();
    }
    (parent ? parent : this)->AddChild(object, 0);
    return 0;
}

int CFactory::ParseXMLControl(CBase* object, const pugi::xml_node& control, uint32_t deviceId, int flags,
                              GuiReadContext& ctx, int depth)
{
    CInit& r = object->init;
    r.id = static_cast<uint16_t>(Attr(control, "id"));
    r.sid = static_cast<uint16_t>(Attr(control, "sid"));
    r.name = control.attribute("name").value();

    static const char* const kWindow[4] = {"x", "w", "y", "h"};
    for (pugi::xml_node c = control.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const std::string_view n = c.name();
        if (n == "control") {
            r.hasChildren = true;
            // A nested control that fails is left out; its parent stays. A
            // document past its budget is refused whole, never cut short.
            if (int e = ParseXMLObject0(c, object, deviceId, flags, ctx, depth + 1); e < 0) {
                if (e == GUI_BUDGET_REFUSED)
                    return e;
                LogAt(LOG_WARNING,
                      "CFactory::ParseXMLControl: " + DescribeControl(c) + " left out, ret= " + std::to_string(e));
            }
        } else if (n == "window") {
            int v[4];
            for (int i = 0; i < 4; ++i) {
                if (pugi::xml_attribute a = c.attribute(kWindow[i])) {
                    v[i] = GuiXml::ParseDecimal(a.value());
                    ctx.window[i] = v[i];
                } else {
                    v[i] = ctx.window[i];
                    LogAt(LOG_WARNING, std::string("CFactory::ParseXMLControl: window without ") + kWindow[i] +
                                           " in control '" + r.name + "' takes " + std::to_string(v[i]) +
                                           " from the previous window element");
                }
            }
            r.x = PackPos(ALIGN_LEFT, v[0], v[1]);
            r.y = PackPos(ALIGN_TOP, v[2], v[3]);
        } else if (n == "left") {
            r.x = PackPos(ALIGN_LEFT, Attr(c, "a"), Attr(c, "size"));
        } else if (n == "right") {
            r.x = PackPos(ALIGN_RIGHT, Attr(c, "a"), Attr(c, "size"));
        } else if (n == "hcenter") {
            r.x = PackPos(ALIGN_CENTER, Attr(c, "a"), Attr(c, "size"));
        } else if (n == "hfill") {
            r.x = PackPos(ALIGN_SIZE, Attr(c, "a"), Attr(c, "b"));
        } else if (n == "top") {
            r.y = PackPos(ALIGN_TOP, Attr(c, "a"), Attr(c, "size"));
        } else if (n == "bottom") {
            r.y = PackPos(ALIGN_BOTTOM, Attr(c, "a"), Attr(c, "size"));
        } else if (n == "vcenter") {
            r.y = PackPos(ALIGN_CENTER, Attr(c, "a"), Attr(c, "size"));
        } else if (n == "vfill") {
            r.y = PackPos(ALIGN_SIZE, Attr(c, "a"), Attr(c, "b"));
        } else if (n == "design") {
            object->SetDesign(true);
        } else if (n == "param") {
            if (object->ReadParams(c) < 0)
                return -2;
        }
    }
    return 0;
}

// --- writer ------------------------------------------------------------------

std::string CFactory::WriteXML0()
{
    using GuiXml::EscapeText;
    std::string body = ChildrenToXml(this);
    if (!body.empty() && body.back() == '\n')
        body.pop_back();
    return "<guilist>\n<desc>Automatically generated</desc>\n<head>\n<deviceinfo>\n<type>" + std::to_string(type) +
           "</type>\n<uid>" + std::to_string(uid) + "</uid>\n<name>" + EscapeText(name) + "</name>\n<swrev>" +
           EscapeText(swver) + "</swrev>\n<hwrev>" + EscapeText(hwver) + "</hwrev>\n<guityp>" + EscapeText(guityp) +
           "</guityp>\n<usermode>" + EscapeText(usermode) + "</usermode>\n</deviceinfo>\n<version>" +
           EscapeText(version) + "</version>\n<author>" + EscapeText(author) + "</author>\n<comment>" +
           EscapeText(comment) + "</comment>\n</head>\n<body>\n" + body + "\n</body>\n</guilist>\n";
}

std::string CFactory::ToXml()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE root>\n<root>\n" + WriteXML0() + "</root>\n";
}
