// The in-memory host: platform::host's file calls and platform::backend's drives over a map
// of nodes keyed by their upper-case full paths ("C:" for a root, "C:\DIR\F.DAT").
#include "platform/testing/fake_host/fake_host.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dos_file_bits.h"
#include "platform/dos_files.h"
#include "platform/internal/backend.h"
#include "platform/internal/dos_drives.h"
#include "platform/internal/dos_path.h"
#include "platform/internal/host_files.h"
#include "platform/internal/host_process.h"
#include "platform/internal/test_state.h"

namespace platform::fake_host {
namespace {

// A node's kind decides which of its fields count: `data` is set for files alone and `target` is
// read for links alone. Code that reads `data` must check the kind first, as the pointer is null
// in the other kinds.
enum class Kind { Directory, File, Device, Link };

struct Node {
    Kind kind = Kind::File;
    std::string name;  // the last component as spelled
    uint8_t attributes = 0;
    std::shared_ptr<std::string> data;  // a file's bytes, shared with its opens
    std::string target;                 // a link's, as a key
    // Walk will not pass through such a node, and Open answers AccessDenied for it when it is the
    // last component.
    bool refused = false;
};

// An open holds the bytes by shared pointer and not by key, so it goes on working after its node
// is deleted, renamed or replaced. The same pointer tells which opens stand on one file.
struct OpenFile {
    std::shared_ptr<std::string> data;
    ShareOpen share;
    int64_t position = 0;
    bool foreign = false;  // another process's
    DosError refusal = DosError::SharingViolation;
};

struct Fault {
    Call call;
    // This is the absolute count since Reset, not the relative `nth` that FailCall takes.
    uint32_t at;  // the count of that call that fails
    DosError error;
};

// All the fake's state is in this one object, so that Reset can clear it with a single assignment;
// anything kept elsewhere would outlive a test.
struct Host {
    std::map<std::string, Node> nodes;
    std::map<intptr_t, OpenFile> opens;
    intptr_t nextHandle = 100;
    // Empty means a disk without limit, which differs from 0, a full one.
    std::optional<uint64_t> freeSpace;
    uint32_t transferLimit = 0;
    std::array<uint32_t, CallKinds> counts{};
    std::vector<Fault> faults;
    std::vector<std::pair<Call, uint32_t>> ignoredCalls;  // each call's count that is clean-up
    bool fired = false;
    bool firedInIgnored = false;
    // A depth and not a flag, so that IgnoredCalls objects may nest.
    int ignoring = 0;
};

Host& State() {
    static Host host;
    return host;
}

constexpr int MostLinksFollowed = 8;

// Each lookup by path goes through this form, so "c:/dir/" and "C:\DIR" both give "C:\DIR". The
// size test stops at two characters, which makes "C:\" the drive's key "C:".
std::string KeyOf(std::string_view path) {
    std::string key = DosUpper(path);
    std::replace(key.begin(), key.end(), '/', '\\');
    while (key.size() > 2 && key.back() == '\\') key.pop_back();
    return key;
}

// "C:\DIR\F.DAT" gives "C:\DIR", that gives "C:", and a drive gives the empty string, which is how
// Spelled knows it has reached the top.
std::string ParentOf(const std::string& key) {
    const size_t cut = key.rfind('\\');
    return cut == std::string::npos ? std::string() : key.substr(0, cut);
}

std::string LastOf(std::string_view path) {
    const size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Gives the node at exactly this key, a link as itself. The pointer stays good while other nodes
// come and go, as the map does not move its elements, but not once this node is erased.
Node* Find(const std::string& key) {
    const auto it = State().nodes.find(key);
    return it == State().nodes.end() ? nullptr : &it->second;
}

// The key a node's links lead to, or none for a link that leads nowhere (or in a circle).
std::optional<std::string> Follow(std::string key) {
    // Nine looks are made, so a chain of eight links still reaches its end, while the ninth link
    // in a row, or a circle, runs out of the loop and gives none.
    for (int i = 0; i <= MostLinksFollowed; ++i) {
        const Node* n = Find(key);
        if (n == nullptr) return std::nullopt;
        if (n->kind != Kind::Link) return key;
        key = n->target;
    }
    return std::nullopt;
}

// Null covers three cases alike: no node at the key, a link whose target is missing, and a chain
// that is too long or circular.
Node* FollowNode(const std::string& key) {
    const std::optional<std::string> real = Follow(key);
    return real ? Find(*real) : nullptr;
}

// Replaces what stood at the key, and neither makes nor checks the directories above it: Walk
// finds a node only if a test has added its parents too.
void Add(std::string_view path, Node node) {
    node.name = LastOf(path);
    State().nodes[KeyOf(path)] = std::move(node);
}

// The host calls below run this first, so a call that is made to fail still counts. Most return
// its error at once, before they touch the tree; Close is the exception.
DosError Count(Call call) {
    Host& h = State();
    const uint32_t n = ++h.counts[static_cast<size_t>(call)];
    for (const Fault& f : h.faults) {
        // The match is on the exact count, and counts only grow, so a fault fires once and later
        // calls of that kind succeed again.
        if (f.call != call || f.at != n) continue;
        h.fired = true;
        const bool marked =
            std::find(h.ignoredCalls.begin(), h.ignoredCalls.end(), std::pair{call, n}) != h.ignoredCalls.end();
        if (h.ignoring > 0 || marked) h.firedInIgnored = true;
        return f.error;
    }
    return DosError::None;
}

// Where a resolved name stands: the key of the directory its last component is in (links on
// the way followed) and its own key. Spells the parts found as the tree spells them.
struct Place {
    DosError error = DosError::None;
    std::string directory;
    std::string key;
};

// Only the components before the last must exist and be directories; the last may be missing, a
// new name or a pattern. With C:\L a link to C:\DIR, the parts "l" and "f.dat" give the directory
// "C:\DIR" and the key "C:\DIR\F.DAT", while the first part is respelled "L", the link's own name.
Place Walk(char drive, std::vector<std::string>& parts) {
    Place p{DosError::None, std::string{drive, ':'}, {}};
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string child = p.directory + "\\" + DosUpper(parts[i]);
        const Node* n = Find(child);
        const std::optional<std::string> real = n != nullptr && !n->refused ? Follow(child) : std::nullopt;
        // `real` is set only when Follow has found a node there, so the second Find cannot be
        // null.
        if (!real || Find(*real)->kind != Kind::Directory) return {DosError::PathNotFound, {}, {}};
        parts[i] = n->name;
        p.directory = *real;
    }
    // The root itself has no last component, so its key and its directory are both the drive's.
    if (parts.empty()) {
        p.key = p.directory;
        return p;
    }
    p.key = p.directory + "\\" + DosUpper(parts.back());
    if (const Node* n = Find(p.key)) parts.back() = n->name;
    return p;
}

// Walks a copy, because Walk respells the parts it is given. Each host call locates the name
// afresh, so it sees changes made to the tree since the name was resolved.
Place Locate(const host::Resolved& r) {
    std::vector<std::string> parts = r.parts;
    return Walk(r.drive, parts);
}

std::string Joined(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) path += "\\" + part;
    return path;
}

// Another process's opens are hidden here, so no host call can read, move or close them through a
// handle.
OpenFile* OpenOf(host::File f) {
    const auto it = State().opens.find(f.handle);
    return it == State().opens.end() || it->second.foreign ? nullptr : &it->second;
}

// Opens are matched by their data pointer, so a file reached through a link meets the same
// conflicts as under its own name. The first conflict in handle order decides the error.
DosError SharingRefusal(const std::shared_ptr<std::string>& data, ShareOpen wanted) {
    for (const auto& [handle, open] : State().opens) {
        if (open.data != data || SharingAllows(open.share, wanted)) continue;
        return open.foreign ? open.refusal : DosError::SharingViolation;
    }
    return DosError::None;
}

host::File AddOpen(std::shared_ptr<std::string> data, ShareOpen share, bool foreign = false,
                   DosError refusal = DosError::SharingViolation) {
    const intptr_t handle = State().nextHandle++;
    State().opens[handle] = {std::move(data), share, 0, foreign, refusal};
    return {handle};
}

// Moves a node, and all below it, to a new key under a new spelling.
void Move(const std::string& from, const std::string& to, const std::string& name) {
    // The nodes are taken out first and put back after the loop; a new key that begins with `from`
    // would otherwise be met by the walk and moved again.
    auto& nodes = State().nodes;
    std::vector<std::pair<std::string, Node>> moved;
    for (auto it = nodes.begin(); it != nodes.end();) {
        // The added backslash keeps neighbours apart: moving "C:\A" takes "C:\A\F" but leaves
        // "C:\AB".
        const bool below = it->first == from || it->first.starts_with(from + "\\");
        if (!below) {
            ++it;
            continue;
        }
        // From "C:\A" to "C:\B", the key "C:\A\F" keeps its tail "\F" and becomes "C:\B\F".
        moved.emplace_back(to + it->first.substr(from.size()), std::move(it->second));
        it = nodes.erase(it);
    }
    for (auto& [key, node] : moved) {
        // What lies below keeps its own spelling, as only the moved node was given a new name.
        if (key == to) node.name = name;
        nodes[key] = std::move(node);
    }
}

uint32_t Transfer(uint32_t count) {
    const uint32_t limit = State().transferLimit;
    return limit != 0 ? std::min(count, limit) : count;
}

// Builds the path from the top down by recursion, taking each level's spelling from its node.
// Where a level has no node, its upper-case key stands in.
std::string Spelled(const std::string& key) {
    const std::string parent = ParentOf(key);
    const Node* n = Find(key);
    if (parent.empty() || n == nullptr) return key;
    return Spelled(parent) + "\\" + n->name;
}

std::string Describe(const Node& n) {
    switch (n.kind) {
        case Kind::Directory: return "dir";
        case Kind::Device: return "device";
        case Kind::Link: return "link->" + n.target;
        case Kind::File: break;
    }
    return "file[" + std::to_string(n.attributes) + "]:" + *n.data;
}

}  // namespace

