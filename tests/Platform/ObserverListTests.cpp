#include "Platform/Support/ObserverList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qb {
namespace {

TEST(ObserverList, ObserversAddedDuringAPostWaitForTheNextAndTokensMayOutliveTheList) {
    auto list = std::make_unique<ObserverList<const std::string&>>();
    std::vector<std::string> calls;
    SubscriptionToken late;
    auto first = list->add([&](const std::string& s) {
        calls.push_back("first " + s);
        if (!late) late = list->add([&](const std::string& t) { calls.push_back("late " + t); });
    });
    list->post("a");
    list->post("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"first a", "first b", "late b"}));
    EXPECT_EQ(list->count(), 2u);
    list.reset();
    first.reset();  // the list is gone: dropping its tokens does nothing
    late.reset();
}

TEST(ObserverList, AHandlerMayDestroyTheListItIsCalledFrom) {
    auto list = std::make_unique<ObserverList<>>();
    std::vector<std::string> calls;
    auto first = list->add([&] {
        calls.push_back("first");
        list.reset();
    });
    auto second = list->add([&] { calls.push_back("second"); });
    list->post();
    // Observers registered when the post began still hear it.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

} // namespace
} // namespace qb
