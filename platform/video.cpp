/*
 * Keeps one process-wide record of the simulated display adapter and cursor, and answers the
 * program's hardware queries from it. The adapter comes from SetAdapter or, failing that, from the
 * environment at the first query that needs it. The cursor's shape is worked out from its scan
 * lines and the adapter's character height when it is set.
 */
#include "platform/video.h"

#include <cstdlib>
#include <cstring>

namespace platform::video {
namespace {

struct VideoState {
    // True once the environment has been consulted or SetAdapter called; after that the
    // environment is not read again.
    bool chosen = false;
    AdapterKind kind = AdapterKind::EgaColor;
    uint8_t fontHeight = 16;
    CursorShape shape = CursorShape::Unset;
    ScanLines lines;
};
VideoState state;

// The configured font height counts only for the two EGA kinds; Mono and Cga have fixed heights.
uint8_t NativeHeight(AdapterKind kind, uint8_t fontHeight) {
    switch (kind) {
        case AdapterKind::Mono: return 14;
        case AdapterKind::Cga: return 8;
        default: return fontHeight;
    }
}

void ChooseFromEnvironment() {
    if (state.chosen) return;
    state.chosen = true;
    const char* name = std::getenv("VOSK_ADAPTER");
    if (name == nullptr) return;
    struct Named {
        const char* name;
        AdapterKind kind;
    };
    static constexpr Named names[] = {{"mono", AdapterKind::Mono},
                                      {"cga", AdapterKind::Cga},
                                      {"egamono", AdapterKind::EgaMono},
                                      {"egacolor", AdapterKind::EgaColor}};
    // A name that matches none of these leaves the default, EgaColor.
    for (const Named& n : names) {
        if (std::strcmp(n.name, name) == 0) state.kind = n.kind;
    }
}

bool IsEga() {
    ChooseFromEnvironment();
    return state.kind == AdapterKind::EgaMono || state.kind == AdapterKind::EgaColor;
}

}  // namespace

void SetAdapter(AdapterKind kind, uint8_t fontHeight) {
    state.chosen = true;
    state.kind = kind;
    state.fontHeight = fontHeight;
}

AdapterKind Adapter() {
    ChooseFromEnvironment();
    return state.kind;
}

EgaInfo EgaInformation(uint8_t bl) {
    // Without an EGA the caller's BL comes back unchanged.
    if (!IsEga()) return {bl, 0};
    // BL: memory size code (3 = 256 KB); BH: 0 colour, 1 monochrome.
    return {3, static_cast<uint8_t>(state.kind == AdapterKind::EgaMono ? 1 : 0)};
}

uint16_t EquipmentList() {
    ChooseFromEnvironment();
    uint16_t mode = 0;  // 0: an adapter with its own BIOS (EGA or better)
    if (state.kind == AdapterKind::Mono) mode = 3;
    if (state.kind == AdapterKind::Cga) mode = 2;
    // Bit 0: diskette present; bits 4-5: initial video mode.
    return static_cast<uint16_t>(0x0001 | (mode << 4));
}

uint16_t FontBytesPerCharacter() {
    ChooseFromEnvironment();
    return NativeHeight(state.kind, state.fontHeight);
}

// The shape is decided here once: a later SetAdapter with another height does not reclassify it.
void SetCursorShape(uint8_t first, uint8_t last) {
    state.lines = {first, last};
    // Bit 5 of the first line hides the cursor, whatever the line numbers say.
    if ((first & 0x20) != 0) {
        state.shape = CursorShape::Hidden;
        return;
    }
    // A cursor that starts in the upper half of the cell fills it: a block; otherwise the
    // few lines at the bottom make the underline.
    uint8_t height = FontBytesPerCharacter();
    // With height 16, a first line of 7 gives 14 < 16, a block; 8 gives 16, which is not less, so
    // the underline.
    state.shape = (first * 2 < height) ? CursorShape::Block : CursorShape::Normal;
}

CursorShape CurrentCursorShape() { return state.shape; }
ScanLines CurrentScanLines() { return state.lines; }

void ResetCursorShape() {
    state.shape = CursorShape::Unset;
    state.lines = {};
}

const char* CursorShapeName(CursorShape shape) {
    switch (shape) {
        case CursorShape::Normal: return "normal";
        case CursorShape::Block: return "block";
        case CursorShape::Hidden: return "hidden";
        default: return "unset";
    }
}

}  // namespace platform::video
