/*
 * Registers observers on a local notification centre, posts to it and compares the text the
 * observers add to one shared vector, so the filtering and the order of calls are checked
 * together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder)
{
    Platform::NotificationCenter center;
    std::vector<std::string> seen;
    int sender = 0, other = 0;
    const auto any =
        center.AddObserver("A", nullptr,
                           [&](const Platform::Notification& n) {
                               seen.push_back("any " + n.name + (n.object == &sender ? " from sender" : ""));
                           });
    const auto only =
        center.AddObserver("A", &sender,
                           [&](const Platform::Notification& n)
                           { seen.push_back(std::string("only ") + static_cast<const char*>(n.userInfo)); });
    // Each matching observer adds one entry. This post reaches both, the next has another sender
    // and reaches just the observer registered with a null sender, and "B" matches no registered
    // name, so three posts give three entries.
    center.Post("A", &sender, "info");
    center.Post("A", &other, "info");
    center.Post("B", &sender);
    EXPECT_EQ(seen, (std::vector<std::string>{"any A from sender", "only info", "any A"}));

    seen.clear();
    center.RemoveObserver(any);
    // An observer that removes itself while it is called still lets the others run.
    center.AddObserver("A", nullptr, [&](const Platform::Notification&) { seen.push_back("last"); });
    center.RemoveObserver(only);
    center.AddObserver("A", nullptr, [&](const Platform::Notification&) { seen.push_back("and this"); });
    center.Post("A", &sender);
    EXPECT_EQ(seen, (std::vector<std::string>{"last", "and this"}));
}
