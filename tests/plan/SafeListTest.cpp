/*
 * Checks the list that holds the plan's targets and operations: it owns the elements appended to
 * it and answers a lookup at any index. An index outside the list, or a slot holding null, yields
 * one default element kept per list, so callers need no range check. The early tests read that
 * default and fill elements the way the script reader does. Tracked then logs constructions and
 * destructions to prove the ownership, and the last test compares mixed appends and lookups with a
 * plain vector of pointers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <type_traits>
#include <vector>

#include "plan/SafeList.h"
#include "plan/TargetEntry.h"
#include "plan/UpdateOperation.h"

namespace {

// The list deletes its elements, so a copy sharing the pointers would delete them twice. These two
// checks fail at compile time if copying becomes possible.
static_assert(!std::is_copy_constructible_v<CSafeList<UpdateOperation>>);
static_assert(!std::is_copy_assignable_v<CSafeList<UpdateOperation>>);

// 0 and 1 are outside only because the list under test is empty; the two extremes catch index
// arithmetic that overflows.
const int kOutside[] = {0, 1, -1, INT_MIN, INT_MAX};

TEST(SafeList, EmptyTargetListYieldsDefaultTarget)
{
    CSafeList<TargetEntry> targets;
    EXPECT_EQ(targets.GetCount(), 0);
    TargetEntry* first = &targets.ElementAt(0);
    for (int index : kOutside) {
        TargetEntry& target = targets.ElementAt(index);
        // Comparing addresses shows that the same default object is returned for these indexes,
        // not a new one per call. Anything written to it would therefore show up in later lookups
        // outside the list.
        EXPECT_EQ(&target, first) << "index " << index;
        EXPECT_EQ(target.m_name.GetLength(), 0);
        EXPECT_EQ(target.m_regKey.GetLength(), 0);
        EXPECT_EQ(target.m_description.GetLength(), 0);
        EXPECT_EQ(target.m_installPath.GetLength(), 0);
        EXPECT_EQ(target.m_installDir.GetLength(), 0);
        EXPECT_FALSE(target.m_installed);
        EXPECT_EQ(target.m_operations.GetCount(), 0);
    }
}

TEST(SafeList, DefaultOperationHasNoRunnableKind)
{
    CSafeList<UpdateOperation> operations;
    const UpdateOperation& op = operations.ElementAt(0);
    EXPECT_EQ(op.m_kind, OP_NONE);
    // OP_RM is 0, so a default operation that was merely zeroed would read as a delete. It needs a
    // kind of its own that matches none of the four commands.
    for (int kind : {OP_RM, OP_MKDIR, OP_CP, OP_SHORTCUT})
        EXPECT_NE(op.m_kind, kind);
    for (const CDbcsString& arg : op.m_args)
        EXPECT_EQ(arg.GetLength(), 0);
}

TEST(SafeList, KindNumbersAreFixed)
{
    EXPECT_EQ(OP_RM, 0);
    EXPECT_EQ(OP_MKDIR, 1);
    EXPECT_EQ(OP_CP, 2);
    EXPECT_EQ(OP_SHORTCUT, 3);
}

TEST(SafeList, KeepsElementsInAppendOrder)
{
    CSafeList<UpdateOperation> operations;
    UpdateOperation* appended[3];
    for (int i = 0; i < 3; i++) {
        appended[i] = new UpdateOperation;
        // The loop index serves as a distinct mark; it happens to run through OP_RM, OP_MKDIR and
        // OP_CP, and none of them is carried out.
        appended[i]->m_kind = i;
        operations.AddTail(appended[i]);
        EXPECT_EQ(operations.GetCount(), i + 1);
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(&operations.ElementAt(i), appended[i]) << "index " << i;
        EXPECT_EQ(operations.ElementAt(i).m_kind, i);
    }
    // With three elements, 3 is the first index past the end and must not repeat the last element.
    EXPECT_EQ(operations.ElementAt(3).m_kind, OP_NONE);
    EXPECT_EQ(operations.ElementAt(-1).m_kind, OP_NONE);
}

TEST(SafeList, ReaderFillsTheElementJustAppended)
{
    // The script reader appends, then fills ElementAt(GetCount() - 1).
    CSafeList<TargetEntry> targets;
    for (const char* name : {"first", "second"}) {
        targets.AddTail(new TargetEntry);
        TargetEntry& target = targets.ElementAt(targets.GetCount() - 1);
        target.m_name = name;
        target.m_operations.AddTail(new UpdateOperation);
        // Operations are appended and filled in the same way, inside the list that belongs to the
        // target just added.
        UpdateOperation& op = target.m_operations.ElementAt(target.m_operations.GetCount() - 1);
        op.m_kind = OP_CP;
        op.m_args[0] = name;
    }
    ASSERT_EQ(targets.GetCount(), 2);
    EXPECT_TRUE(targets.ElementAt(0).m_name == "first");
    EXPECT_TRUE(targets.ElementAt(1).m_name == "second");
    EXPECT_TRUE(targets.ElementAt(1).m_operations.ElementAt(0).m_args[0] == "second");
    EXPECT_EQ(targets.ElementAt(1).m_operations.ElementAt(0).m_kind, OP_CP);
    // Had the filling used an index one too high, the names would have gone into the default
    // element and would appear here.
    EXPECT_EQ(targets.ElementAt(2).m_name.GetLength(), 0);
    // The default element was not touched by the filling.
    EXPECT_EQ(targets.ElementAt(5).m_operations.GetCount(), 0);
}

// Records every construction and destruction by id.
struct Tracked {
    // Static, because the list constructs and destroys the objects out of the test's sight. The
    // log outlives a test, so the fixture has to reset it.
    static inline int constructed = 0;
    static inline std::vector<int> destroyed;

    // Id 0 marks the list's default element, so tests number their own from 1. Delegating to the
    // other constructor counts the object once.
    Tracked() : Tracked(0) {}
    explicit Tracked(int id) : m_id(id) { constructed++; }
    // With no copying, the counts cannot be blurred by temporary copies.
    Tracked(const Tracked&) = delete;
    ~Tracked() { destroyed.push_back(m_id); }

    int m_id;
};

class SafeListOwnership : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tracked::constructed = 0;
        Tracked::destroyed.clear();
    }
};

TEST_F(SafeListOwnership, DestructionFreesEachElementOnceThenDefault)
{
    {
        CSafeList<Tracked> list;
        for (int id = 1; id <= 3; id++)
            list.AddTail(new Tracked(id));
        EXPECT_EQ(list.ElementAt(1).m_id, 2);
        // Lookups must not free or replace anything while the list lives.
        EXPECT_TRUE(Tracked::destroyed.empty());
    }
    EXPECT_EQ(Tracked::constructed, 4);  // three elements and the default
    // Elements go in append order and the default last. A double delete would show as a repeated
    // id, a leak as a missing one.
    EXPECT_EQ(Tracked::destroyed, (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(SafeListOwnership, EmptyListDestroysOnlyDefault)
{
    {
        CSafeList<Tracked> list;
        EXPECT_EQ(list.ElementAt(0).m_id, 0);
    }
    EXPECT_EQ(Tracked::constructed, 1);
    EXPECT_EQ(Tracked::destroyed, (std::vector<int>{0}));
}

TEST_F(SafeListOwnership, NullElementReadsAsDefault)
{
    {
        CSafeList<Tracked> list;
        list.AddTail(new Tracked(7));
        list.AddTail(nullptr);
        list.AddTail(new Tracked(9));
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.ElementAt(0).m_id, 7);
        // A null still takes up a slot and counts towards the length, but reading it gives the
        // same default as an index outside.
        EXPECT_EQ(&list.ElementAt(1), &list.ElementAt(-1));
        EXPECT_EQ(list.ElementAt(2).m_id, 9);
    }
    EXPECT_EQ(Tracked::destroyed, (std::vector<int>{7, 9, 0}));
}

}  // namespace

// The list remembers its tail and its last lookup; any order of lookups and
// appends must still give the element at the index asked for.
TEST(SafeList, LookupsInAnyOrderAmongAppends)
{
    // A remembered lookup must not outlive an append. In "past the end between appends", index 1
    // is outside while the list holds one element and gives the default; after the next append the
    // same index must give the new element.
    struct Case {
        const char* name;
        std::vector<int> steps;  // >= 0: ElementAt(step); -1: AddTail of a new element
    };
    const Case cases[] = {
        {"forward walk", {-1, -1, -1, -1, 0, 1, 2, 3}},
        {"backward walk", {-1, -1, -1, -1, 3, 2, 1, 0}},
        {"repeat and skip", {-1, -1, -1, -1, -1, 1, 1, 4, 0, 3, 3, 2}},
        {"newest while building", {-1, 0, -1, 1, -1, 2, 0, -1, 3, 1}},
        {"past the end between appends", {-1, 1, -1, 1, 5, 0, -1, 2, 7, 2}},
        {"second walk after first", {-1, -1, -1, 0, 1, 2, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        CSafeList<UpdateOperation> list;
        // Borrowed pointers in append order; the list owns the objects and frees them at the end
        // of the case.
        std::vector<UpdateOperation*> model;
        for (int step : c.steps) {
            if (step < 0) {
                model.push_back(new UpdateOperation);
                list.AddTail(model.back());
                continue;
            }
            // The model has no entry for a step past its end, so the expected address is the
            // list's own default, fetched through index -1.
            const UpdateOperation* expected =
                step < static_cast<int>(model.size()) ? model[static_cast<size_t>(step)] : &list.ElementAt(-1);
            EXPECT_EQ(&list.ElementAt(step), expected) << c.name << ", index " << step;
            // Access through a const reference must find the same element as the lookup just
            // before it.
            const CSafeList<UpdateOperation>& constList = list;
            EXPECT_EQ(&constList.ElementAt(step), expected) << c.name << ", const, index " << step;
        }
        EXPECT_EQ(list.GetCount(), static_cast<int>(model.size())) << c.name;
    }
}
