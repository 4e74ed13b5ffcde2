#include "controls/StylerSkin.h"

#include "controls/StylerProxyStyle.h"
#include "foundation/Log.h"

#include <pugixml.hpp>

#include <QApplication>
#include <QLayout>
#include <QStyleFactory>
#include <QThread>
#include <QWidget>

#include <mutex>
#include <optional>

namespace {

struct SystemColourStore {
    std::mutex lock;
    bool filled = false;
    SkinColorSet colours;
};

SystemColourStore& Store()
{
    static SystemColourStore store;
    return store;
}

SkinRgb ToRgb(const QColor& c)
{
    return {c.red(), c.green(), c.blue()};
}

QColor ToQColor(const std::optional<SkinRgb>& c)
{
    return c ? QColor(c->r, c->g, c->b) : QColor();
}

bool OnGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

const char* const kMenuClasses[] = {"QMenu", "QMenuBar"};

QStyle* WrappedStyle()
{
    if (auto* proxy = qobject_cast<StylerProxyStyle*>(QApplication::style()))
        return proxy->baseStyle();
    return QApplication::style();
}

// The palettes the skin gives the application and the menu classes.
struct PaletteTarget {
    QPalette app;
    QPalette menu;
};

// GUI thread only.
struct PaletteState {
    int batchDepth = 0;
    std::optional<PaletteTarget> pending;
    // What was set last, and the application palette's key right after, so
    // that a palette set elsewhere since is not taken for ours.
    std::optional<PaletteTarget> set;
    qint64 appKeyAfterSet = 0;
};

PaletteState& Palettes()
{
    static PaletteState state;
    return state;
}

// The application palette as the skin leaves it: within a batch, the one
// still to be set.
QPalette CurrentAppPalette()
{
    const PaletteState& s = Palettes();
    return s.pending ? s.pending->app : QApplication::palette();
}

bool IsInPlace(const PaletteTarget& t)
{
    const PaletteState& s = Palettes();
    if (!s.set || !(s.set->app == t.app) || QApplication::palette().cacheKey() != s.appKeyAfterSet)
        return false;
    for (const char* cls : kMenuClasses)
        if (!(QApplication::palette(cls) == t.menu))
            return false;
    return true;
}

void SetPalettes(const PaletteTarget& t)
{
    PaletteState& s = Palettes();
    if (s.batchDepth > 0) {
        s.pending = t;
        return;
    }
    // Setting the palette the application already has is not free: every
    // widget is told and repainted, and Qt keys the pictures it makes of
    // icons by the application palette, so each new palette leaves another
    // set of them in the pixmap cache. A style loaded again with the same
    // colours sets nothing.
    if (IsInPlace(t))
        return;
    QApplication::setPalette(t.app);
    for (const char* cls : kMenuClasses)
        QApplication::setPalette(t.menu, cls);
    s.set = t;
    s.appKeyAfterSet = QApplication::palette().cacheKey();
}

// The palettes of the application and of the menu classes from the colours.
void SetPalettes(const SkinColorSet& colours)
{
    const QPalette app = StylerSkin::MakePalette(colours, CurrentAppPalette());
    QPalette menu = app;
    auto set = [&menu](const std::optional<SkinRgb>& c, std::initializer_list<QPalette::ColorRole> roles) {
        if (!c)
            return;
        for (QPalette::ColorRole role : roles)
            menu.setColor(role, ToQColor(c));
    };
    set(colours[SKIN_MENU], {QPalette::Window, QPalette::Base, QPalette::Button});
    set(colours[SKIN_MENUTEXT], {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
    set(colours[SKIN_MENUMARK], {QPalette::Highlight});
    if (colours[SKIN_DISABLED])
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            menu.setColor(QPalette::Disabled, role, ToQColor(colours[SKIN_DISABLED]));
    SetPalettes(PaletteTarget{app, menu});
}

void StoreColours(const SkinColorSet& colours)
{
    SystemColourStore& s = Store();
    std::lock_guard<std::mutex> guard(s.lock);
    s.colours = colours;
    s.filled = true;
}

StylerProxyStyle* InstallProxy()
{
    if (auto* proxy = qobject_cast<StylerProxyStyle*>(QApplication::style()))
        return proxy;
    // The proxy wraps a fresh copy of the style in use: setStyle deletes the old one.
    auto* proxy = new StylerProxyStyle(QStyleFactory::create(QApplication::style()->name()));
    QApplication::setStyle(proxy);
    return proxy;
}

} // namespace

namespace StylerSkin {

SkinColorSet SystemColors()
{
    SystemColourStore& s = Store();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.filled || !qApp)
            return s.colours;
    }
    // Before any skin: the colours of the style's standard palette.
    const SkinColorSet standard = ColoursOf(WrappedStyle()->standardPalette());
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.filled) {
        s.colours = standard;
        s.filled = true;
    }
    return s.colours;
}

