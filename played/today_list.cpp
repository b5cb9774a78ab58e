/*
 * Splits the list's bytes into entries with the shared field reader and remembers where each one
 * lies, so that some can be cut out without rewriting the others. The offsets from ReadTodayList
 * are good only for the bytes it was given, and WithoutEntries must get those same bytes.
 * FindPlayer supplies the indexes in the rising order that the cutting relies on.
 */
#include "played/today_list.h"

#include "common/field_reader.h"
#include "common/played_list.h"

namespace played {
namespace {

// The reader's window must still point into `bytes`, or the subtraction has no meaning.
size_t Offset(std::string_view bytes, const common::FieldReader& reader) {
    return static_cast<size_t>(reader.window.data() - bytes.data());
}

// The reset starts the list with its credit text and an empty line.
size_t OpeningEntries(const std::vector<Entry>& entries) {
    if (entries.empty() || entries[0].identity != common::CreditText) return 0;
    return entries.size() > 1 && entries[1].identity.empty() ? 2 : 1;
}

}  // namespace

TodayList ReadTodayList(std::string_view bytes) {
    TodayList list;
    common::FieldReader reader(bytes);
    while (!common::AtEndOfData(reader)) {
        Entry entry;
        entry.begin = Offset(bytes, reader);
        // Bytes held in memory cannot fail to be read: anything but a field is the end.
        if (common::ReadField(reader, entry.identity) != common::FieldOutcome::Read) {
            // The entry begun here is not stored, so the list holds just the fields that were read
            // in full.
            list.breaksOff = true;
            break;
        }
        entry.end = Offset(bytes, reader);
        list.entries.push_back(std::move(entry));
    }
    list.opening = OpeningEntries(list.entries);
    return list;
}

std::vector<size_t> FindPlayer(const TodayList& list, std::string_view identity) {
    std::vector<size_t> found;
    for (size_t i = list.opening; i < list.entries.size(); ++i) {
        if (list.entries[i].identity == identity) found.push_back(i);
    }
    return found;
}

std::string WithoutEntries(std::string_view bytes, const TodayList& list, const std::vector<size_t>& indexes) {
    std::string kept;
    kept.reserve(bytes.size());
    size_t from = 0;
    for (size_t i : indexes) {
        const Entry& entry = list.entries[i];
        // Keeps what lies between the last cut and this entry. In "Ann\r\nBo\r\n" Ann covers bytes
        // 0 to 5, so taking her out keeps nothing before her and "Bo\r\n" from byte 5. An index
        // out of order would make the length wrap around.
        kept.append(bytes.substr(from, entry.begin - from));
        from = entry.end;
    }
    return kept.append(bytes.substr(from));
}

}  // namespace played
