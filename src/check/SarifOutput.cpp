// SARIF 2.1.0: one run, every code a rule, each finding a result on its
// script, named relative to the base folder (SRCROOT), so that a CI system
// that checks the tree out elsewhere finds the same file.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "check/Codes.h"
#include "check/Output.h"

#ifndef ZEV_VERSION
#define ZEV_VERSION "0"
#endif
// Where the tools' page is installed (cmake --install); the rules point to it.
#ifndef ZEV_DOC_DIR
#define ZEV_DOC_DIR "/usr/local/share/doc/zevupdate"
#endif

namespace {

const char kBaseId[] = "SRCROOT";

// The names of a path, between '/' or '\'.
std::vector<std::string> Names(const std::string& path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool IsDrive(const std::string& name)
{
    return name.size() == 2 && isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// One name of a URI path: anything but unreserved characters percent-encoded.
std::string Encoded(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        if (isalnum(c) || strchr("-._~", c) != NULL) {
            out += static_cast<char>(c);
        } else {
            char escape[4];
            snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

// file:///home/a/x or file:///C:/a/x, with a final '/' for a folder.
std::string FileUri(const std::string& path, bool folder)
{
    std::string out = "file://";
    for (const std::string& name : Names(path))
        out += "/" + (IsDrive(name) && out == "file://" ? name : Encoded(name));
    return folder ? out + "/" : out;
}

// The path as a relative reference from the folder base ("../" where it
// lies outside), or empty when it has none (another drive).
std::string RelativeUri(const std::string& base, const std::string& path)
{
    std::vector<std::string> from = Names(base), to = Names(path);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        common++;
    if (common == 0 && !to.empty() && IsDrive(to[0]))
        return "";
    std::string out;
    for (size_t i = common; i < from.size(); i++)
        out += "../";
    for (size_t i = common; i < to.size(); i++)
        out += Encoded(to[i]) + (i + 1 < to.size() ? "/" : "");
    return out;
}

// "reg-key" as the friendly name RegKey.
std::string PascalCase(const char* id)
{
    std::string out;
    bool upper = true;
    for (const char* p = id; *p; ++p) {
        if (*p == '-') {
            upper = true;
            continue;
        }
        out += static_cast<char>(upper ? toupper(static_cast<unsigned char>(*p)) : *p);
        upper = false;
    }
    return out;
}

// 64-bit FNV-1a, as hex: a fingerprint, not a guard against forgery.
std::string Fingerprint(const std::string& text)
{
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    snprintf(hex, sizeof hex, "%016llx", hash);
    return hex;
}

class CSarifOutput : public COutput {
public:
    explicit CSarifOutput(const std::string& baseDir) : m_baseDir(baseDir)
    {
        printf("{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n  \"version\": \"2.1.0\",\n"
               "  \"runs\": [{\n    \"tool\": {\"driver\": {\"name\": \"zevcheck\", \"version\": \"%s\", "
               "\"informationUri\": %s, \"rules\": [",
               ZEV_VERSION, JsonString(FileUri(std::string(ZEV_DOC_DIR) + "/docs/tools.md", false)).c_str());
        for (int i = 0; i < kFindingCodeCount; i++) {
            const FindingCode& c = kFindingCodes[i];
            bool error = strcmp(c.m_severities, "error") == 0;
            printf("%s\n      {\"id\": %s, \"name\": %s, \"shortDescription\": {\"text\": %s}, \"fullDescription\": "
                   "{\"text\": %s}, \"help\": {\"text\": %s}, \"defaultConfiguration\": {\"level\": \"%s\"}}",
                   i > 0 ? "," : "", JsonString(c.m_id).c_str(), JsonString(PascalCase(c.m_id)).c_str(),
                   JsonString(c.m_meaning).c_str(), JsonString(c.m_why).c_str(), JsonString(ExplainCode(c)).c_str(),
                   error ? "error" : "warning");
        }
        printf("\n    ]}},\n    \"originalUriBaseIds\": {\"%s\": {\"uri\": %s}},\n    \"columnKind\": "
               "\"unicodeCodePoints\",\n    \"results\": [",
               kBaseId, JsonString(FileUri(m_baseDir, true)).c_str());
    }

    void Finding(const ScriptName& file, const ::Finding& f) override
    {
        int index = 0;
        while (index < kFindingCodeCount && strcmp(kFindingCodes[index].m_id, f.m_id) != 0)
            index++;
        printf("%s\n      {\"ruleId\": %s, \"ruleIndex\": %d, \"level\": \"%s\", \"message\": {\"text\": %s}, "
               "\"locations\": [{\"physicalLocation\": {\"artifactLocation\": %s, \"region\": "
               "{\"startLine\": %lld, \"startColumn\": %d}}}], \"partialFingerprints\": {\"zevcheckFinding/v1\": "
               "\"%s\"}}",
               m_results++ > 0 ? "," : "", JsonString(f.m_id).c_str(), index,
               f.m_severity == Severity::kError ? "error" : "warning", JsonString(f.m_message).c_str(),
               ArtifactLocation(file).c_str(), f.m_line, f.m_charColumn, FingerprintOf(file, f).c_str());
    }

    void EndFile(const ScriptName&, const CheckSummary&, const std::map<std::string, int>&) override {}

    void Unreadable(const ScriptName& file, const std::string& why) override
    {
        m_notifications.push_back(
            "{\"level\": \"error\", \"message\": {\"text\": " + JsonString(file.m_shown + ": " + why) +
            "}, \"locations\": [{\"physicalLocation\": " + "{\"artifactLocation\": " + ArtifactLocation(file) + "}}]}");
    }

    void Finish() override
    {
        printf("%s],\n    \"invocations\": [{\"executionSuccessful\": %s", m_results > 0 ? "\n    " : "",
               m_notifications.empty() ? "true" : "false");
        if (!m_notifications.empty()) {
            printf(", \"toolExecutionNotifications\": [");
            for (size_t i = 0; i < m_notifications.size(); i++)
                printf("%s\n      %s", i > 0 ? "," : "", m_notifications[i].c_str());
            printf("\n    ]");
        }
        printf("}]\n  }]\n}\n");
    }

private:
    // Relative to SRCROOT; standard input and a script on another drive
    // than the base have an absolute or a made-up name instead.
    std::string ArtifactLocation(const ScriptName& file) const
    {
        std::string relative = file.m_path.empty() ? Encoded(file.m_shown) : RelativeUri(m_baseDir, file.m_path);
        if (relative.empty())
            return "{\"uri\": " + JsonString(FileUri(file.m_path, false)) + "}";
        return "{\"uri\": " + JsonString(relative) + ", \"uriBaseId\": \"" + kBaseId + "\"}";
    }

    // The same finding on the same line text keeps its fingerprint when
    // lines above it come or go; the n-th of several alike counts.
    std::string FingerprintOf(const ScriptName& file, const ::Finding& f)
    {
        std::string key = file.m_shown + '\0' + f.m_id + '\0' + (f.m_source.empty() ? f.m_message : f.m_source);
        int seen = m_seen[key]++;
        return Fingerprint(key.substr(file.m_shown.size() + 1) + '\0' + std::to_string(seen));
    }

    std::string m_baseDir;
    long long m_results = 0;
    std::vector<std::string> m_notifications;
    std::map<std::string, int> m_seen;
};

}  // namespace

std::unique_ptr<COutput> MakeSarifOutput(const std::string& baseDir)
{
    return std::make_unique<CSarifOutput>(baseDir);
}
