#include "gate/gate.h"

#include <gtest/gtest.h>

namespace gate {
namespace {

// The node text keeps everything after its leading blanks, in both names it forms; the file
// layer, not the gate, ignores blanks at the end of a file name.
TEST(GateNamesTest, NodeTextIsTheTailWithoutLeadingBlanks) {
    struct Case {
        const char* tail;
        const char* nodeText;
        const char* dropFile;
        const char* launchCommand;
    };
    const Case cases[] = {
        {"3", "3", "INFO.3", "VOSK.EXE 3"},
        {"  12", "12", "INFO.12", "VOSK.EXE 12"},
        {"3 ", "3 ", "INFO.3 ", "VOSK.EXE 3 "},
        {"", "", "INFO.", "VOSK.EXE "},
        {"   ", "", "INFO.", "VOSK.EXE "},
    };
    for (const Case& c : cases) {
        const GateNames names = FormNames(c.tail);
        EXPECT_EQ(names.nodeText, c.nodeText) << '"' << c.tail << '"';
        EXPECT_EQ(names.dropFile, c.dropFile) << '"' << c.tail << '"';
        EXPECT_EQ(names.launchCommand, c.launchCommand) << '"' << c.tail << '"';
    }
}

}  // namespace
}  // namespace gate
