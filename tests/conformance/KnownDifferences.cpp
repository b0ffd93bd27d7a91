// The reporting side of the known differences: each one seen is printed when
// it happens and again, all together, at the end of the run.
#include "KnownDifferences.h"

#include <cstdio>
#include <vector>

namespace conformance {

namespace {

// The texts are held as strings of their own, since they are printed only after the tests that
// produced them have ended.
struct Seen {
    Difference id;
    std::string test, what, observed, documented;
};

// A function-local static is built on the first call, so the list exists whatever the order of
// static initialisation.
std::vector<Seen>& SeenDifferences()
{
    static std::vector<Seen> seen;
    return seen;
}

class SummaryPrinter : public ::testing::Environment {
public:
    void TearDown() override
    {
        const char* name = ImplementationName(CurrentImplementation());
        std::printf("[ KNOWN    ] %zu known difference(s) of %s seen in this run\n", SeenDifferences().size(), name);
        for (const Seen& s : SeenDifferences())
            std::printf("[ KNOWN    ] %s: %s observed %s, documented %s\n", s.test.c_str(), s.what.c_str(),
                        s.observed.c_str(), s.documented.c_str());
        std::fflush(stdout);
    }
};

// The initialiser registers the printer before main runs the tests; googletest owns the object and
// deletes it, so it must not be deleted here.
const auto* const kSummary = ::testing::AddGlobalTestEnvironment(new SummaryPrinter);

}  // namespace

const char* ImplementationName(Implementation implementation)
{
    switch (implementation) {
    case Implementation::LinuxHost:
        return "the Linux host";
    case Implementation::Wine:
        return "Wine";
    case Implementation::Windows:
        return "Windows";
    }
    return "?";
}

// Scans by reference, so the result points into the table itself; nullptr when no entry has the
// id.
const KnownDifference* FindKnownDifference(Difference id)
{
    for (const KnownDifference& known : kKnownDifferences)
        if (known.id == id)
            return &known;
    return nullptr;
}

// The id must have an entry in kKnownDifferences, whose why is printed.
void ReportKnownDifference(Difference id, const std::string& what, const std::string& observed,
                           const std::string& documented)
{
    // Null when no test is running; the name then becomes "?".
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "?";
    std::printf("[ KNOWN    ] %s\n             %s: observed %s, documented %s\n", FindKnownDifference(id)->why,
                what.c_str(), observed.c_str(), documented.c_str());
    ::testing::Test::RecordProperty("known_difference", what);
    // Repeats are kept, so the summary counts reports, not distinct ids.
    SeenDifferences().push_back({id, test, what, observed, documented});
}

}  // namespace conformance
