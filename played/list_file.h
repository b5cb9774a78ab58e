#pragma once
// The played-today list of the current directory, read whole, and the names vosk-played
// tells the operator.
#include <string>

#include "platform/dos_error.h"

namespace played {

// The list's bytes, read through DOS handles as the gate reads them (the caller holds the
// list's lock, so no gate is halfway through a line).
platform::DosResult<std::string> ReadList();

// Where the list is, as the operator knows it: the host path of the current directory.
std::string ListPlace();

// A DOS error in words, with its number: "access denied (DOS error 5)".
std::string DosErrorText(platform::DosError error);

}  // namespace played
