#pragma once
// The MORE pause and the text-cursor shapes, which follow the display adapter's
// character height.
#include <cstdint>

namespace console {

void PauseMore();  // shows the prompt, waits for a key, removes the prompt
// What DisplayKind answers.
namespace display {
constexpr int Monochrome = 0;     // monochrome adapter
constexpr int ColorGraphics = 1;  // colour graphics adapter
constexpr int EgaMonochrome = 2;  // EGA or better with a monochrome display
constexpr int EgaColor = 3;       // EGA or better with a colour display
}  // namespace display
int DisplayKind();
uint16_t CellHeight();  // scan lines per character
void HideCursor();
void NormalCursor();  // the two-line underline
void BlockCursor();   // the whole cell but its top line

}  // namespace console
