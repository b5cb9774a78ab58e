/*
 * Checks ErrorNumberForDos against one written-out table, as it stands for DOS 3 and 6, and with
 * the override from code 19 up for DOS 2. A row added to the table is thus checked under all three
 * versions.
 */
#include "common/failure.h"

#include <gtest/gtest.h>

#include <vector>

namespace common {
namespace {

struct DosCase {
    std::vector<uint16_t> codes;
    uint16_t shown;
};

// Every DOS error code from 0 to 36 (and a high one) with the number shown from DOS 3 on.
const std::vector<DosCase> ExtendedTable = {
    {{1, 5, 16, 34, 35, 36, 80}, 75},
    {{2, 18}, 53},
    {{3}, 76},
    {{4}, 67},
    {{8}, 7},
    {{0, 6, 11, 12, 13, 22, 24}, 51},
    {{7, 9, 10}, 241},
    {{14, 15, 20}, 68},
    {{17}, 74},
    {{19, 32, 33}, 70},
    {{21}, 71},
    {{23, 25, 26, 27, 29, 30}, 72},
    {{28}, 27},
    {{31}, 57},
};

TEST(DosErrorNumbers, FromDos3) {
    for (const DosCase& c : ExtendedTable) {
        for (uint16_t code : c.codes) {
            // Version 3 is the lowest that uses the table alone, so it guards the edge of the
            // version test.
            EXPECT_EQ(ErrorNumberForDos(static_cast<platform::DosError>(code), 3), c.shown) << "code " << code;
            EXPECT_EQ(ErrorNumberForDos(static_cast<platform::DosError>(code), 6), c.shown) << "code " << code;
        }
    }
}

TEST(DosErrorNumbers, BeforeDos3CodesFrom19Show70) {
    for (const DosCase& c : ExtendedTable) {
        for (uint16_t code : c.codes) {
            // Code 28 must change from 27 to 70 here, while 18 keeps its 53.
            const uint16_t expected = code >= 19 ? 70 : c.shown;
            EXPECT_EQ(ErrorNumberForDos(static_cast<platform::DosError>(code), 2), expected) << "code " << code;
        }
    }
}

}  // namespace
}  // namespace common
