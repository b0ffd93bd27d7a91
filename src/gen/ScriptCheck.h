// The script checker, run over a script zevgen has just written.
#pragma once

#include <string>
#include <vector>

// Checks the UPDATE file at `scriptPath` (a Windows path in the prefix; CP
// sources are looked up beside it) as zevcheck --strict does, against an install folder of
// `installDirBytes` bytes. Returns every finding, warnings included, as
// "UPDATE:LINE: warning|error: MESSAGE [class]"; one entry when the script
// cannot be read.
std::vector<std::string> CheckWrittenScript(const std::string& scriptPath, int installDirBytes, bool installDirGiven);
