#include "WindowCore/ShownName.h"

#include <gtest/gtest.h>

#include <string>

namespace qb {
namespace {

// The marks, spelled out so the expectations can be read.
const std::string FSI = "\xe2\x81\xa8";  // U+2068 first strong isolate
const std::string PDI = "\xe2\x81\xa9";  // U+2069 pop directional isolate
const std::string LRI = "\xe2\x81\xa6";  // U+2066 left-to-right isolate
const std::string RLO = "\xe2\x80\xae";  // U+202E right-to-left override
const std::string PDF = "\xe2\x80\xac";  // U+202C pop directional formatting
const std::string ALEF = "\xd7\x90";     // U+05D0, a Hebrew letter

TEST(ShownName, ControlCharactersShowAsNothingAndLineBreaksAsABlank) {
    const struct {
        std::string name, shown;
    } cases[] = {
        {"Work", "Work"},
        {"", ""},
        {"Two\nLines", "Two Lines"},
        {"a\tb\rc\vd\fe", "a b c d e"},
        {"\x1b[31mRed\x1b[0m", "[31mRed[0m"},
        {std::string("nul\0bell\x07", 8) + "del\x7f", "nulbelldel"},
        {"c1 \xc2\x9b" "2J nel\xc2\x85" "x", "c1 2J nel x"},
        {"line\xe2\x80\xa8" "para\xe2\x80\xa9" "end", "line para end"},
        // Printable text, marks that are no control characters and bytes that are not UTF-8
        // stay as they are.
        {"Zone 1 → Büro 😀", "Zone 1 → Büro 😀"},
        {RLO + "abc", RLO + "abc"},
        {"bad \xff byte", "bad \xff byte"},
    };
    for (const auto& c : cases) EXPECT_EQ(shownName(c.name), c.shown) << c.shown;
}

TEST(ShownName, ANameThatCanTurnTheTextAroundItIsIsolatedWithItsOwnIsolatesBalanced) {
    const struct {
        const char* what;
        std::string name, inText;
    } cases[] = {
        {"plain names read the same without marks", "Studio 27", "Studio 27"},
        {"digits and punctuation too", "Work (2) · café", "Work (2) · café"},
        {"and control characters still go", "a\x1b" "b\nc", "ab c"},
        {"an override", "evil" + RLO + "name", FSI + "evil" + RLO + "name" + PDI},
        {"an override closed inside", RLO + "x" + PDF, FSI + RLO + "x" + PDF + PDI},
        {"a right-to-left letter", ALEF + "1", FSI + ALEF + "1" + PDI},
        {"a pop with no isolate of its own is dropped", PDI + RLO + "x", FSI + RLO + "x" + PDI},
        {"an isolate left open is closed", LRI + "x", FSI + LRI + "x" + PDI + PDI},
        {"a matched pair stays", LRI + "x" + PDI + "y", FSI + LRI + "x" + PDI + "y" + PDI},
        {"the escape goes before the marks", "\x1b" + RLO, FSI + RLO + PDI},
    };
    for (const auto& c : cases) EXPECT_EQ(isolatedName(c.name), c.inText) << c.what;
}

} // namespace
} // namespace qb
