#pragma once
// The emulated video BIOS: the adapter kind, the services that ask about it, and the
// cursor shape (function 01h), which the terminal shows as hidden, underline or block.
#include <cstdint>

namespace platform::video {

enum class AdapterKind : uint8_t { Mono, Cga, EgaMono, EgaColor };

// Chooses the adapter the BIOS answers for. VOSK_ADAPTER=mono|cga|egamono|egacolor in the
// environment chooses it at first use; without it the adapter is EGA colour, 16-line font.
void SetAdapter(AdapterKind kind, uint8_t fontHeight = 16);
AdapterKind Adapter();

struct EgaInfo {
    uint8_t bl = 0;
    uint8_t bh = 0;
};
// Function 12h, BL = 10h: BL comes back changed only when an EGA or better is present;
// BH is then 0 for a colour display and 1 for a monochrome one.
EgaInfo EgaInformation(uint8_t bl);
// Interrupt 11h: bits 4 and 5 hold the initial video mode (3 = 80x25 monochrome).
uint16_t EquipmentList();
// Function 1130h, BH = 0: CX, the bytes per character of the current font.
uint16_t FontBytesPerCharacter();

enum class CursorShape : uint8_t { Unset, Normal, Block, Hidden };
// Function 01h: CH first scan line (bit 5 hides the cursor), CL last scan line.
void SetCursorShape(uint8_t first, uint8_t last);
CursorShape CurrentCursorShape();
struct ScanLines {
    uint8_t first = 0;
    uint8_t last = 0;
};
ScanLines CurrentScanLines();
// Forgets the shape set so far (tests start from the system's own cursor).
void ResetCursorShape();

const char* CursorShapeName(CursorShape shape);

}  // namespace platform::video
