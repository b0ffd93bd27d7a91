// The end-to-end scenarios of one Windows program under Wine:
//
//   test_e2e --lane x86_64|i686 --build MINGW_BUILD_DIR [--root CHROOT] [--other MINGW_BUILD_DIR]
//            [--exe PACKAGED_ZEVUPDATE_EXE] [--program NAME] [--locale LOCALE]
//
// Without --root Wine of this machine runs the program; with it, Wine in that
// chroot (scripts/wow64-env.sh makes one that runs 32-bit programs). --other
// names the other build, whose program must carry the same resources. --exe
// names the zevupdate.exe of the unpacked package, run instead of the build's
// when it is the same program (WineSession::ChooseProgram). --program runs the
// build's src/NAME.exe instead of zevupdate.exe, and --locale runs Wine in
// that locale (and so its code page) instead of ja_JP.UTF-8.
#include "WineSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

class WineEnvironment : public ::testing::Environment {
public:
    explicit WineEnvironment(const zevtest::WineLane& lane) : lane_(lane) {}
    void SetUp() override
    {
        std::string error;
        if (!zevtest::WineSession::Get().Start(lane_, &error)) {
            failed = true;
            GTEST_FAIL() << "e2e " << lane_.name << ": " << error;
        }
    }
    // gtest skips every test after a failed set-up and still ends with 0.
    bool failed = false;
    void TearDown() override { zevtest::WineSession::Get().Stop(); }

private:
    zevtest::WineLane lane_;
};

// Interrupted: end the prefix's processes and Xvfb rather than leave them.
extern "C" void OnSignal(int)
{
    zevtest::WineSession::Get().Stop();
    std::_Exit(130);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zevtest::WineLane lane;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lane") == 0)
            lane.name = argv[i + 1];
        else if (std::strcmp(argv[i], "--build") == 0)
            lane.build = argv[i + 1];
        else if (std::strcmp(argv[i], "--root") == 0)
            lane.root = argv[i + 1];
        else if (std::strcmp(argv[i], "--other") == 0)
            lane.other = argv[i + 1];
        else if (std::strcmp(argv[i], "--exe") == 0)
            lane.exe = argv[i + 1];
        else if (std::strcmp(argv[i], "--program") == 0)
            lane.program = argv[i + 1];
        else if (std::strcmp(argv[i], "--locale") == 0)
            lane.locale = argv[i + 1];
    }
    if (lane.name.empty() || lane.build.empty()) {
        std::fprintf(stderr, "usage: %s --lane NAME --build MINGW_BUILD_DIR [--root CHROOT]\n", argv[0]);
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    auto* environment = new WineEnvironment(lane);
    ::testing::AddGlobalTestEnvironment(environment);
    int rc = RUN_ALL_TESTS();
    return environment->failed ? 1 : rc;
}
