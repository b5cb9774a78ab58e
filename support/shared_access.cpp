#include "support/shared_access.h"

#include <array>
#include <cmath>
#include <cstring>

#include "support/check_io.h"

namespace support {

namespace {

uint8_t openMode = platform::openmode::ReadWrite | platform::openmode::ShareCompat;
uint16_t lastDosError = 0;
bool appendMadeFile = false;

// The name reaches DOS through this buffer: the longest full name that DOS takes (79
// characters) and the NUL. A host directory as long as the prompt allows, with MAIL and a
// slot file's name after it, fits.
constexpr std::size_t NameBufferSize = 80;
std::array<char, NameBufferSize> nameBuffer{};

constexpr uint8_t EndOfFileMark = 26;

struct ShareCodes {
    uint8_t fromDos3;
    uint8_t beforeDos3;
};
namespace om = platform::openmode;
// Before DOS 3 there is no sharing part: only the access is kept.
constexpr std::array<ShareCodes, 5> ShareTable = {{
    {om::Read | om::DenyWrite, om::Read},              // ReadDenyWrite
    {om::Write | om::DenyAll, om::Write},              // WriteDenyAll
    {om::ReadWrite | om::ShareCompat, om::ReadWrite},  // ReadWriteCompat
    {om::Read | om::DenyNone, om::Read},               // ReadDenyNone
    {om::Write | om::DenyNone, om::Write},             // WriteDenyNone
}};

// Fills the name buffer. A name that does not fit, or that holds a NUL (which would end it
// early), is refused so that no shorter, different name is ever opened.
bool FillNameBuffer(const PString& name) {
    nameBuffer.fill('\0');
    if (name.size() >= NameBufferSize || name.view().find('\0') != std::string_view::npos) return false;
    std::memcpy(nameBuffer.data(), name.view().data(), name.size());
    return true;
}

std::string_view BufferedName() { return std::string_view(nameBuffer.data()); }

// A failed read is reported, not taken for the end of the file.
int32_t SharedInput(TextFile& file) {
    const platform::DosResult<uint16_t> r = HandleRead(file.handle, file.buffer.data(), file.bufferSize);
    file.bufferEnd = r.ok() ? r.Value() : 0;
    file.bufferPos = 0;
    return platform::Code(r.Error());
}

// A failed write leaves its error, a short one 101: the buffered text did not reach the file.
int32_t SharedOutput(TextFile& file) {
    uint16_t count = file.bufferPos;
    file.bufferPos = 0;
    file.bufferEnd = 0;
    if (count == 0) return 0;
    const platform::DosResult<uint16_t> r = HandleWrite(file.handle, file.buffer.data(), count);
    if (!r.ok()) return platform::Code(r.Error());
    return r.Value() == count ? 0 : iocode::WriteError;
}

int32_t SharedFlush(TextFile&) { return 0; }

// The close flushes the file to the disk: a flush that fails is reported, the text may be lost.
int32_t SharedClose(TextFile& file) {
    const platform::DosError closed = HandleClose(file.handle);
    file.bufferPos = 0;
    file.bufferEnd = 0;
    SetShareMode(ReadWriteCompat);
    return platform::Code(closed);
}

// Appending opens the existing file; only a file that is not there is made, and made anew
// so that a file that appeared meanwhile is never emptied. Any other failure of the open, or
// of the search for the end, is reported and leaves the file as it was.
platform::DosHandle OpenForAppend() {
    appendMadeFile = false;
    platform::DosHandle handle = HandleOpen(BufferedName(), openMode);
    if (handle == -1) {
        if (lastDosError != platform::Code(platform::DosError::FileNotFound)) return -1;
        const platform::DosResult<platform::DosHandle> made = platform::DosCreateNew(BufferedName(), 0);
        lastDosError = platform::Code(made.Error());
        appendMadeFile = made.ok();
        return made.ok() ? made.Value() : platform::DosHandle{-1};
    }
    if (const platform::DosError placed = FindEofMark(handle); placed != platform::DosError::None) {
        (void)platform::DosClose(handle);  // nothing was written: nothing to flush
        lastDosError = platform::Code(placed);
        return -1;
    }
    return handle;
}

platform::DosHandle OpenShared(TextFile& file) {
    switch (file.mode) {
        case TextMode::Input:
            SetShareMode(ReadDenyNone);
            file.inOutStep = SharedInput;
            return HandleOpen(BufferedName(), openMode);
        case TextMode::Output:
            file.inOutStep = SharedOutput;
            return HandleCreate(BufferedName());
        case TextMode::Fresh: {
            file.inOutStep = SharedOutput;
            file.mode = TextMode::Output;
            const platform::DosResult<platform::DosHandle> r = CreateFresh(BufferedName());
            lastDosError = platform::Code(r.Error());
            return r.ok() ? r.Value() : platform::DosHandle{-1};
        }
        default: {  // appending
            SetShareMode(ReadWriteCompat);
            file.inOutStep = SharedOutput;
            file.mode = TextMode::Output;
            return OpenForAppend();
        }
    }
}

int32_t SharedOpen(TextFile& file) {
    file.flushStep = SharedFlush;
    file.closeStep = SharedClose;
    int32_t result = 0;
    if (FillNameBuffer(file.name)) {
        file.handle = OpenShared(file);
        if (file.handle == -1) result = lastDosError;
    } else {
        lastDosError = platform::Code(platform::DosError::PathNotFound);
        file.handle = -1;
        result = lastDosError;
    }
    file.bufferPos = 0;
    file.bufferEnd = 0;
    SetShareMode(ReadWriteCompat);
    return result;
}

}  // namespace

uint8_t OpenMode() { return openMode; }

void SetShareMode(uint8_t selector) {
    if (selector >= ShareTable.size()) return;
    uint8_t major = static_cast<uint8_t>(platform::DosVersion() & 0xFF);
    const ShareCodes& codes = ShareTable[selector];
    openMode = major >= 3 ? codes.fromDos3 : codes.beforeDos3;
}

// The retries' clock, so that a step of the time of day cannot end a wait early.
double StartTimer() { return static_cast<double>(RetryClockHundredths()) / 100.0; }

bool TimedOut(double start, int16_t limit) {
    // Both readings are whole hundredths; rounding to them first keeps 10.00 s from
    // reading as 9.99999 s.
    long elapsedHundredths = std::lround((StartTimer() - start) * 100.0);
    return limit <= elapsedHundredths / 100;
}

void AssignShared(TextFile& file, std::string_view name) {
    file = TextFile{};
    file.mode = TextMode::Closed;
    file.name = name;
    FillNameBuffer(file.name);
    file.openStep = SharedOpen;
}

platform::DosError FindEofMark(platform::DosHandle handle) {
    const platform::DosResult<uint32_t> size = HandleSeek(handle, 0, SeekFromEnd);
    if (!size.ok() || size.Value() == 0) return size.Error();
    // The whole position is kept, so a file of 16 MB or more is not written into its middle.
    uint32_t block = (size.Value() - 1) & ~uint32_t{TextBufferSize - 1};
    if (const auto moved = HandleSeek(handle, static_cast<int32_t>(block), SeekFromStart); !moved.ok())
        return moved.Error();
    std::array<uint8_t, TextBufferSize> bytes{};
    const platform::DosResult<uint16_t> n = HandleRead(handle, bytes.data(), TextBufferSize);
    if (!n.ok()) return n.Error();
    uint32_t pos = block;
    for (uint16_t i = 0; i < n.Value() && bytes[i] != EndOfFileMark; ++i) ++pos;
    return HandleSeek(handle, static_cast<int32_t>(pos), SeekFromStart).Error();
}

uint16_t LastDosError() { return lastDosError; }

bool LastAppendMadeFile() { return appendMadeFile; }

platform::DosHandle HandleOpen(std::string_view name, uint8_t mode) {
    lastDosError = 0;
    platform::DosResult<platform::DosHandle> r = platform::DosOpen(name, mode);
    if (r.ok()) return r.Value();
    lastDosError = platform::Code(r.Error());
    return -1;
}

platform::DosHandle HandleCreate(std::string_view name) {
    platform::DosResult<platform::DosHandle> r = platform::DosCreate(name, 0);
    if (r.ok()) return r.Value();
    lastDosError = platform::Code(r.Error());
    return -1;
}

platform::DosResult<uint32_t> HandleSeek(platform::DosHandle handle, int32_t offset, uint8_t origin) {
    return platform::DosSeek(handle, offset, static_cast<platform::SeekOrigin>(origin));
}

platform::DosResult<uint16_t> HandleRead(platform::DosHandle handle, void* buffer, uint16_t count) {
    return platform::DosRead(handle, buffer, count);
}

platform::DosResult<uint16_t> HandleWrite(platform::DosHandle handle, const void* buffer, uint16_t count) {
    return platform::DosWrite(handle, buffer, count);
}

platform::DosError HandleClose(platform::DosHandle handle) { return platform::DosClose(handle); }

}  // namespace support
