// Runs zevgen and zevtry on trees laid out in a private folder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace zevtest {

// One entry of a tree: a file with its content, or a folder (path ending '/').
struct Entry {
    Entry(std::string path, std::string content = "", bool readOnly = false)
        : m_path(std::move(path)), m_content(std::move(content)), m_readOnly(readOnly)
    {}
    std::string m_path;
    std::string m_content;
    bool m_readOnly;
};
using TreeLayout = std::vector<Entry>;

struct ProgramResult {
    int m_status = -1;
    std::string m_out;
    std::string m_err;
};

class GenTryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lays out the tree at root_/name and returns its path.
    std::string MakeTree(const std::string& name, const TreeLayout& layout) const;
    // Runs the program with the arguments; output is kept outside root_'s trees.
    ProgramResult Run(const std::string& program, const std::vector<std::string>& args) const;
    // Every file and folder below `root`: path -> permissions and content,
    // read independently of the programs' own tree code.
    static std::map<std::string, std::string> Snapshot(const std::string& root);
    // Every file and folder below `root`: path -> "folder" or the file's
    // bytes, read independently of the programs' own tree code.
    static std::map<std::string, std::string> Contents(const std::string& root);
    // The entries of a folder by name.
    static std::vector<std::string> Names(const std::string& folder);

    std::string root_;
};

}  // namespace zevtest
