#include "console/pause_cursor.h"

#include <string>

#include "console/color_engine.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "platform/video.h"
#include "support/format.h"

namespace console {

namespace video = platform::video;

void PauseMore() {
    platform::screen::SetForeground(static_cast<int>(platform::Color::Green));
    const support::PString prompt = "  `![`9MORE`!]";
    WriteColor(prompt);
    std::size_t n = support::StripColorCodes(prompt).size();
    platform::keyboard::ReadKey();
    WriteColor(std::string(n, '\b'));
    WriteColor(std::string(n, ' '));
    WriteColor(std::string(n, '\b'));
}

int DisplayKind() {
    // Function 12h answers with BL unchanged when there is no EGA to answer; BH is 0 for a
    // colour display.
    constexpr uint8_t EgaQuery = 0x10;
    if (video::EgaInformation(EgaQuery).bl != EgaQuery) {
        return video::EgaInformation(EgaQuery).bh == 0 ? display::EgaColor : display::EgaMonochrome;
    }
    // Bits 4-5 of the equipment list: 3 is the 80-column monochrome mode.
    constexpr int MonochromeMode = 3;
    const int initialMode = (video::EquipmentList() >> 4) & 3;
    return initialMode == MonochromeMode ? display::Monochrome : display::ColorGraphics;
}

// The character cell heights of the adapters that have no font of their own to ask.
constexpr uint16_t MonochromeCellHeight = 14;
constexpr uint16_t ColorGraphicsCellHeight = 8;

uint16_t CellHeight() {
    switch (DisplayKind()) {
        case display::Monochrome: return MonochromeCellHeight;
        case display::ColorGraphics: return ColorGraphicsCellHeight;
        default: return video::FontBytesPerCharacter();
    }
}

// Bit 5 of the start line turns the cursor off.
constexpr uint8_t CursorOff = 0x20;
void HideCursor() { video::SetCursorShape(CursorOff, 0); }

void NormalCursor() {
    uint16_t height = CellHeight();
    video::SetCursorShape(static_cast<uint8_t>(height - 2), static_cast<uint8_t>(height - 1));
}

void BlockCursor() { video::SetCursorShape(1, static_cast<uint8_t>(CellHeight() - 1)); }

}  // namespace console
