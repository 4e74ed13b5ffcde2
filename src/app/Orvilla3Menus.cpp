// The menus of the main window: the menu bar (its menus decided when it is
// built), the menus' entries (decided each time one opens), the device list
// pane's pop-up and the menu of one device. Which entries a state shows is
// MainMenuRules'; here they become Qt menus and their entries' commands.

#include "app/MainDeviceWindows.h"
#include "app/MainInstalled.h"
#include "app/MainLibrary.h"
#include "app/MainProducts.h"
#include "app/MainRenamer.h"
#include "app/MainScans.h"
#include "app/MainSettingsWindows.h"
#include "app/MainUpdater.h"
#include "app/Orvilla3.h"

#include "app/Orvilla2Img.h"
#include "app/VersionDlgC.h"
#include "app/core/MainMenuRules.h"
#include "app/core/PasswordDlg2C.h"
#include "devices/CDeviceHandler.h"
#include "devices/HandlerUi.h"
#include "discovery/ui/UDPDeviceListC.h"
#include "foundation/Log.h"
#include "foundation/ui/MenuMnemonics.h"

#include <QAction>
#include <QDockWidget>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

QIcon MenuIcon(const std::string& name)
{
    if (name.empty())
        return {};
    const QImage img = Orvilla2Img::Get(name);
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

// The keys of the entries that have the platform's standard meaning (open,
// save, quit). They are set on the entries, so the menus show them and the
// keys work while the main window is active.
QKeySequence ShortcutOf(const std::string& entry)
{
    if (entry == "Import System")
        return QKeySequence(QKeySequence::Open);
    if (entry == "Export System")
        return QKeySequence(QKeySequence::Save);
    if (entry == "Exit") {
        // Some platforms leave quitting to the window manager's key and
        // give no standard one: Ctrl+Q there.
        const QKeySequence quit(QKeySequence::Quit);
        return quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit;
    }
    return {};
}

// The handler's own entries; guard (when set) is asked again when one runs.
void AddHandlerEntries(QMenu& menu, const std::vector<HandlerMenuEntry>& entries, const std::function<bool()>& guard)
{
    for (const HandlerMenuEntry& e : entries) {
        if (e.separator) {
            menu.addSeparator();
            continue;
        }
        // Preset and speaker names come from the devices: an ampersand in
        // them is a character, not a letter marker.
        const QString text = LiteralMenuText(QString::fromStdString(e.text));
        QIcon icon;
        if (e.icon >= 0) {
            const QImage img = Orvilla2Img::Get(e.icon);
            if (!img.isNull())
                icon = QIcon(QPixmap::fromImage(img));
        }
        if (!e.submenu.empty() || !e.action) {
            if (e.submenu.empty() && !e.action) {
                menu.addAction(icon, text)->setEnabled(false);
                continue;
            }
            QMenu* sub = menu.addMenu(icon, text);
            sub->setEnabled(e.enabled);
            AddHandlerEntries(*sub, e.submenu, guard);
            continue;
        }
        QAction* a = menu.addAction(icon, text);
        a->setEnabled(e.enabled);
        auto action = e.action;
        QObject::connect(a, &QAction::triggered, &menu, [action, guard] {
            if (guard && !guard())
                return;
            action();
        });
    }
}

} // namespace

MenuState Orvilla3::GetMenuState(int devId) const
{
    MenuState s;
    s.manufacturer = IsManufacturerMode();
    s.debug = IsDebugMode();
    s.lite = settings.liteMode;
    s.systemEditable = settings.systemEditable == OptionValue::On;
    s.userCanEditPresetLibrary = settings.userCanEditPresetLibrary;
    s.userCanEditSpeakerLibrary = settings.userCanEditSpeakerLibrary;
    const int selected = System().GetSelectedDevice();
    s.deviceSelected = selected != -1 && System().FindDevice(selected) != nullptr;
    for (int id : System().GetDeviceIds())
        if (const CDeviceHandler* h = System().FindDevice(id); h && h->IsRealDevice()) {
            s.realDevices = true;
            break;
        }
    if (const CDeviceHandler* h = devId == -1 ? nullptr : System().FindDevice(devId)) {
        s.deviceExists = true;
        s.speakerCount = h->GetSpeakerCount();
        // The product's flag counts only while the SuperUser level is active.
        s.superUserProduct = IsSuperUserType(h->GetInfo().TypeName);
    }
    return s;
}

