/*
 * Gives each test a folder or registry key of its own and removes it afterwards, with small
 * helpers to write and read whole files. SetUp tries up to ten unique names and stores the one it
 * made in folder_ or base_; when no name could be had it empties that field, and TearDown then
 * does nothing. Registry keys made through Create or CreateRaw are also noted in created_, which
 * TearDown walks backwards, since a key can only be deleted once its subkeys are gone.
 */
#include "Scratch.h"

#include <cstdint>
#include <cstdio>

namespace conformance {

std::string UniqueName(const char* prefix)
{
    // The tick count, a counter, and where this process's stack lies (which
    // differs between processes that CTest starts side by side).
    static unsigned counter = 0;
    int local = 0;
    char name[80];
    // The shift drops the low four bits of the address, which vary little because of alignment,
    // and keeps the next sixteen: an address ending in FC1230 gives c123.
    std::snprintf(name, sizeof name, "%s-%08lx-%04lx-%u", prefix, static_cast<unsigned long>(GetTickCount()),
                  static_cast<unsigned long>((reinterpret_cast<uintptr_t>(&local) >> 4) & 0xFFFF), ++counter);
    return name;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h != INVALID_HANDLE_VALUE && WriteAllAndClose(h, bytes);
}

// Takes over the handle and closes it whether or not the write worked. A short write counts as a
// failure.
bool WriteAllAndClose(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool ReadWholeFile(const std::string& path, std::string* bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    return h != INVALID_HANDLE_VALUE && ReadToEndAndClose(h, bytes);
}

bool ReadToEndAndClose(HANDLE file, std::string* bytes)
{
    bytes->clear();
    char buffer[4096];
    DWORD got = 0;
    BOOL ok;
    // A successful read of zero bytes is the end of the file; a failed read also ends the loop,
    // but leaves `ok` false, and `bytes` then holds what came before it.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        bytes->append(buffer, got);
    CloseHandle(file);
    return ok;
}

// Works depth first, because RemoveDirectoryA refuses a folder that still has entries. Failures
// are not reported here; ScratchFolderTest::TearDown checks that the folder is gone.
void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileA refuses a read-only file, and some tests may leave one.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(h, &data));
        // The search must be closed before the folder is removed, as its open handle would keep
        // the folder in use.
        FindClose(h);
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
}

// ---------------------------------------------------------------- files

void ScratchFolderTest::SetUp()
{
    // Beside the program: its path is a full Windows path on every implementation.
    char module[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
    ASSERT_GT(n, 0u);
    // A result equal to the buffer size means the path was truncated.
    ASSERT_LT(n, static_cast<DWORD>(MAX_PATH));
    std::string dir(module, n);
    dir = dir.substr(0, dir.find_last_of("\\/"));
    // A folder of its own: another name when one is taken.
    for (int attempt = 0; attempt < 10; ++attempt) {
        folder_ = dir + "\\" + UniqueName("scratch");
        if (CreateDirectoryA(folder_.c_str(), nullptr))
            return;
        // Only a taken name is worth another try; another error would come back each time.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    // Saved before the string work below, which could change the last error.
    DWORD error = GetLastError();
    std::string failed = folder_;
    folder_.clear();
    FAIL() << "cannot make " << failed << ": error " << error;
}

void ScratchFolderTest::TearDown()
{
    if (!folder_.empty()) {
        RemoveTree(folder_);
        EXPECT_EQ(GetFileAttributesA(folder_.c_str()), INVALID_FILE_ATTRIBUTES) << folder_ << " was not removed";
    }
}

// ASSERT_TRUE returns from this helper only; the calling test goes on with a failure recorded.
void ScratchFolderTest::MakeFile(const std::string& name, const std::string& bytes)
{
    ASSERT_TRUE(WriteWholeFile(Path(name), bytes)) << name << " error " << GetLastError();
}

void ScratchFolderTest::MakeFolder(const std::string& name)
{
    ASSERT_TRUE(CreateDirectoryA(Path(name).c_str(), nullptr)) << name << " error " << GetLastError();
}

// ---------------------------------------------------------------- registry

void RegistryKeyTest::SetUp()
{
    // A key of its own: another name when one is taken.
    for (int attempt = 0; attempt < 10; ++attempt) {
        base_ = "Software\\ZevConformance\\" + UniqueName("key");
        // RegCreateKeyExA also succeeds on a key that exists, so only the disposition shows
        // whether the key is new. One that was already there is closed and left alone.
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, base_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key_, &disposition),
                  ERROR_SUCCESS);
        if (disposition == REG_CREATED_NEW_KEY)
            return;
        RegCloseKey(key_);
        key_ = nullptr;
    }
    base_.clear();
    FAIL() << "no unused key name below Software\\ZevConformance";
}

void RegistryKeyTest::TearDown()
{
    if (base_.empty())
        return;
    if (key_)
        RegCloseKey(key_);
    // Deepest first: a key with subkeys cannot be deleted.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it)
        RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath(*it).c_str());
    // Fails when a subkey is left, for example one a test made without going through Remember.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, base_.c_str()), ERROR_SUCCESS) << base_;
    // Gone when no other run holds a key there.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ZevConformance");
}

// "A\B" adds "A" and then "A\B", so the backward walk deletes "A\B" first. Repeats do no harm:
// after "A\B" and "A\C" the walk tries "A\C", "A" (refused, B is still there), "A\B" and "A"
// again, which now works.
void RegistryKeyTest::Remember(const std::string& sub)
{
    // Every prefix of the path is a key the call may have made.
    for (size_t i = 0; i <= sub.size(); ++i)
        if (i == sub.size() || sub[i] == '\\') {
            std::string prefix = sub.substr(0, i);
            // Skips the empty name before a leading backslash and prefixes that end in one, which
            // repeated or trailing separators produce.
            if (!prefix.empty() && prefix.back() != '\\')
                created_.push_back(prefix);
        }
}

LONG RegistryKeyTest::CreateRaw(const std::string& sub, HKEY* key, DWORD* disposition)
{
    // Noted before the call, so that cleanup does not depend on its result; deleting a key that
    // was never made just fails.
    Remember(sub);
    return RegCreateKeyExA(key_, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key,
                           disposition);
}

// The caller owns the handle and closes it. A failure is recorded without stopping the test.
HKEY RegistryKeyTest::Create(const std::string& sub, DWORD* disposition)
{
    HKEY key = nullptr;
    EXPECT_EQ(CreateRaw(sub, &key, disposition), ERROR_SUCCESS) << sub;
    return key;
}

}  // namespace conformance
