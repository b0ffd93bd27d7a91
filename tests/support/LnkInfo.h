// Reads .LNK files back with lnkinfo (liblnk-utils), a parser that owes
// nothing to our writer. A missing lnkinfo fails the test that needs it.
#pragma once

#include <string>

namespace zevtest {

struct LnkInfoResult {
    int exitStatus = -1;  // 127 when lnkinfo could not be run
    std::string output;   // its standard output, UTF-8
};

LnkInfoResult RunLnkInfo(const std::string& linuxPath);

// The value printed after "<field>\t...: ", or "<absent>" when lnkinfo
// printed no such line.
std::string LnkInfoField(const std::string& output, const std::string& field);

}  // namespace zevtest
