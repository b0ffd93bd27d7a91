// Micro benchmarks of the pieces whose cost grows with the size of an
// update: appending to the log, walking the plan by index, and reading a
// generated UPDATE script. Google Benchmark reports the time per item, so a
// linear piece shows a flat figure across the sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/posix/kernel32/Process.h"
#include "plan/SafeList.h"
#include "plan/UpdateOperation.h"
#include "text/DbcsString.h"
#include "ui/UpdaterDlg.h"

namespace {

// One log line of a copy, as long as a typical one.
const char kLine[] = "C:\\Updater\\files\\file00001.dat \x82\xf0 C:\\Apps\\Bench\\file00001.dat "
                     "\x82\xc6\x82\xb5\x82\xc4\x83R\x83s\x81[\r\n";

void LogAppend(benchmark::State& state)
{
    for (auto _ : state) {
        CDbcsString log;
        for (int64_t i = 0; i < state.range(0); ++i)
            log += kLine;
        benchmark::DoNotOptimize(log.GetBuffer());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LogAppend)->Arg(1000)->Arg(10000)->Arg(100000);

void PlanWalk(benchmark::State& state)
{
    CSafeList<UpdateOperation> list;
    for (int64_t i = 0; i < state.range(0); ++i)
        list.AddTail(new UpdateOperation);
    for (auto _ : state) {
        int kinds = 0;
        for (int i = 0; i < list.GetCount(); ++i)
            kinds += list.ElementAt(i).m_kind;
        benchmark::DoNotOptimize(kinds);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlanWalk)->Arg(1000)->Arg(10000)->Arg(100000);

void PlanBuild(benchmark::State& state)
{
    for (auto _ : state) {
        CSafeList<UpdateOperation> list;
        for (int64_t i = 0; i < state.range(0); ++i) {
            list.AddTail(new UpdateOperation);
            list.ElementAt(list.GetCount() - 1).m_kind = OP_CP;
        }
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlanBuild)->Arg(1000)->Arg(10000)->Arg(100000);

// LoadScript of an UPDATE with one REG line and N operation lines, read from
// a temporary updater folder in a temporary prefix.
void LoadScript(benchmark::State& state)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("zev-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "updater");
    // The prefix exists, as a real start makes it: the target's key is then
    // written once and found after that, rather than failing every time.
    fs::create_directories(root / "prefix");
    setenv("ZEVUPDATE_PREFIX", (root / "prefix").c_str(), 1);
    {
        std::ofstream script(root / "updater" / "UPDATE", std::ios::binary);
        script << "REG Software\\Bench\\App App \"Bench,1.0\"\r\n";
        for (int64_t i = 0; i < state.range(0); ++i)
            script << "CP files\\file" << i << ".dat plugins\\\r\n";
    }
    zev::posix::OverrideExecutablePath((root / "updater" / "zevupdate.exe").string());
    static CWinApp* app = new CWinApp;
    (void)app;
    for (auto _ : state) {
        CUpdaterDlg dlg;
        dlg.LoadScript();
        benchmark::DoNotOptimize(dlg.Targets().GetCount());
    }
    zev::posix::OverrideExecutablePath("");
    fs::remove_all(root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LoadScript)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
