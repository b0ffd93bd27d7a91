// A prefix with an updater folder, for tests of the updater's logic:
// C:\Updater\ holds the program (as the running executable) and its UPDATE,
// and the dialog object reads its script from there.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "support/TestSupport.h"
#include "ui/UpdaterDlg.h"

namespace zevtest {

class UpdaterTest : public PrefixTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The updater folder, as Windows and as Linux paths.
    static constexpr const char* kUpdaterDirWindows = "C:\\Updater\\";
    std::string UpdaterDir() const { return Linux("Updater"); }

    // Writes the UPDATE script (bytes as given, code page 932).
    void WriteScript(std::string_view bytes) const;
    // Sets HKCU\<key> ExecuteProgram to a REG_SZ (code page 932 bytes).
    static void SetInstallPath(const std::string& key, const std::string& path);
    // Sets a value of any type and bytes under HKCU\<key>.
    static void SetValue(const std::string& key, const char* name, DWORD type, std::string_view bytes);
    static bool KeyExists(const std::string& key);

    // A dialog object, without a window, with the script loaded.
    std::unique_ptr<CUpdaterDlg> LoadedDialog() const;
};

// One step of a run, called directly on a dialog without a window: an
// installed target in C:\Apps\T\ and an empty script beside the program.
class StepTest : public UpdaterTest {
protected:
    void SetUp() override;

    // Sets the operation's kind and its first arguments.
    UpdateOperation& Op(int kind, const std::string& a1, const std::string& a2 = "", const std::string& a3 = "");
    std::string Log() const { return dlg_->Log().GetBuffer(); }

    std::unique_ptr<CUpdaterDlg> dlg_;
    TargetEntry target_;
    UpdateOperation op_;
};

}  // namespace zevtest
