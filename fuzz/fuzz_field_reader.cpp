// The drop-file field reader against a plain model of the field rules: the same fields, the
// same outcomes, the same matches, whether the bytes are in memory or streamed through DOS
// reads of a few bytes at a time; and every read takes bytes or ends.
//
// Input: one byte for the DOS block size, one byte choosing which field becomes the
// identity the scan looks for, then the data.
#include <string>
#include <vector>

#include "common/field_reader.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_files.h"

namespace {

struct ModelField {
    common::FieldOutcome outcome;
    std::string field;
};

// One read by the rules, written for clarity rather than speed.
ModelField ModelRead(std::string_view d, std::size_t& pos) {
    auto at = [&](std::size_t i) { return i < d.size() ? static_cast<unsigned char>(d[i]) : -1; };
    while (at(pos) == ' ') ++pos;
    if (at(pos) < 0 || at(pos) == 26) return {common::FieldOutcome::NoField, {}};
    std::string field;
    if (at(pos) == '"') {
        ++pos;
        while (at(pos) >= 0 && at(pos) != '"' && at(pos) != 26) field += d[pos++];
        if (at(pos) != '"') return {common::FieldOutcome::Read, field};
        ++pos;
        while (at(pos) == ' ' || at(pos) == '\t' || at(pos) == '\n') ++pos;
        if (at(pos) == ',') {
            ++pos;
        } else if (at(pos) == '\r') {
            ++pos;
            if (at(pos) == '\n') ++pos;
        }
        return {common::FieldOutcome::Read, field};
    }
    for (;;) {
        int c = at(pos);
        if (c < 0 || c == 26) break;
        ++pos;
        if (c == ',') break;
        if (c == '\r') {
            if (at(pos) == '\n') ++pos;
            break;
        }
        if (c != '\t' && c != '\n') field += static_cast<char>(c);
    }
    return {common::FieldOutcome::Read, field};
}

bool ModelAtEnd(std::string_view d, std::size_t pos) { return pos >= d.size() || d[pos] == 26; }

std::vector<std::string> ModelFields(std::string_view data) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    for (;;) {
        ModelField f = ModelRead(data, pos);
        if (f.outcome != common::FieldOutcome::Read) return fields;
        fields.push_back(f.field);
    }
}

// The list scan as the gate does it: entries while not at the end, up to a match.
common::FieldOutcome ModelFind(std::string_view d, std::string_view expected, bool& found) {
    found = false;
    std::size_t pos = 0;
    while (!ModelAtEnd(d, pos)) {
        ModelField f = ModelRead(d, pos);
        if (f.outcome != common::FieldOutcome::Read) return f.outcome;
        if (f.field == expected) {
            found = true;
            break;
        }
    }
    return common::FieldOutcome::Read;
}

void CheckFields(common::FieldReader& reader, const std::vector<std::string>& model, std::size_t dataSize,
                 const char* how) {
    std::string field;
    for (std::size_t i = 0;; ++i) {
        FUZZ_CHECK(i <= dataSize, "%s: more fields than bytes, the reader does not advance", how);
        common::FieldOutcome outcome = common::ReadField(reader, field);
        if (i == model.size()) {
            FUZZ_CHECK(outcome == common::FieldOutcome::NoField, "%s: field %zu read past the model's last", how, i);
            FUZZ_CHECK(common::AtEndOfData(reader), "%s: no field, yet not at the end", how);
            return;
        }
        FUZZ_CHECK(outcome == common::FieldOutcome::Read, "%s: field %zu not read", how, i);
        FUZZ_CHECK(field == model[i], "%s: field %zu is \"%s\", the rules give \"%s\"", how, i, field.c_str(),
                   model[i].c_str());
    }
}

void CheckFind(common::FieldReader& reader, std::string_view data, std::string_view expected, const char* how) {
    bool modelFound = false;
    common::FieldOutcome modelOutcome = ModelFind(data, expected, modelFound);
    bool found = false;
    common::FieldOutcome outcome = common::FindField(reader, expected, found);
    FUZZ_CHECK(outcome == modelOutcome, "%s: scan outcome %d, the rules give %d", how, static_cast<int>(outcome),
               static_cast<int>(modelOutcome));
    FUZZ_CHECK(found == modelFound, "%s: scan found %d, the rules give %d", how, found, modelFound);
}

// Streams the data from a file through DOS reads of `blockSize` bytes.
struct StreamedFile {
    platform::DosHandle handle = -1;
    StreamedFile(std::string_view data) {
        static const std::string host = fuzz::ScratchHost() + "/FIELDS.TXT";
        static const std::string dos = fuzz::ScratchDos() + "\\FIELDS.TXT";
        fuzz::WriteHostFile(host, data);
        auto opened = platform::DosOpen(dos, platform::openmode::Read);
        FUZZ_CHECK(opened.ok(), "cannot open the scratch file %s", dos.c_str());
        handle = opened.Value();
    }
    ~StreamedFile() { (void)platform::DosClose(handle); }  // read only: nothing to flush
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    fuzz::Input in{bytes, size};
    const uint16_t blockSize = static_cast<uint16_t>(in.Byte() % 16 + 1);
    const uint8_t pick = in.Byte();
    const std::string_view data = in.Rest();
    const std::vector<std::string> model = ModelFields(data);
    // The identity looked for: one of the fields (or one that is not there).
    std::string expected = model.empty() || pick == 255 ? std::string("no such player") : model[pick % model.size()];
    if (pick >= 128 && !expected.empty()) expected.back() ^= 0x20;

    {
        common::FieldReader memory(data);
        CheckFields(memory, model, data.size(), "in memory");
    }
    {
        common::FieldReader memory(data);
        CheckFind(memory, data, expected, "in memory");
    }
    StreamedFile file(data);
    {
        common::FieldReader streamed(file.handle);
        streamed.blockSize = blockSize;
        CheckFields(streamed, model, data.size(), "streamed");
    }
    FUZZ_CHECK(platform::DosSeek(file.handle, 0, platform::SeekOrigin::Start).ok(), "cannot rewind the scratch file");
    {
        common::FieldReader streamed(file.handle);
        streamed.blockSize = blockSize;
        CheckFind(streamed, data, expected, "streamed");
    }
    return 0;
}
