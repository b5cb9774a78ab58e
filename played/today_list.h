#pragma once
// Today's played-today list as the gate reads it (common/field_reader.h): its entries in list
// order, each with the bytes its read took, so that one can be taken out and every other
// entry stays byte for byte as it was.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace played {

struct Entry {
    std::string identity;  // the field as the gate reads it
    size_t begin = 0;      // the bytes its read took, leading blanks and what ends it included
    size_t end = 0;
};

struct TodayList {
    std::vector<Entry> entries;  // every entry, the reset's opening ones included
    // The reset's opening entries at the front (its credit text, then the empty line): no
    // player's. 0, 1 or 2.
    size_t opening = 0;
    // The rest of the data is blanks with no line end (or blanks and a byte 26): the gate
    // fails there with error 62 for every player it has not found before.
    bool breaksOff = false;
    size_t players() const { return entries.size() - opening; }
};

TodayList ReadTodayList(std::string_view bytes);

// The entries of players (after the opening ones) that are `identity`, compared as the gate
// compares them: the same bytes, the same length.
std::vector<size_t> FindPlayer(const TodayList& list, std::string_view identity);

// `bytes` without the bytes of the entries at `indexes` (in list order). What remains reads
// as the same entries, less those.
std::string WithoutEntries(std::string_view bytes, const TodayList& list, const std::vector<size_t>& indexes);

}  // namespace played
