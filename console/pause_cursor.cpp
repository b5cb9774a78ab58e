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
    platform::screen::SetForeground(2);
    const support::PString prompt = "  `![`9MORE`!]";
    WriteColor(prompt);
    std::size_t n = support::StripColorCodes(prompt).size();
    platform::keyboard::ReadKey();
    WriteColor(std::string(n, '\b'));
    WriteColor(std::string(n, ' '));
    WriteColor(std::string(n, '\b'));
}

int DisplayKind() {
    constexpr uint8_t EgaQuery = 0x10;
    if (video::EgaInformation(EgaQuery).bl != EgaQuery) {
        return video::EgaInformation(EgaQuery).bh == 0 ? 3 : 2;
    }
    int initialMode = (video::EquipmentList() >> 4) & 3;
    return initialMode == 3 ? 0 : 1;
}

uint16_t CellHeight() {
    switch (DisplayKind()) {
        case 0: return 14;
        case 1: return 8;
        default: return video::FontBytesPerCharacter();
    }
}

void HideCursor() { video::SetCursorShape(0x20, 0); }

void NormalCursor() {
    uint16_t height = CellHeight();
    video::SetCursorShape(static_cast<uint8_t>(height - 2), static_cast<uint8_t>(height - 1));
}

void BlockCursor() { video::SetCursorShape(1, static_cast<uint8_t>(CellHeight() - 1)); }

}  // namespace console
