// Armed faults, by call name. A mutex keeps it safe for tests that use threads.
#include "Faults.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace zev::posix {

namespace {

struct Fault {
    uint32_t error;
    int count;  // failures still to come
    int skip;   // calls still to work before the first failure
};

std::mutex& FaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<WriteStageHook> g_writeStageHook{nullptr};

std::map<std::string, Fault>& ArmedFaults()
{
    static std::map<std::string, Fault> faults;
    return faults;
}

}  // namespace

void InjectFault(const char* api, uint32_t error, int count, int skip)
{
    std::lock_guard<std::mutex> lock(FaultMutex());
    if (count <= 0) {
        ArmedFaults().erase(api);
        return;
    }
    ArmedFaults()[api] = Fault{error, count, skip < 0 ? 0 : skip};
}

void ClearFaults()
{
    std::lock_guard<std::mutex> lock(FaultMutex());
    ArmedFaults().clear();
}

bool TakeFault(const char* api, uint32_t* error)
{
    std::lock_guard<std::mutex> lock(FaultMutex());
    auto& faults = ArmedFaults();
    if (faults.empty())
        return false;
    auto it = faults.find(api);
    if (it == faults.end())
        return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    if (error)
        *error = it->second.error;
    if (--it->second.count == 0)
        faults.erase(it);
    return true;
}

void SetWriteStageHookForTest(WriteStageHook hook)
{
    g_writeStageHook = hook;
}

void AtWriteStage(WriteStage stage, const std::string& target)
{
    if (WriteStageHook hook = g_writeStageHook.load())
        hook(stage, target);
}

}  // namespace zev::posix
