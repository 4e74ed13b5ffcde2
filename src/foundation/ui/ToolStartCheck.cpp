#include "foundation/ui/ToolStartCheck.h"

#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "platform/ProgramDir.h"

#include <QMessageBox>
#include <QString>

#include <string>

bool ToolSettingsServe()
{
    const std::string problem = SecretSettings::CheckFile(GetProgramDir() / SecretSettings::FileName);
    if (problem.empty())
        return true;
    // Also in the log: the box says it to a user, the log to whoever starts
    // the tool without one in front of it.
    LogAt(LOG_CRITICAL, "ToolSettingsServe: " + problem);
    QMessageBox::critical(nullptr, QString(), QString::fromStdString(problem));
    return false;
}
