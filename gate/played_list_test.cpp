#include "gate/played_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gate {
namespace {

// Every identity that the field rules can give reads back whole from its line, followed by
// the next line untouched; one that already reads back as it is goes out byte for byte.
TEST(ListLineTest, EveryIdentityReadsBackWholeFromItsLine) {
    struct Case {
        std::string identity;
        bool asItIs;
    };
    const std::vector<Case> cases = {
        {"Kira Vos", true},
        {"Kira  ", true},          // blanks at the end belong to the field
        {"", true},                // an empty line is an empty entry
        {"Ki\"ra", true},          // a quote after the first byte is an ordinary byte
        {std::string(70000, 'H'), true},
        {"Vos, Kira", false},
        {"a\r\nb\tc\nd\re", false},
        {"  Kira", false},         // leading blanks would be passed over
        {"\"Kira", false},         // a leading quote would open a quoted field
        {"  Ki\"ra", false},       // a quote and a leading blank: no quotes can hold it
        {std::string(300, ',') + "x", false},
    };
    for (const Case& c : cases) {
        const std::string line = ListLine(c.identity);
        SCOPED_TRACE(line.substr(0, 40));
        if (c.asItIs) {
            EXPECT_EQ(line, c.identity + "\r\n");
        }
        const std::string bytes = line + "Next\r\n";
        FieldReader reader{std::string_view(bytes)};
        std::string field;
        ASSERT_EQ(ReadField(reader, field), FieldOutcome::Read);
        EXPECT_EQ(field, c.identity);
        ASSERT_EQ(ReadField(reader, field), FieldOutcome::Read);
        EXPECT_EQ(field, "Next");
        EXPECT_TRUE(AtEndOfData(reader));
    }
}

}  // namespace
}  // namespace gate
