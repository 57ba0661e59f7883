#include "Quorbelle/DragKey.h"
#include "Quorbelle/RadialTrigger.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(DragKeyTests, CasesLabelsFlagsAndSpanKeys) {
    struct Row {
        DragKey key;
        const char* raw;
        const char* label;
        uint64_t flag;
        uint64_t span;
        const char* spanSymbol;
    };
    const Row rows[] = {
        {DragKey::shift, "shift", "⇧ Shift", 0x20000, 0x100000, "⌘"},
        {DragKey::option, "option", "⌥ Option", 0x80000, 0x100000, "⌘"},
        {DragKey::control, "control", "⌃ Control", 0x40000, 0x100000, "⌘"},
        {DragKey::command, "command", "⌘ Command", 0x100000, 0x20000, "⇧"},
    };
    ASSERT_EQ(dragkey::allCases.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(dragkey::allCases[i], r.key);
        EXPECT_EQ(dragkey::rawValue(r.key), r.raw);
        EXPECT_EQ(dragkey::fromRawValue(r.raw), r.key);
        EXPECT_EQ(dragkey::label(r.key), r.label);
        EXPECT_EQ(dragkey::modifierFlag(r.key), r.flag);
        EXPECT_EQ(dragkey::spanKeyFlag(r.key), r.span);
        EXPECT_EQ(dragkey::spanKeySymbol(r.key), r.spanSymbol);
    }
    EXPECT_EQ(dragkey::fromRawValue("Command"), std::nullopt);
    EXPECT_EQ(dragkey::fromRawValue(""), std::nullopt);
}

TEST(RadialTriggerTests, CasesByExactName) {
    const char* names[] = {"off", "rightOption", "rightCommand", "rightControl", "fn"};
    ASSERT_EQ(radialtrigger::allCases.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(radialtrigger::rawValue(radialtrigger::allCases[i]), names[i]);
        EXPECT_EQ(radialtrigger::fromRawValue(names[i]), radialtrigger::allCases[i]);
    }
    EXPECT_EQ(radialtrigger::fromRawValue("RightOption"), std::nullopt);
    EXPECT_EQ(radialtrigger::fromRawValue("right option"), std::nullopt);
}

} // namespace
} // namespace qb
