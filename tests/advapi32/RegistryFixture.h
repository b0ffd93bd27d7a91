// A private prefix (so a private user.reg) per test, and short forms of the
// registry calls that the tests repeat.
#pragma once

#include "support/TestSupport.h"

#include "host/posix/kernel32/Faults.h"
#include "host/posix/advapi32/RegistryStore.h"
#include "host/winapi.h"

#include <string>

namespace zevtest {

struct QueryResult {
    LONG result = -1;
    DWORD type = 0xDEADBEEF;
    std::string data;
};

class RegistryTest : public PrefixTest {
protected:
    void TearDown() override
    {
        zev::posix::ClearFaults();
        PrefixTest::TearDown();
    }

    std::string HiveFile() const { return prefix_ + "/user.reg"; }
    // The file as another process reads it.
    std::string HiveText() const { return ReadFile(HiveFile()); }

    // Creates (or opens) a key below HKEY_CURRENT_USER; fails the test when it cannot.
    HKEY Create(const std::string& subKey, DWORD* disposition = nullptr)
    {
        HKEY key = nullptr;
        LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &key, disposition);
        EXPECT_EQ(r, ERROR_SUCCESS) << Utf8(subKey);
        return key;
    }

    // Stores exactly `data`: a string counted without a NUL that follows it
    // would get the NUL, as on Windows, so what follows is no NUL.
    static LONG Set(HKEY key, const char* name, DWORD type, const std::string& data)
    {
        std::string guarded = data + 'X';
        return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(guarded.data()),
                              static_cast<DWORD>(data.size()));
    }

    // Reads a value with a buffer comfortably larger than any test value.
    static QueryResult Query(HKEY key, const char* name)
    {
        QueryResult q;
        std::string buffer(8192, '\0');
        DWORD size = static_cast<DWORD>(buffer.size());
        q.result = RegQueryValueExA(key, name, nullptr, &q.type, reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (q.result == ERROR_SUCCESS)
            q.data = buffer.substr(0, size);
        return q;
    }

    // Opens `subKey` fresh and reads one value from it.
    static QueryResult QueryPath(const std::string& subKey, const char* name)
    {
        HKEY key = nullptr;
        QueryResult q;
        q.result = RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key);
        if (q.result != ERROR_SUCCESS)
            return q;
        q = Query(key, name);
        RegCloseKey(key);
        return q;
    }

    static std::string Dword(uint32_t v)
    {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    }
};

}  // namespace zevtest
