// Message maps: the derived class's table is searched first, then each base
// table in turn; commands match on id and notification code.
#include "support/ToolkitFixture.h"

namespace {

class CBaseTarget : public CCmdTarget {
public:
    std::vector<std::string> m_calls;
    void OnBaseTen() { m_calls.push_back("base 10"); }
    void OnBaseEleven() { m_calls.push_back("base 11"); }
    void OnPaint() { m_calls.push_back("base paint"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(10, OnBaseTen)
    ON_COMMAND(11, OnBaseEleven)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
public:
    void OnDerivedTen() { m_calls.push_back("derived 10"); }
    void OnDerivedTwelve() { m_calls.push_back("derived 12"); }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x1234)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(10, OnDerivedTen)
    ON_BN_CLICKED(12, OnDerivedTwelve)
    ON_COMMAND(12, OnBaseTen)  // shadowed by the entry above it
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

struct DispatchCase {
    UINT message;
    UINT code;
    UINT id;
    bool handled;
    const char* call;  // what ran, or "" for nothing
};

class MessageMapDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(MessageMapDispatch, FindsTheFirstMatchingEntryUpTheChain)
{
    const DispatchCase& c = GetParam();
    CDerivedTarget target;
    LRESULT result = -7;
    BOOL handled = target.DispatchToMap(c.message, c.code, c.id, MAKEWPARAM(c.id, c.code), 0, &result);
    EXPECT_EQ(handled != FALSE, c.handled);
    std::vector<std::string> expected;
    if (*c.call != '\0')
        expected.push_back(c.call);
    EXPECT_EQ(target.m_calls, expected);
    if (!c.handled) {
        EXPECT_EQ(result, -7) << "an unhandled message leaves the result alone";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MessageMapDispatch,
    ::testing::Values(DispatchCase{WM_COMMAND, 0, 10, true, "derived 10"},  // derived wins over base
                      DispatchCase{WM_COMMAND, 0, 11, true, "base 11"},     // base reached through the chain
                      DispatchCase{WM_COMMAND, 0, 12, true, "derived 12"},  // first entry of a table wins
                      DispatchCase{WM_COMMAND, 0, 13, false, ""},           // nobody
                      DispatchCase{WM_COMMAND, 1, 10, false, ""},           // other notification code
                      DispatchCase{WM_PAINT, 0, 0, true, "base paint"},     // window message from the base
                      DispatchCase{WM_SIZE, 0, 0, false, ""}));

TEST(MessageMap, HandlerResultBecomesTheMessageResult)
{
    CDerivedTarget target;
    LRESULT result = 0;
    ASSERT_TRUE(target.DispatchToMap(WM_QUERYDRAGICON, 0, 0, 0, 0, &result));
    EXPECT_EQ(result, 0x1234);
}

TEST(MessageMap, BaseTargetDoesNotSeeDerivedEntries)
{
    CBaseTarget target;
    LRESULT result = 0;
    EXPECT_FALSE(target.DispatchToMap(WM_QUERYDRAGICON, 0, 0, 0, 0, &result));
    ASSERT_TRUE(target.DispatchToMap(WM_COMMAND, 0, 10, 10, 0, &result));
    EXPECT_EQ(target.m_calls, std::vector<std::string>{"base 10"});
}

}  // namespace