std::string_view NameOf(Call call) {
    // Indexed by the value of Call, so the order must be that of the enum; a new call needs its
    // name at the same place.
    static constexpr std::array<std::string_view, CallKinds> names = {
        "Resolve", "Open",          "SetCreatedAttributes", "Read",   "Write",   "CutHere",
        "Seek",    "Flush",         "Close",                "Delete", "MakeDirectory",
        "Rename",  "Replace",       "GetAttributes",        "SetAttributes", "ListDirectory", "CopyRights"};
    return names[static_cast<size_t>(call)];
}

void Reset() {
    // The DOS handles left open by a test go first, through the service, as a program's would.
    for (DosHandle h = 5; h < 260; ++h) (void)DosClose(h);
    // Comes after the closes, which need the old opens to be there, and also wipes the counts
    // those closes added.
    State() = Host{};
    AddDrive('C');
    host::ForgetDrives();
}

// The letter must be a capital: it is used as given, while lookups use upper-case keys and
// FindDriveRoots counts from 'A'.
void AddDrive(char letter) { State().nodes[std::string{letter, ':'}] = {Kind::Directory, {letter, ':'}, 0, {}, {}, false}; }

void AddDirectory(std::string_view path) { Add(path, {Kind::Directory, {}, 0, {}, {}, false}); }

