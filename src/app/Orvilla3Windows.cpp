// The main window's dialog set-up, the screen scale change and the settings
// the device handlers read.

#include "app/MainDeviceWindows.h"
#include "app/MainInstalled.h"
#include "app/MainProducts.h"
#include "app/MainRenamer.h"
#include "app/MainScreenMap.h"
#include "app/MainSettingsWindows.h"
#include "app/Orvilla3.h"

void Orvilla3::InitWindows()
{
    settingsWindows->InitSettingsWindows();
    deviceWindows->InitObjectListEditor();
    products->InitProductManager();
    mixer->InitLibraryMixer();
    Renamer().InitMergeWindow();
}

void Orvilla3::EncryptDlg()
{
    ExecDialog(deEncrypter);
}

int Orvilla3::GetMaxRetries() const
{
    return settingsWindows->GetMaxRetries();
}

bool Orvilla3::IsAutomaticReconnect() const
{
    return settingsWindows->IsAutomaticReconnect();
}

void Orvilla3::ChangeScreenScale(double s)
{
    const double old = System().GetScreenScale();
    if (s <= 0 || s == old)
        return;
    System().SetScreenScale(s);
    ApplyStandardFont(s);
    // Every screen is set from its design rectangles to the new scale, so a
    // chain of changes ends where a screen built at that scale starts; a
    // page's screen also takes the size its scaled objects need, or its
    // scroll area would cut off what grew beyond the old size.
    const auto f = static_cast<float>(s / old);
    for (auto& [id, screen] : deviceViews.screens) {
        if (!screen)
            continue;
        if (screenMap && screenMap->FindScreen(id, 0) == screen.get())
            screenMap->ZoomScreen(id, s);
        else
            screen->Zoom(f, static_cast<float>(s));
    }
    Installed().LoadStyle();
}
