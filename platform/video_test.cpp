/*
 * Checks the emulated video BIOS from tables: a row chooses an adapter, calls the services and
 * compares their answers. The adapter and cursor shape outlive a test, so both tests put the EGA
 * colour adapter back at their end, and the second also forgets the cursor.
 */
#include "platform/video.h"

#include <gtest/gtest.h>

namespace platform::video {
namespace {

TEST(VideoBiosTest, EachAdapterAnswersAsItsKind) {
    struct Case {
        AdapterKind kind;
        bool egaPresent;
        uint8_t bh;
        int initialMode;
        uint16_t font;
    };
    // Mono and Cga are set with height 16 yet must answer 14 and 8: the height given to SetAdapter
    // counts only for the EGA kinds.
    const Case cases[] = {
        {AdapterKind::Mono, false, 0, 3, 14},
        {AdapterKind::Cga, false, 0, 2, 8},
        {AdapterKind::EgaMono, true, 1, 0, 14},
        {AdapterKind::EgaColor, true, 0, 0, 16},
    };
    for (const Case& c : cases) {
        SetAdapter(c.kind, c.kind == AdapterKind::EgaMono ? 14 : 16);
        EgaInfo info = EgaInformation(0x10);
        EXPECT_EQ(info.bl != 0x10, c.egaPresent);
        if (c.egaPresent) {
            EXPECT_EQ(info.bh, c.bh);
        }
        EXPECT_EQ((EquipmentList() >> 4) & 3, c.initialMode);
        EXPECT_EQ(FontBytesPerCharacter(), c.font);
    }
    SetAdapter(AdapterKind::EgaColor);
}

TEST(VideoBiosTest, ScanLinesGiveTheShape) {
    struct Case {
        AdapterKind kind;
        uint8_t first, last;
        CursorShape shape;
    };
    const Case cases[] = {
        {AdapterKind::EgaColor, 0x20, 0, CursorShape::Hidden},
        {AdapterKind::EgaColor, 14, 15, CursorShape::Normal},
        {AdapterKind::EgaColor, 1, 15, CursorShape::Block},
        {AdapterKind::Cga, 6, 7, CursorShape::Normal},
        {AdapterKind::Cga, 1, 7, CursorShape::Block},
        {AdapterKind::Mono, 12, 13, CursorShape::Normal},
        {AdapterKind::Mono, 1, 13, CursorShape::Block},
    };
    for (const Case& c : cases) {
        SetAdapter(c.kind);
        SetCursorShape(c.first, c.last);
        EXPECT_EQ(CurrentCursorShape(), c.shape) << int(c.first) << "-" << int(c.last);
        // The lines come back as they were set, the hiding bit included: 0x20 stays 0x20.
        EXPECT_EQ(CurrentScanLines().first, c.first);
        EXPECT_EQ(CurrentScanLines().last, c.last);
    }
    SetAdapter(AdapterKind::EgaColor);
    ResetCursorShape();
    EXPECT_STREQ(CursorShapeName(CurrentCursorShape()), "unset");
}

}  // namespace
}  // namespace platform::video
