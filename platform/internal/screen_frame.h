#pragma once
// One picture of the text screen, as the local screen draws it: the cells, the cursor's place
// and its shape.
#include "platform/internal/private.h"

#include <array>

#include "platform/text_screen.h"
#include "platform/video.h"

namespace platform::screen {

constexpr int CellCount = ScreenColumns * ScreenRows;

struct Frame {
    std::array<Cell, CellCount> cells{};
    int column = 1;
    int row = 1;
    video::CursorShape shape = video::CursorShape::Unset;
};

}  // namespace platform::screen