void Orvilla3::FillMenu(QMenu& menu, const std::vector<MenuLine>& lines, int devId,
                        const std::function<void(const std::string&, QMenu&)>& fill)
{
    for (const MenuLine& l : lines) {
        if (l.kind == MenuLine::SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        const QString text = QString::fromStdString(l.text);
        if (l.kind == MenuLine::SUBMENU) {
            QMenu* sub = menu.addMenu(MenuIcon(l.image), text);
            const std::string name = l.text;
            // Filled when it opens, so it shows the state of that moment.
            connect(sub, &QMenu::aboutToShow, sub, [sub, name, fill] {
                sub->clear();
                if (fill)
                    fill(name, *sub);
                GiveMnemonics(*sub);
            });
            continue;
        }
        QAction* a = menu.addAction(MenuIcon(l.image), text);
        const std::string name = l.text;
        if (const QKeySequence key = ShortcutOf(name); !key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, name, devId] { MenuCommand(name, devId); });
    }
}

void Orvilla3::MainMenu(QMenuBar& bar)
{
    // Called again by a change of language or of the access level: the bar
    // is rebuilt whole. The old menus go later, since the call may come from
    // an entry of one of them.
    for (QMenu* old : bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    bar.clear();
    const MenuState state = GetMenuState(-1);
    for (const std::string& title : MainMenuRules::BarMenus(state)) {
        QMenu* menu = bar.addMenu(QString::fromStdString(title));
        menu->setObjectName(QString::fromStdString(title + "Menu"));
        void (Orvilla3::*builder)(QMenu&) = nullptr;
        if (title == "File")
            builder = &Orvilla3::FileMenu;
        else if (title == "System")
            builder = &Orvilla3::SystemMenu;
        else if (title == "Tools")
            builder = &Orvilla3::ToolsMenu;
        else if (title == "Settings")
            builder = &Orvilla3::SettingsMenu;
        else if (title == "Admin")
            builder = &Orvilla3::AdminMenu;
        else if (title == "Help")
            builder = &Orvilla3::HelpMenu;
        auto fill = [this, menu, builder] {
            menu->clear();
            if (builder) {
                (this->*builder)(*menu);
                GiveMnemonics(*menu);
                return;
            }
            // Windows: the dock panes, then the named arrangements.
            for (QDockWidget* pane : dock->Panes())
                menu->addAction(pane->toggleViewAction());
            menu->addSeparator();
            QMenu* layouts = menu->addMenu("Layouts");
            for (const std::string& name : dock->NamedLayouts())
                connect(layouts->addAction(LiteralMenuText(QString::fromStdString(name))), &QAction::triggered, this,
                        [this, name] { dock->RestoreNamedLayout(name); });
            connect(menu->addAction("Save Layout..."), &QAction::triggered, this, [this] { dock->SaveLayoutAs(); });
            // "default" stays: it is the arrangement "Default Layout" returns
            // to, and the dock file would bring it back as the current one.
            QMenu* remove = menu->addMenu("Remove Layout");
            for (const std::string& name : dock->NamedLayouts())
                if (name != tr("default").toStdString())
                    connect(remove->addAction(LiteralMenuText(QString::fromStdString(name))), &QAction::triggered, this,
                            [this, name] { dock->RemoveLayout(name); });
            remove->setEnabled(!remove->isEmpty());
            GiveMnemonics(*menu);
        };
        connect(menu, &QMenu::aboutToShow, this, fill);
        // Filled once now as well: the entries' keys work before the menu
        // was ever opened.
        fill();
    }
    GiveMnemonics(bar);
}

void Orvilla3::FileMenu(QMenu& menu)
{
    FillMenu(menu, MainMenuRules::FileMenu(GetMenuState(-1)), -1, [this](const std::string&, QMenu& sub) {
        // The selected device's own entries, looked up when the submenu opens.
        if (CDeviceHandler* h = System().FindDevice(System().GetSelectedDevice()))
            AddHandlerEntries(sub, h->ShowMenue(), nullptr);
    });
}

void Orvilla3::SystemMenu(QMenu& menu)
{
    FillMenu(menu, MainMenuRules::SystemMenu(GetMenuState(-1)), -1, nullptr);
}

void Orvilla3::ToolsMenu(QMenu& menu)
{
    FillMenu(menu, MainMenuRules::ToolsMenu(), -1, nullptr);
}

void Orvilla3::SettingsMenu(QMenu& menu)
{
    FillMenu(menu, MainMenuRules::SettingsMenu(), -1, [this](const std::string&, QMenu& sub) { LanguageMenu(sub); });
}

void Orvilla3::AdminMenu(QMenu& menu)
{
    FillMenu(menu, MainMenuRules::AdminMenu(GetMenuState(-1)), -1, nullptr);
}

void Orvilla3::HelpMenu(QMenu& menu)
{
    FillMenu(menu, MainMenuRules::HelpMenu(), -1, nullptr);
}

void Orvilla3::LanguageMenu(QMenu& menu)
{
    // English (United States) with UTF-8 is the one language there is.
    QAction* a = menu.addAction("English");
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::triggered, this,
            [this] { settingsWindows->SetLanguage(MainSettingsWindows::LANGUAGE_ENGLISH_US); });
}

