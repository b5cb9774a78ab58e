#pragma once
// Whether a terminal type can address the cursor, from its compiled terminfo entry.
#include "platform/internal/private.h"

#include <optional>
#include <string_view>

namespace platform::posix::terminal {

// Whether a compiled terminfo entry (either format) holds the cursor-address capability;
// nullopt when the bytes are not such an entry.
std::optional<bool> EntryHasCursorAddress(std::string_view entry);

// Whether a terminal of type `term` (nullptr: TERM unset) can address the cursor.
bool CanPlaceCursor(const char* term);

}  // namespace platform::posix::terminal