QColor GetSystemColor(SkinColorId id)
{
    if (id < 0 || id >= SKIN_COLOR_COUNT)
        return {};
    return ToQColor(SystemColors()[id]);
}

void SetSystemColor(SkinColorId id, const QColor& colour)
{
    if (id < 0 || id >= SKIN_COLOR_COUNT)
        return;
    SkinColorSet colours = SystemColors();
    colours[id] = colour.isValid() ? std::optional<SkinRgb>(ToRgb(colour)) : std::nullopt;
    StoreColours(colours);
    if (OnGuiThread())
        SetPalettes(colours);
}

void ApplyStandard()
{
    if (!OnGuiThread()) {
        LogAt(LOG_WARNING, "StylerSkin::ApplyStandard: called off the GUI thread, posted");
        QMetaObject::invokeMethod(
            qApp, [] { ApplyStandard(); }, Qt::QueuedConnection);
        return;
    }
    if (auto* proxy = qobject_cast<StylerProxyStyle*>(QApplication::style()))
        proxy->SetImagesOn(false);
    const QPalette standard = WrappedStyle()->standardPalette();
    SetPalettes(PaletteTarget{standard, standard});
    StoreColours(ColoursOf(standard));
}

void Apply(const QColor& base, int level, const QColor& light, const QColor& dark)
{
    if (!OnGuiThread()) {
        LogAt(LOG_WARNING, "StylerSkin::Apply: called off the GUI thread, posted");
        QMetaObject::invokeMethod(
            qApp, [=] { Apply(base, level, light, dark); }, Qt::QueuedConnection);
        return;
    }
    // The standard skin is only the start of the derived one.
    PaletteBatch once;
    ApplyStandard();
    InstallProxy()->SetImagesOn(true);
    const SkinColorSet colours = DeriveSkinColors(ToRgb(base), level, ToRgb(light), ToRgb(dark), SystemColors());
    StoreColours(colours);
    SetPalettes(colours);
}

bool Xmlize(pugi::xml_node& element, bool storing)
{
    if (storing) {
        StoreSkinColors(element, SystemColors());
        return true;
    }
    SkinColorSet colours = SystemColors();
    std::string bad;
    if (!LoadSkinColors(element, colours, &bad)) {
        LogAt(LOG_WARNING, "StylerSkin::Xmlize: ERROR malformed colour element '" + bad +
                               "', needs red, green and blue from 0 to 255; colours unchanged");
        return false;
    }
    StoreColours(colours);
    if (OnGuiThread())
        SetPalettes(colours);
    return true;
}

bool IoColor(pugi::xml_node& element, bool storing, const char* key, QColor& colour)
{
    if (!key)
        return false;
    if (storing) {
        if (colour.isValid())
            WriteSkinColor(element, key, ToRgb(colour));
        return true;
    }
    const pugi::xml_node child = element.child(key);
    if (!child)
        return true;
    SkinRgb read;
    if (!ReadSkinColor(child, read)) {
        LogAt(LOG_WARNING, std::string("StylerSkin::IoColor: ERROR malformed colour element '") + key + "'");
        return false;
    }
    colour = QColor(read.r, read.g, read.b);
    return true;
}

PaletteBatch::PaletteBatch() : active_(OnGuiThread())
{
    if (active_)
        ++Palettes().batchDepth;
}

