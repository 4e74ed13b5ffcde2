#include "app/ProgramRoot.h"
#include "app/MainScreenMap.h"
#include "foundation/SecretSettings.h"
#include "library/FwUpdateBase.h"

std::unique_ptr<Orvilla3> ComposeMainWindow(AppPrompts& prompts, const ProgramAnswers* answers)
{
    auto main = std::make_unique<Orvilla3>(prompts);
    // Devices and groups get their screens from the installed GUI descriptions.
    main->UseInstalledScreens();
    // Which devices and groups make up the system, until a view editor does.
    main->UseSystemViewItems();
    // The firmware update waits as long as the installation says.
    main->SetFwUpdateTimings(FwUpdateTimings().Scaled(SecretSettings::Current()->FirmwareWaitPercent()),
                             FwUpdateBase::PORT);
    if (answers) {
        if (answers->system)
            main->SystemOps().SetSystemPrompts(answers->system);
        if (answers->firmware)
            main->SetFwUpdatePrompts(answers->firmware);
        if (answers->firFile)
            main->SetFirFileChooser(answers->firFile);
    }
    return main;
}
