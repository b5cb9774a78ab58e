/*
 * Checks the MORE pause by what it leaves on the screen and in the key queue, and the cursor
 * shapes by the scan lines set for each adapter. Keys are queued before the pause, which waits for
 * one; an empty queue instead captures the screen in mid-pause. The adapter is set first, because
 * kind, height and shapes are worked out from it.
 */
#include "console/pause_cursor.h"

#include "console/console_fixture.h"

namespace console {
namespace {

namespace screen = platform::screen;
namespace video = platform::video;

using PauseTest = ConsoleTest;

TEST_F(PauseTest, PromptRemovedAfterTheKey) {
    screen::MoveCursor(1, 3);
    Keys("k");
    PauseMore();
    // Without its colour codes the prompt is eight characters, so columns 1 to 8 were drawn and
    // blanked; column 9 is where the cursor waited.
    EXPECT_EQ(Row(3, 1, 9, false), "         ");
    EXPECT_EQ(screen::CursorColumn(), 1);
    EXPECT_EQ(screen::CursorRow(), 3);
    EXPECT_EQ(screen::Attribute() & 0x0F, 11);  // light cyan, the prompt's last colour
    EXPECT_EQ(platform::keyboard::QueuedCount(), 0u);
}

TEST_F(PauseTest, CursorKeyLeavesItsScanCodeWaiting) {
    screen::MoveCursor(10, 5);
    Keys("<Left>");
    PauseMore();
    EXPECT_EQ(screen::CursorColumn(), 10);
    // The key is queued as 0, then scan code 75. The pause reads only the 0, so 75 is left and
    // comes back as 'K'.
    const char key = ChooseKey("QK");
    EXPECT_EQ(key, 'K');
}

TEST_F(PauseTest, PromptIsShownWhileWaiting) {
    std::string capture = CaptureWhenKeysRunOut("", [] {
        screen::MoveCursor(1, 1);
        PauseMore();
    });
    // The 25 rows take 81 bytes each with their newline, then come the cursor line and two hex
    // digits per cell. Stopping here keeps substr from throwing on an offset past the end.
    ASSERT_GE(capture.size(), 25u * 81 + 20 + 160);
    EXPECT_EQ(capture.substr(0, 10), "  [MORE]  ");
    EXPECT_EQ(capture.substr(25 * 81, 17), "cursor 9 1 unset\n");
    // green blanks, light cyan brackets, light blue word
    EXPECT_EQ(capture.substr(25 * 81 + 17, 16), "02020b090909090b");
}

TEST_F(PauseTest, DisplayKindHeightAndShapesFollowTheAdapter) {
    struct Case {
        video::AdapterKind kind;
        uint8_t font;
        int displayKind;
        uint16_t height;
        uint8_t normalFirst, normalLast, blockFirst, blockLast;
    };
    const Case cases[] = {
        {video::AdapterKind::Mono, 14, 0, 14, 12, 13, 1, 13},
        {video::AdapterKind::Cga, 8, 1, 8, 6, 7, 1, 7},
        {video::AdapterKind::EgaMono, 14, 2, 14, 12, 13, 1, 13},
        {video::AdapterKind::EgaColor, 16, 3, 16, 14, 15, 1, 15},
        {video::AdapterKind::EgaColor, 8, 3, 8, 6, 7, 1, 7},
    };
    for (const Case& c : cases) {
        video::SetAdapter(c.kind, c.font);
        EXPECT_EQ(DisplayKind(), c.displayKind);
        EXPECT_EQ(CellHeight(), c.height);
        NormalCursor();
        EXPECT_EQ(video::CurrentScanLines().first, c.normalFirst);
        EXPECT_EQ(video::CurrentScanLines().last, c.normalLast);
        EXPECT_EQ(video::CurrentCursorShape(), video::CursorShape::Normal);
        BlockCursor();
        EXPECT_EQ(video::CurrentScanLines().first, c.blockFirst);
        EXPECT_EQ(video::CurrentScanLines().last, c.blockLast);
        EXPECT_EQ(video::CurrentCursorShape(), video::CursorShape::Block);
        HideCursor();
        EXPECT_EQ(video::CurrentScanLines().first, 0x20);
        EXPECT_EQ(video::CurrentScanLines().last, 0);
        EXPECT_EQ(video::CurrentCursorShape(), video::CursorShape::Hidden);
    }
}

}  // namespace
}  // namespace console
