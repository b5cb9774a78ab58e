/*
 * Wraps one std::string and clips in the members that let it grow. Constructors and assignments
 * clip the source to MaxLength, the += overloads clip to the room left, and the free + operators
 * append to a PString through +=, so they cut in the same way. Access by index is unchecked and
 * relies on the caller for a valid position.
 */
#pragma once
// The installer's strings: bytes of the PC character set, at most 255 of them.
// Every construction, assignment and concatenation cuts silently at 255, so the
// limit holds everywhere without a check at each use.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace support {

class PString {
public:
    static constexpr std::size_t MaxLength = 255;

    PString() = default;
    PString(std::string_view s) : text(s.substr(0, std::min(s.size(), MaxLength))) {}
    // The pointer must not be null, and the text ends at its first NUL; the view constructor keeps
    // embedded NULs.
    PString(const char* s) : PString(std::string_view(s)) {}
    PString(const std::string& s) : PString(std::string_view(s)) {}
    explicit PString(char c) : text(1, c) {}

    PString& operator=(std::string_view s) {
        text.assign(s.substr(0, std::min(s.size(), MaxLength)));
        return *this;
    }
    PString& operator=(const char* s) { return *this = std::string_view(s); }
    PString& operator=(const std::string& s) { return *this = std::string_view(s); }
    PString& operator+=(std::string_view s) {
        // This cannot wrap below zero, as the size never exceeds MaxLength. With 250 bytes held,
        // room is 5, so appending 10 bytes keeps the first 5.
        std::size_t room = MaxLength - text.size();
        text.append(s.substr(0, std::min(s.size(), room)));
        return *this;
    }
    PString& operator+=(const PString& s) { return *this += s.view(); }
    PString& operator+=(char c) {
        if (text.size() < MaxLength) text.push_back(c);
        return *this;
    }

    std::size_t size() const { return text.size(); }
    std::size_t length() const { return text.size(); }
    bool empty() const { return text.empty(); }
    // 0-based byte access; the installer's 1-based positions are converted at the call.
    uint8_t at(std::size_t i) const { return static_cast<uint8_t>(text[i]); }
    // Where char is signed, bytes above 127 come out negative here; at() gives them as 128 to 255.
    char operator[](std::size_t i) const { return text[i]; }
    char back() const { return text.back(); }
    void pop_back() { text.pop_back(); }
    void push_back(char c) { *this += c; }
    void insert(std::size_t pos, char c) {
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(pos), c);
        if (text.size() > MaxLength) text.resize(MaxLength);
    }
    void erase(std::size_t pos, std::size_t count = 1) { text.erase(pos, count); }
    void set(std::size_t pos, char c) { text[pos] = c; }
    // Growing pads with spaces; resize(300) stops at 255.
    void resize(std::size_t n) { text.resize(std::min(n, MaxLength), ' '); }
    void clear() { text.clear(); }
    bool contains(std::string_view needle) const { return text.find(needle) != std::string::npos; }

    // The view points into this object and goes stale when the text changes.
    std::string_view view() const { return text; }
    const std::string& str() const { return text; }
    operator std::string_view() const { return text; }

    friend bool operator==(const PString& a, const PString& b) { return a.text == b.text; }
    // The right side is not clipped, so a 300-byte text never equals the PString made from it.
    friend bool operator==(const PString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const PString& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const PString& a, const std::string& b) { return a.view() == b; }

private:
    std::string text;
};

inline PString operator+(PString a, std::string_view b) { return a += b; }
inline PString operator+(PString a, const PString& b) { return a += b.view(); }
inline PString operator+(PString a, const char* b) { return a += std::string_view(b); }
// The left side is clipped first: if it has 255 bytes or more, no room is left for `b`.
inline PString operator+(std::string_view a, const PString& b) { return PString(a) += b.view(); }
inline PString operator+(const char* a, const PString& b) { return PString(a) += b.view(); }
inline PString operator+(PString a, char c) { return a += c; }

}  // namespace support