void AddFile(std::string_view path, std::string_view bytes, uint8_t attributes) {
    Add(path, {Kind::File, {}, attributes, std::make_shared<std::string>(bytes), {}, false});
}

// The target is stored as a key because Follow looks it up as it stands. It is not checked, so a
// link may be added before its target.
void AddLink(std::string_view path, std::string_view target, bool refused) {
    Add(path, {Kind::Link, {}, 0, {}, KeyOf(target), refused});
}

void AddDevice(std::string_view path) { Add(path, {Kind::Device, {}, 0, {}, {}, false}); }

// Follows links to the file and does nothing when there is none, so the file must be added first.
// The hold itself is not tested against opens already there.
void HoldOpen(std::string_view path, ShareOpen share, DosError refusal) {
    Node* n = FollowNode(KeyOf(path));
    if (n != nullptr && n->kind == Kind::File) (void)AddOpen(n->data, share, true, refusal);
}

void SetFreeSpace(uint64_t bytes) { State().freeSpace = bytes; }
void SetTransferLimit(uint32_t bytes) { State().transferLimit = bytes; }

void FailCall(Call call, uint32_t nth, DosError error) {
    // Turns the relative number into an absolute one: after 3 reads, `nth` 1 is stored as 4, the
    // count the next read will reach.
    State().faults.push_back({call, CallCount(call) + nth, error});
}
bool FaultFired() { return State().fired; }
bool FaultFiredInIgnored() { return State().firedInIgnored; }
uint32_t CallCount(Call call) { return State().counts[static_cast<size_t>(call)]; }