PaletteBatch::~PaletteBatch()
{
    if (!active_)
        return;
    PaletteState& s = Palettes();
    if (--s.batchDepth > 0 || !s.pending)
        return;
    const PaletteTarget t = std::move(*s.pending);
    s.pending.reset();
    SetPalettes(t);
}

void RefreshAll()
{
    if (!OnGuiThread()) {
        QMetaObject::invokeMethod(
            qApp, [] { RefreshAll(); }, Qt::QueuedConnection);
        return;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        const QList<QWidget*> children = top->findChildren<QWidget*>();
        for (QWidget* w : children) {
            if (w->layout())
                w->layout()->invalidate();
            w->update();
        }
        if (top->layout())
            top->layout()->invalidate();
        top->update();
    }
}

QPalette MakePalette(const SkinColorSet& colours, const QPalette& start)
{
    QPalette p = start;
    auto all = [&p, &colours](SkinColorId id, std::initializer_list<QPalette::ColorRole> roles) {
        if (!colours[id])
            return;
        for (QPalette::ColorRole role : roles)
            p.setColor(role, ToQColor(colours[id]));
    };
    auto enabled = [&p, &colours](SkinColorId id, std::initializer_list<QPalette::ColorRole> roles) {
        if (!colours[id])
            return;
        for (QPalette::ColorRole role : roles)
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
                p.setColor(g, role, ToQColor(colours[id]));
    };
    all(SKIN_FACE, {QPalette::Window, QPalette::Button});
    all(SKIN_SHADOW, {QPalette::Dark, QPalette::Mid});
    all(SKIN_LTFACE, {QPalette::Midlight});
    all(SKIN_DKSHADOW, {QPalette::Shadow});
    all(SKIN_LIGHT, {QPalette::Light});
    all(SKIN_HIGHLIGHT, {QPalette::Highlight});
    all(SKIN_HIGHLIGHTTEXT, {QPalette::HighlightedText});
    all(SKIN_PAPER, {QPalette::Base, QPalette::AlternateBase});
    all(SKIN_INFO, {QPalette::ToolTipBase});
    all(SKIN_INFOTEXT, {QPalette::ToolTipText});
    enabled(SKIN_TEXT, {QPalette::Text, QPalette::ButtonText});
    enabled(SKIN_LABEL, {QPalette::WindowText});
    if (colours[SKIN_DISABLED])
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, ToQColor(colours[SKIN_DISABLED]));
    return p;
}

SkinColorSet ColoursOf(const QPalette& p)
{
    SkinColorSet c;
    auto get = [&p](QPalette::ColorRole role, QPalette::ColorGroup g = QPalette::Active) {
        return std::optional<SkinRgb>(ToRgb(p.color(g, role)));
    };
    c[SKIN_FACE] = get(QPalette::Window);
    c[SKIN_SHADOW] = get(QPalette::Dark);
    c[SKIN_LTFACE] = get(QPalette::Midlight);
    c[SKIN_DKSHADOW] = get(QPalette::Shadow);
    c[SKIN_HIGHLIGHT] = get(QPalette::Highlight);
    c[SKIN_DISABLED] = get(QPalette::WindowText, QPalette::Disabled);
    c[SKIN_PAPER] = get(QPalette::Base);
    c[SKIN_TEXT] = get(QPalette::Text);
    c[SKIN_HIGHLIGHTTEXT] = get(QPalette::HighlightedText);
    c[SKIN_LIGHT] = get(QPalette::Light);
    c[SKIN_MENU] = get(QPalette::Window);
    c[SKIN_MENUTEXT] = get(QPalette::WindowText);
    c[SKIN_MENUMARK] = get(QPalette::Highlight);
    c[SKIN_INFO] = get(QPalette::ToolTipBase);
    c[SKIN_INFOTEXT] = get(QPalette::ToolTipText);
    c[SKIN_MARK] = get(QPalette::Text);
    c[SKIN_LABEL] = get(QPalette::WindowText);
    c[SKIN_LABELBOXTEXT] = get(QPalette::WindowText);
    c[SKIN_LABELBOX] = get(QPalette::Mid);
    return c;
}

const char* SkinNames()
{
    return "ClassicSkin\nStdSkin\nStylerSkin";
}

} // namespace StylerSkin