void Orvilla3::DeviceListMenu(QMenu& menu)
{
    // The pane opens the menu it hands over at the click, so the pop-up is
    // filled into it rather than opened a second time.
    FillMenu(menu, MainMenuRules::DeviceListMenu(GetMenuState(-1)), -1,
             [this](const std::string&, QMenu& sub) { AddDeviceMenu(sub); });
    GiveMnemonics(menu);
}

void Orvilla3::DeviceMenu(int devId, QMenu& menu)
{
    const MenuState state = GetMenuState(devId);
    CDeviceHandler* handler = System().FindDevice(devId);
    if (!handler)
        return;
    FillMenu(menu, MainMenuRules::DeviceMenu(state), devId, [this, devId](const std::string& name, QMenu& sub) {
        CDeviceHandler* h = System().FindDevice(devId);
        // The rights are asked again when the submenu opens and when an
        // entry of it runs: the level or the device may have changed since.
        if (!h || !MainMenuRules::MayUseLibraryEntry(GetMenuState(devId), name))
            return;
        auto guard = [this, devId, name] {
            const bool allowed = MainMenuRules::MayUseLibraryEntry(GetMenuState(devId), name);
            if (!allowed)
                LogAt(LOG_WARNING, "Orvilla3::DeviceMenu: ERROR library entry refused at this level: " + name);
            return allowed;
        };
        if (name == "Preset Library")
            AddHandlerEntries(sub, h->ShowPresetMenu(), guard);
        else if (name == "Speaker Library")
            AddHandlerEntries(sub, h->ShowSpeakerMenu(), guard);
        else if (name == "Export Speaker to File")
            AddHandlerEntries(sub, h->ShowSpeakerExportMenu(), guard);
    });
    // The family's own export entries come last.
    AddHandlerEntries(menu, handler->ExportGlcSetting(), nullptr);
    GiveMnemonics(menu);
}

