// zevtry's copies of the folders it is given. The run may write anywhere in
// its prefix, so nothing in the prefix may lead out of it: every copy is made
// of plain files and folders that zevtry creates itself, never of links.
#pragma once

#include <string>

#include "gen/Tree.h"

// Copies the tree (read with its links followed) to `destination`, a folder
// that does not exist yet: folders are made, files are written with the
// bytes read through their links, with the permission bits of what they
// lead to. False, with *error, on the first failure.
bool CopyTreeWithoutLinks(const Tree& tree, const std::string& destination, std::string* error);
