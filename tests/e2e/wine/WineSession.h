// The Windows program under Wine, for the end-to-end scenarios: one Xvfb, one
// Wine prefix and one wineserver per run of the test program (a prefix takes
// 10-40 s to make), shared by every scenario. Wine runs here (x86_64), or in
// a chroot holding wine64 + wine32 whose i386 code qemu-i386 runs through
// binfmt_misc (i686; see scripts/wow64-env.sh).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zevtest {

struct WineLane {
    std::string name;   // "x86_64" or "i686": what the scenarios print
    std::string build;  // MinGW build folder: src/zevupdate.exe, src/zevupdate.res, tests/e2e/automate.exe
    std::string root;   // empty: Wine of this machine; else the chroot to run Wine in
    std::string other;  // the other MinGW build, whose resources must be the same (optional)
    std::string exe;    // the zevupdate.exe the scenarios run: build + "/src/zevupdate.exe", or
                        // the unpacked package's (--exe), which must be the same bytes
    // The build's program the scenarios run, by name: "zevupdate", or
    // "zevupdate-any-cp", the same program whose manifest asks for no code page.
    std::string program = "zevupdate";
    // Wine's locale, which sets the system's code page: empty for ja_JP.UTF-8
    // (932); en_US.UTF-8 (1252) shows that the program does not depend on it.
    std::string locale;
};

// What automate printed: one "key value" line per thing it saw.
struct AutomateResult {
    int exitStatus = -1;
    std::string output;
    std::string errors;  // its standard error (relay traces land here)

    // The value after "KEY " on the last line that starts so, or "(none)".
    std::string Last(const std::string& key) const;
    std::string First(const std::string& key) const;
    std::string Nth(const std::string& key, int n) const;  // n from 1
    int Count(const std::string& key) const;
    // The "error: ..." lines, for failure messages.
    std::string Errors() const;
};

class WineSession {
public:
    static WineSession& Get();

    bool Start(const WineLane& lane, std::string* error);
    void Stop();

    const WineLane& lane() const { return lane_; }
    bool Emulated() const { return !lane_.root.empty(); }
    // Waits scale with it: the emulated lane runs five to ten times slower,
    // and a busy shared machine slows both. The waits only bound a hang.
    int Slowness() const { return Emulated() ? 10 : 2; }
    const std::string& Display() const { return display_; }

    // Host path of a path below C:\ given with backslashes ("e2e\x" or "C:\e2e\x").
    std::string Host(const std::string& windowsPath) const;
    // The Windows path (Z:\...) of a path of this machine inside the session's folder.
    std::string WindowsPathOf(const std::string& hostPath) const;
    const std::string& Temp() const { return tempHost_; }

    // Runs automate.exe with these commands to its end.
    AutomateResult Automate(const std::vector<std::string>& commands, bool relay = false);

    // The same in the background, for scenarios that act while automate holds
    // the dialog (its "hold FILE"); Finish waits for it.
    class Background {
    public:
        ~Background();
        bool Running();
        AutomateResult Finish();

    private:
        friend class WineSession;
        pid_t pid_ = -1;
        std::string out_, err_;
        int timeoutS_ = 0;
        int exitStatus_ = -1;
    };
    void AutomateInBackground(const std::vector<std::string>& commands, Background* into);

    // Runs a Wine program (e.g. "reg") to its end; returns its exit status.
    int RunWine(const std::vector<std::string>& arguments, std::string* output = nullptr);

private:
    bool ChooseProgram(std::string* error);
    bool MakePrefix(std::string* error);
    std::vector<std::string> WineCommand(const std::vector<std::string>& arguments, bool relay) const;

    WineLane lane_;
    std::string tempHost_;   // session folder on this machine
    std::string tempGuest_;  // the same as Wine's side sees it
    std::string prefixGuest_;
    std::string display_;
    std::vector<std::string> environment_;  // NAME=VALUE, from scripts/wine-env.sh
    pid_t xvfb_ = -1;
    int counter_ = 0;
};

// Code page 932 hex of a UTF-8 text, as automate prints it ("-" when empty).
std::string Hex(const std::string& utf8);
// Readable form of automate's hex, for failure messages.
std::string Unhex(const std::string& hex);

// Runs a program (argv) with stdout and stderr into files, in a process group
// of its own that is killed after timeoutS; returns the exit status (124 on timeout).
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath);
int WaitProcess(pid_t pid, int timeoutS);

}  // namespace zevtest
