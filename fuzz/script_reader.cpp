// The script reader, as the updater runs it on the Linux host but with no
// disk in the loop: a dialog object without a window reads the input
// (ReadScript) through the host's text mode of the C runtime over the bytes
// in memory, and detects each target in the host's registry, held in memory
// with one installed target. Besides the sanitizers:
// - every text of the plan is a piece of one line of the file as text mode
//   reads it (CR LF as LF, nothing after a 0x1A byte): nothing is made up or
//   joined across lines;
// - there are no more targets and operations than pieces the reader can read;
// - every operation has a known kind and only the slots its keyword reads;
// - an installed target's install directory is its path up to the last
//   backslash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/FuzzPrefix.h"
#include "support/UpdaterFolder.h"
#include "ui/UpdaterDlg.h"

namespace {

// The file as text mode reads it, cut into its lines, each with its LF (the
// reader keeps an LF that is the trail byte of a double-byte character).
std::vector<std::string> TextLines(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        lines.back().push_back(bytes[i]);
        if (bytes[i] == '\n')
            lines.emplace_back();
    }
    return lines;
}

void CheckPiece(const CDbcsString& text, const std::vector<std::string>& lines, const char* what)
{
    std::string_view piece = text.GetBuffer();
    if (piece.empty())
        return;
    for (const std::string& line : lines) {
        if (line.find(piece) != std::string::npos)
            return;
    }
    zevfuzz::Fail(what, piece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    // The application object and the registry, once; each input puts the
    // registry back when it ends, so that what it allocates it also frees
    // (libFuzzer looks for leaks after any input whose counts differ).
    static const bool ready = (zevfuzz::UpdaterFolder(), zevfuzz::ResetRegistryInMemory(), true);
    (void)ready;

    CUpdaterDlg dlg;
    FILE* file = zevfuzz::OpenScriptInMemory(script);
    dlg.ReadScript(file);
    fclose(file);

    const std::vector<std::string> lines = TextLines(script);
    // The reader reads at most 1023 bytes a piece.
    size_t pieces = 0;
    for (const std::string& line : lines)
        pieces += (line.size() + 1022) / 1023 + 1;

    CSafeList<TargetEntry>& targets = dlg.Targets();
    size_t entries = static_cast<size_t>(targets.GetCount());
    for (int i = 0; i < targets.GetCount(); i++) {
        TargetEntry& target = targets.ElementAt(i);
        CheckPiece(target.m_regKey, lines, "a registry key that is no piece of a line");
        CheckPiece(target.m_name, lines, "a name that is no piece of a line");
        CheckPiece(target.m_description, lines, "a description that is no piece of a line");
        if (target.m_installed) {
            std::string_view path = target.m_installPath.GetBuffer();
            std::string_view dir = target.m_installDir.GetBuffer();
            zevfuzz::Check(path == "C:\\Apps\\Installed\\tool.exe" && dir == "C:\\Apps\\Installed\\",
                           "an install directory that is not the installed program's", dir);
        } else {
            zevfuzz::Check(target.m_installDir.GetLength() == 0, "an install directory without an install");
        }

        entries += static_cast<size_t>(target.m_operations.GetCount());
        for (int j = 0; j < target.m_operations.GetCount(); j++) {
            UpdateOperation& op = target.m_operations.ElementAt(j);
            int slots = op.m_kind == OP_RM || op.m_kind == OP_MKDIR ? 1
                        : op.m_kind == OP_CP                        ? 2
                        : op.m_kind == OP_SHORTCUT                  ? 3
                                                                    : -1;
            zevfuzz::Check(slots > 0, "an operation of an unknown kind");
            for (int k = 0; k < 4; k++) {
                CheckPiece(op.m_args[k], lines, "an argument that is no piece of a line");
                if (k >= slots)
                    zevfuzz::Check(op.m_args[k].GetLength() == 0, "a slot the keyword does not read is filled",
                                   op.m_args[k].GetBuffer());
            }
        }
    }
    zevfuzz::Check(entries <= pieces, "more targets and operations than pieces of text");
    zevfuzz::ResetRegistryInMemory();
    return 0;
}
