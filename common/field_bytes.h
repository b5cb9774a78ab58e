#pragma once
// The bytes that the field rules of the drop file and the played-today list act on.
#include <cstdint>

namespace common::bytes {

constexpr char Blank = ' ';
constexpr char Quote = '"';
constexpr char Comma = ',';
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char Tab = '\t';
constexpr uint8_t EndOfData = 26;  // Ctrl-Z ends the data when it is read
constexpr char CtrlZ = static_cast<char>(EndOfData);

}  // namespace common::bytes
