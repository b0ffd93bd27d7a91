// zevtry's work runs in a child process, so that an interrupted zevtry can
// stop it first and then remove its prefix: nothing writes into the prefix
// while it is being removed, and nothing is left behind in it.
#pragma once

#include <functional>
#include <string>

// Runs `work` in a child process and returns the status it exits with. On
// SIGINT, SIGTERM or SIGHUP (or when the child dies of a signal) the child is
// killed, `prefix` is removed (unless `keep`; then its path is said on
// stderr), and zevtry ends by that signal. -1 when no child can be started.
int RunInChild(const std::string& prefix, bool keep, const std::function<int()>& work);
