// zevgen's update folder (-o OUT): where it may go, and how a new one takes
// the place of zevgen's own earlier output.
#pragma once

#include <string>
#include <vector>

// Why OUT cannot be written, given the trees it is made from: it lies in
// one of them (or one lies in it), or it holds something zevgen did not
// write; empty when it can. `replace` allows zevgen's own earlier output.
std::string OutputProblem(const std::string& out, const std::vector<std::string>& trees, bool replace);

// Whether the folder holds an update zevgen wrote (its UPDATE begins with
// zevgen's first line).
bool IsZevgenOutput(const std::string& folder);

// Moves the laid-out folder `staging` to OUT, in place of zevgen's earlier
// output there, if any. False with *error when it cannot.
bool PutInPlace(const std::string& staging, const std::string& out, std::string* error);
