// Fixtures that make their files and registry keys through Win32 calls only,
// so that a case means the same on every implementation: a fresh folder
// beside the test program, and a fresh key below
// HKEY_CURRENT_USER\Software\ZevConformance. Both are removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/winapi.h"

namespace conformance {

// A name no earlier run has used: the tick count and a counter.
std::string UniqueName(const char* prefix);

// Writes `bytes` into a new file (or replaces it); false when it cannot.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Writes `bytes` into an open file, which is closed afterwards.
bool WriteAllAndClose(HANDLE file, const std::string& bytes);
// The whole content of a file, or false.
bool ReadWholeFile(const std::string& path, std::string* bytes);
// What is left of an open file, which is closed afterwards; false when a read fails.
bool ReadToEndAndClose(HANDLE file, std::string* bytes);

// Removes a folder and everything in it (read-only files included).
void RemoveTree(const std::string& path);

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The full Windows path of `name` inside the scratch folder.
    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
    void MakeFile(const std::string& name, const std::string& bytes = "x");
    void MakeFolder(const std::string& name);

    std::string folder_;  // full Windows path, no trailing separator
};

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of `sub` below HKEY_CURRENT_USER, inside this test's key.
    std::string KeyPath(const std::string& sub) const { return base_ + "\\" + sub; }
    // Creates (or opens) `sub` in this test's key; remembers it for removal.
    HKEY Create(const std::string& sub, DWORD* disposition = nullptr);
    LONG CreateRaw(const std::string& sub, HKEY* key, DWORD* disposition = nullptr);
    // Forgets nothing: keys created by a path are removed deepest first.
    void Remember(const std::string& sub);

    std::string base_;  // Software\ZevConformance\<unique>
    HKEY key_ = nullptr;

private:
    std::vector<std::string> created_;
};

// Closes a registry key at the end of a scope.
class KeyCloser {
public:
    explicit KeyCloser(HKEY key) : key_(key) {}
    ~KeyCloser()
    {
        if (key_)
            RegCloseKey(key_);
    }
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    HKEY key_;
};

// Closes a file handle at the end of a scope (CloseHandle; a search handle
// needs FindClose).
class HandleCloser {
public:
    explicit HandleCloser(HANDLE handle) : handle_(handle) {}
    ~HandleCloser()
    {
        if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr)
            CloseHandle(handle_);
    }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

private:
    HANDLE handle_;
};

}  // namespace conformance
