// Small helpers for the Linux host's tests.
#pragma once

#include <unistd.h>

#include <string>

#include "support/TestSupport.h"

namespace zevtest {

// Changes the current directory for one test and restores it afterwards.
class CurrentDirGuard {
public:
    explicit CurrentDirGuard(const std::string& dir)
    {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer))
            old_ = buffer;
        ok_ = chdir(dir.c_str()) == 0;
    }
    ~CurrentDirGuard()
    {
        if (!old_.empty() && chdir(old_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << old_;
    }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

// Sets an environment variable for one test and restores it afterwards.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name)
    {
        if (const char* old = getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

}  // namespace zevtest