void IgnoreNext(Call call) { State().ignoredCalls.emplace_back(call, CallCount(call) + 1); }

IgnoredCalls::IgnoredCalls() { ++State().ignoring; }
IgnoredCalls::~IgnoredCalls() { --State().ignoring; }

Tree Snapshot() {
    Tree tree;
    for (const auto& [key, node] : State().nodes) tree[Spelled(key)] = Describe(node);
    return tree;
}

// Looks up the key as given and follows no links, neither on the way nor at the end, so a link
// gives none.
std::optional<std::string> Contents(std::string_view path) {
    const Node* n = Find(KeyOf(path));
    if (n == nullptr || n->kind != Kind::File) return std::nullopt;
    return *n->data;
}

// For a link these are the link's own attributes, while host::GetAttributes gives its target's.
std::optional<uint8_t> AttributesOf(std::string_view path) {
    const Node* n = Find(KeyOf(path));
    if (n == nullptr) return std::nullopt;
    return n->attributes;
}

int OpenFiles() {
    return static_cast<int>(std::count_if(State().opens.begin(), State().opens.end(),
                                          [](const auto& o) { return !o.second.foreign; }));
}

}  // namespace platform::fake_host

namespace platform::backend {

using fake_host::State;

// Only a drive's key is two characters long. The root becomes "fake:C:", and the paths joined to
// it begin that way.
DriveRoots FindDriveRoots() {
    DriveRoots roots;
    for (const auto& [key, node] : State().nodes)
        if (key.size() == 2) roots[static_cast<size_t>(key[0] - 'A')] = "fake:" + key;
    return roots;
}

StartPlace StartDirectory(const DriveRoots&) { return {'C', {}, {}}; }

std::string HostPathBelow(const std::string& root, const std::vector<std::string>& parts) {
    return fake_host::Joined(root, parts);
}

// Walk starts from the drive on each call, so there is no walk to keep in step or to forget.
void FollowDirectory(const std::string&, intptr_t) {}
void ForgetDriveWalks() {}

}  // namespace platform::backend

