// Lists of elements an owner inherits: append before the head, walk, and leave from anywhere.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Utilities/LinkedList.h"

namespace
{
struct Member : ListElement
{
    explicit Member(int v) : value(v) {}
    int value;
};

std::vector<int> Walk(const ListElement& head)
{
    std::vector<int> values;
    for (ListElement* e = head.GetNext(); e != &head; e = e->GetNext())
        values.push_back(static_cast<Member*>(e)->value);
    return values;
}

TEST(ListElementTest, MembersAppendInOrderAndLeaveWhenUnlinkedOrDestroyed)
{
    ListElement head;
    head.MakeListHead();
    Member a(1), c(3);
    EXPECT_FALSE(a.IsInList());
    a.InsertInListBefore(head);
    {
        Member b(2);
        b.InsertInListBefore(head);
        c.InsertInListBefore(head);
        EXPECT_EQ(Walk(head), (std::vector<int>{1, 2, 3}));
    }
    EXPECT_EQ(Walk(head), (std::vector<int>{1, 3})) << "a destroyed member leaves its list";
    a.RemoveFromList();
    a.RemoveFromList(); // already out: nothing happens
    EXPECT_FALSE(a.IsInList());
    EXPECT_EQ(Walk(head), (std::vector<int>{3}));
    c.InsertInListBefore(head); // moving to the end of the same list keeps it whole
    EXPECT_EQ(Walk(head), (std::vector<int>{3}));
    c.RemoveFromList();
    EXPECT_EQ(head.GetNext(), &head);
    head.RemoveFromList();
}
} // namespace