void Orvilla3::FollowAccessLevel()
{
    // The login's new level is in force at once for every query; what was
    // built from the old one is built again now rather than at the next
    // start, so no menu offers what the level no longer allows.
    MainMenu(*menuBar());
    toolbar->FollowAccessLevel();
    setWindowTitle(QString::fromStdString(GetTitle()));
}

void Orvilla3::ShowAbout()
{
    if (versionDlg)
        versionDlg->ShowAbout();
}

void Orvilla3::OpenNetworkView()
{
    if (networkView)
        networkView->ShowNetworkView();
}

void Orvilla3::MenuCommand(const std::string& text, int devId)
{
    if (devId != -1) {
        CDeviceHandler* h = System().FindDevice(devId);
        if (!h)
            return;
        if (text == "Edit")
            deviceWindows->VirtualDeviceDlg(devId, 0);
        else if (text == "Show Info")
            deviceWindows->ShowInfoDlg(devId);
        else if (text == "Edit Objects")
            deviceWindows->EditObjectsDlg(devId, 0);
        else if (text == "Export Preset to File")
            h->StorePresetToDiskDlg();
        else if (text == "Import Preset from File")
            h->LoadPresetFromDiskDlg();
        else if (text == "Export Device Setting")
            h->StoreDeviceSettingDlg();
        else if (text == "Import Device Setting")
            h->ImportDeviceSetting();
        else if (text == "Speaker Manager") {
            if (MainMenuRules::MayUseLibraryEntry(GetMenuState(devId), text))
                SpeakerManagerFill(devId, -1);
            else
                LogAt(LOG_WARNING, "Orvilla3::MenuCommand: ERROR library entry refused at this level: " + text);
        }
        return;
    }
    if (text == "Import System")
        systemOps->ImportExportSystem(false);
    else if (text == "Export System")
        systemOps->ImportExportSystem(true);
    else if (text == "Exit")
        close();
    else if (text == "Clear System")
        systemOps->ClearSystem();
    else if (text == "Edit System Shortcuts") {
        const MenuState s = GetMenuState(-1);
        if (s.manufacturer || s.systemEditable)
            settingsWindows->SystemSettingsDlg();
    } else if (text.rfind("Load System ", 0) == 0)
        systemOps->OpenSystemSlot(std::stoi(text.substr(12)));
    else if (text == "Network View")
        OpenNetworkView();
    else if (text == "Updater")
        updater->RunUpdater();
    else if (text == "Merger") {
        Renamer().MergerOpen(-1);
        // The merge dialog leaves the window ignoring the mouse while it opens.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    } else if (text == "Library Overview")
        Library().ShowLibraryOverview();
    else if (text == "Edit Library")
        Library().EditLibrary();
    else if (text == "Library Mixer")
        mixer->OpenLibraryMixer();
    else if (text == "Auto Renamer")
        Renamer().RunAutoRenamer();
    else if (text == "User Settings")
        settingsWindows->UserSettingsDlg();
    else if (text == "User Mode") {
        if (PasswordDlg2C* login = g_LoginDlg.load()) {
            login->ChangeMode();
            FollowAccessLevel();
        }
    } else if (IsManufacturerMode() && text == "Encrypt")
        EncryptDlg();
    else if (IsManufacturerMode() && text == "Settings")
        settingsWindows->ManuSettingsDlg();
    else if (IsManufacturerMode() && text == "Product Manager")
        products->ProductManager();
    else if (IsManufacturerMode() && text == "ImportOldGui")
        Installed().ImportOldGui();
    else if (text == "About")
        ShowAbout();
    else if (text == "Scan Network")
        scans->ScanNetworkCB();
    else if (text == "Remove All")
        systemOps->RemoveAll();
    else if (text == "Disconnect All")
        systemOps->StartReconnectAll(false);
    else if (text == "Reconnect All")
        systemOps->StartReconnectAll(true);
    else if (text == "Scan Hierarchy")
        hierarchy->ScanHierarchy();
}