namespace platform::host {

using fake_host::Call;
using fake_host::Count;
using fake_host::Kind;
using fake_host::Node;
using fake_host::State;

void ResolveOnDrive(const DosPath& path, Resolved& r) {
    // The parts and the root are filled in before the fault check, so a resolve that is made to
    // fail still carries them.
    r.parts = ApplyDosPath(drives::Directory(r.drive), path);
    r.root = drives::Root(r.drive);
    if (const DosError e = Count(Call::Resolve); e != DosError::None) {
        r.error = e;
        return;
    }
    const fake_host::Place p = fake_host::Walk(r.drive, r.parts);
    // Must follow Walk, which has just respelled the parts as the tree has them.
    r.path = fake_host::Joined(r.root, r.parts);
    r.error = p.error;
    // A pattern names no single entry, so its resolve ends with the path and no look at the tree.
    if (p.error != DosError::None || (!r.parts.empty() && HasWildcards(r.parts.back()))) return;
    const Node* n = fake_host::Find(p.key);
    if (n == nullptr) return;
    // A refused link is reported as existing without a look at its target, while a link that leads
    // nowhere is named but does not exist.
    const Node* real = n->refused ? nullptr : fake_host::FollowNode(p.key);
    r.entry.named = true;
    r.entry.link = n->kind == Kind::Link;
    r.entry.refused = n->refused;
    r.entry.exists = real != nullptr || n->refused;
    if (real == nullptr) return;
    // From here the facts are those of the node at the end of the links, not of the link.
    r.entry.directory = real->kind == Kind::Directory;
    r.entry.ordinary = real->kind == Kind::File;
    r.entry.readOnly = (real->attributes & attr::ReadOnly) != 0;
}

void EnterDirectory(const Resolved& r) { drives::SetDirectory(r.drive, r.parts); }

File StandardFile(int) { return {}; }

// Opening never shortens a file, whatever the disposition: its old bytes stay until CutHere or
// Write changes them.
DosResult<File> Open(const Resolved& r, ShareOpen share, Disposition how) {
    if (const DosError e = Count(Call::Open); e != DosError::None) return {{}, e};
    const fake_host::Place p = fake_host::Locate(r);
    if (p.error != DosError::None) return {{}, p.error};
    const Node* named = fake_host::Find(p.key);
    if (named == nullptr) {
        // Every other disposition creates the file, with attributes 0 until SetCreatedAttributes
        // gives it others.
        if (how == Disposition::Existing) return {{}, DosError::FileNotFound};
        State().nodes[p.key] = {Kind::File, r.parts.back(), 0, std::make_shared<std::string>(), {}, false};
        return fake_host::AddOpen(State().nodes[p.key].data, share);
    }
    // Tested before any link is followed, so the name alone is enough to refuse, even if it is a
    // link that leads nowhere.
    if (how == Disposition::CreateNew) return {{}, DosError::FileExists};
    if (named->refused) return {{}, DosError::AccessDenied};  // the walk's refusal
    const Node* n = fake_host::FollowNode(p.key);
    if (n == nullptr) return {{}, DosError::FileNotFound};
    // As a system's plain open for a process with every right, nothing else stops it here: a
    // link is followed, to write as well, and a directory or device is opened (with no bytes).
    // Refusing a read-only file, a link to write, or what is no ordinary file is the service's.
    if (n->kind != Kind::File) return fake_host::AddOpen(std::make_shared<std::string>(), share);
    // Checked for files alone: a directory or device was given a fresh, empty buffer above, which
    // no other open can share.
    if (const DosError e = fake_host::SharingRefusal(n->data, share); e != DosError::None) return {{}, e};
    return fake_host::AddOpen(n->data, share);
}

DosError SetCreatedAttributes(File f, const Resolved& r, uint8_t attributes) {
    if (const DosError e = Count(Call::SetCreatedAttributes); e != DosError::None) return e;
    // The node is found by name, not through the handle, so `r` must be the name that `f` was
    // opened by; the handle is only checked to be open.
    Node* n = fake_host::Find(fake_host::Locate(r).key);
    if (fake_host::OpenOf(f) == nullptr || n == nullptr) return DosError::InvalidHandle;
    // The directory bit is never stored, since the node's kind tells it and GetAttributes adds it
    // back.
    n->attributes = attributes & ~attr::Directory;
    return DosError::None;
}

DosResult<uint32_t> Read(File f, void* buffer, uint32_t count) {
    if (const DosError e = Count(Call::Read); e != DosError::None) return {0, e};
    fake_host::OpenFile* o = fake_host::OpenOf(f);
    if (o == nullptr) return {0, DosError::InvalidHandle};
    if (o->share.access == ShareAccess::Write) return {0, DosError::AccessDenied};
    const auto size = static_cast<int64_t>(o->data->size());
    // With 10 bytes and the position at 8, a read of 5 gets 2. At the end or beyond it, which Seek
    // allows, `left` is 0 and the read succeeds with no bytes.
    const uint32_t left = o->position < size ? static_cast<uint32_t>(size - o->position) : 0;
    const uint32_t n = fake_host::Transfer(std::min(count, left));
    std::memcpy(buffer, o->data->data() + o->position, n);
    o->position += n;
    return {n, DosError::None};
}

DosResult<uint32_t> Write(File f, const void* buffer, uint32_t count) {
    if (const DosError e = Count(Call::Write); e != DosError::None) return {0, e};
    fake_host::OpenFile* o = fake_host::OpenOf(f);
    if (o == nullptr) return {0, DosError::InvalidHandle};
    if (o->share.access == ShareAccess::Read) return {0, DosError::AccessDenied};
    uint32_t n = fake_host::Transfer(count);
    const auto size = static_cast<int64_t>(o->data->size());
    // Only growth uses up space, as overwriting takes none. With 10 bytes, 4 free and the position
    // at 8, a write of 20 has room for 6: two over old bytes and four new, which leaves 0 free.
    // The short count comes back without an error.
    if (std::optional<uint64_t>& space = State().freeSpace) {
        const int64_t room = size + static_cast<int64_t>(*space) - o->position;
        n = static_cast<uint32_t>(std::clamp<int64_t>(room, 0, n));
        *space -= static_cast<uint64_t>(std::max<int64_t>(0, o->position + n - size));
    }
    // Returns before the resize, so an empty write beyond the end does not lengthen the file;
    // CutHere is the call that does.
    if (n == 0) return {0, DosError::None};
    const auto end = static_cast<size_t>(o->position) + n;
    // When the position was beyond the end, the gap up to it is filled with zero bytes.
    if (end > o->data->size()) o->data->resize(end, '\0');
    std::memcpy(o->data->data() + o->position, buffer, n);
    o->position += n;
    return {n, DosError::None};
}

DosError CutHere(File f) {
    if (const DosError e = Count(Call::CutHere); e != DosError::None) return e;
    fake_host::OpenFile* o = fake_host::OpenOf(f);
    if (o == nullptr) return DosError::InvalidHandle;
    // Works both ways: it drops what lies after the position, or lengthens the file with zero
    // bytes when the position is beyond the end.
    o->data->resize(static_cast<size_t>(o->position), '\0');
    return DosError::None;
}

DosResult<int64_t> Seek(File f, int32_t offset, From from) {
    if (const DosError e = Count(Call::Seek); e != DosError::None) return {0, e};
    fake_host::OpenFile* o = fake_host::OpenOf(f);
    if (o == nullptr) return {0, DosError::InvalidHandle};
    const int64_t base = from == From::Start ? 0 : from == From::Current ? o->position : static_cast<int64_t>(o->data->size());
    // A place before the start is refused and the position stays as it was. From the end of 10
    // bytes, -3 gives 7 and -11 fails; going past the end is allowed and does not change the size.
    if (base + offset < 0) return {0, DosError::InvalidFunction};
    o->position = base + offset;
    return {o->position, DosError::None};
}

DosError Flush(File f, bool) {
    if (const DosError e = Count(Call::Flush); e != DosError::None) return e;
    return fake_host::OpenOf(f) != nullptr ? DosError::None : DosError::InvalidHandle;
}

DosError Close(File f) {
    // The error is kept and not returned at once, because the file must be let go even when the
    // close is made to fail. A bad handle is reported ahead of it.
    const DosError e = Count(Call::Close);
    if (fake_host::OpenOf(f) == nullptr) return DosError::InvalidHandle;
    State().opens.erase(f.handle);
    return e;
}

DosError Delete(const Resolved& r) {
    if (const DosError e = Count(Call::Delete); e != DosError::None) return e;
    const fake_host::Place p = fake_host::Locate(r);
    if (p.error != DosError::None) return p.error;
    const Node* n = fake_host::Find(p.key);
    if (n == nullptr) return DosError::FileNotFound;
    if (n->kind == Kind::Directory) return DosError::AccessDenied;
    // The node found is not followed, so deleting a link leaves its target. Opens do not prevent
    // this and keep the bytes alive.
    State().nodes.erase(p.key);
    return DosError::None;
}

DosError MakeDirectory(const Resolved& r) {
    if (const DosError e = Count(Call::MakeDirectory); e != DosError::None) return e;
    const fake_host::Place p = fake_host::Locate(r);
    if (p.error != DosError::None) return p.error;
    // Any node of that name refuses, be it a directory, a file or a link that leads nowhere.
    if (fake_host::Find(p.key) != nullptr) return DosError::AccessDenied;
    State().nodes[p.key] = {Kind::Directory, r.parts.back(), 0, {}, {}, false};
    return DosError::None;
}

namespace {

// Like a system's plain rename, it puts the file over one of the new name: that a rename
// keeps an existing name, and what a replace may stand in for, are the service's rules.
DosError PutInPlace(const Resolved& from, const Resolved& to) {
    const fake_host::Place a = fake_host::Locate(from);
    const fake_host::Place b = fake_host::Locate(to);
    // Whichever side fails to resolve, the answer is the same, and nothing has been changed yet.
    if (a.error != DosError::None || b.error != DosError::None) return DosError::PathNotFound;
    if (fake_host::Find(a.key) == nullptr) return DosError::FileNotFound;
    if (const Node* old = fake_host::Find(b.key); old != nullptr && old->kind == Kind::Directory)
        return DosError::AccessDenied;
    State().nodes.erase(b.key);
    fake_host::Move(a.key, b.key, to.parts.back());
    return DosError::None;
}

}  // namespace

DosError Rename(const Resolved& from, const Resolved& to) {
    if (const DosError e = Count(Call::Rename); e != DosError::None) return e;
    return PutInPlace(from, to);
}

// Differs from Rename only in the call it is counted as, so a test can make one fail and leave the
// other working.
DosError Replace(const Resolved& from, const Resolved& to) {
    if (const DosError e = Count(Call::Replace); e != DosError::None) return e;
    return PutInPlace(from, to);
}

DosResult<uint8_t> GetAttributes(const Resolved& r) {
    if (const DosError e = Count(Call::GetAttributes); e != DosError::None) return {0, e};
    // When Locate fails its key is empty and names no node, so a missing directory on the way also
    // gives FileNotFound.
    const Node* n = fake_host::FollowNode(fake_host::Locate(r).key);
    if (n == nullptr) return {0, DosError::FileNotFound};
    return {static_cast<uint8_t>(n->attributes | (n->kind == Kind::Directory ? attr::Directory : 0)), DosError::None};
}

DosError SetAttributes(const Resolved& r, uint8_t attributes) {
    if (const DosError e = Count(Call::SetAttributes); e != DosError::None) return e;
    // Links are followed, so the target's attributes change and the link's own do not.
    Node* n = fake_host::FollowNode(fake_host::Locate(r).key);
    if (n == nullptr) return DosError::FileNotFound;
    n->attributes = attributes & ~attr::Directory;
    return DosError::None;
}

DosResult<std::vector<ListedEntry>> ListDirectory(const Resolved& r, const std::function<bool(std::string_view)>& wanted) {
    if (const DosError e = Count(Call::ListDirectory); e != DosError::None) return {{}, e};
    // The last part is the pattern, so the directory to list is the one Walk stopped in. That is
    // why a root without parts is refused.
    const fake_host::Place p = fake_host::Locate(r);
    if (r.parts.empty() || p.error != DosError::None) return {{}, DosError::PathNotFound};
    std::vector<ListedEntry> found;
    for (const auto& [key, node] : State().nodes) {
        // Comparing the parent's key keeps direct children and leaves out deeper nodes.
        if (fake_host::ParentOf(key) != p.directory || !wanted(node.name)) continue;
        const Node* real = fake_host::FollowNode(key);
        // Links that lead nowhere are left out of the listing.
        if (real == nullptr) continue;
        const bool dir = real->kind == Kind::Directory;
        const auto size = static_cast<uint32_t>(real->kind == Kind::File ? real->data->size() : 0);
        // A link is listed under its own name but with its target's attributes and size.
        found.push_back({node.name, static_cast<uint8_t>(real->attributes | (dir ? attr::Directory : 0)), size});
    }
    return {std::move(found), DosError::None};
}

// The fake has no owners or permission bits: only the call itself is there, to count or fail.
DosError CopyRights(const Resolved&, const Resolved&) { return Count(Call::CopyRights); }

}  // namespace platform::host
