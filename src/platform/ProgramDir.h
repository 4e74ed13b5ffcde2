#pragma once
// The folder of the installation: where the program finds its installed files
// (object lists, GUI descriptions, settings, identity, firmware and libraries).
// It is the executable's folder, or the folder named by VELTANO_HOME when set.

#include <filesystem>

std::filesystem::path GetProgramDir();
// Tests and tools may point the program at another installation.
void SetProgramDirOverride(const std::filesystem::path& dir);
