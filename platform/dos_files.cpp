// The DOS file service: the handle table, the order of the checks and the error each gives,
// the extended error. The backend (platform/internal/host_files.h) maps names to the host
// and makes the system's calls.
#include "platform/dos_files.h"

#include <algorithm>
#include <array>

#include "platform/internal/dos_drives.h"
#include "platform/internal/dos_names.h"
#include "platform/internal/dos_path.h"
#include "platform/internal/host_files.h"
#include "platform/internal/test_state.h"

namespace platform {

namespace {

constexpr int FirstFileHandle = 5;  // 0-4 are the standard handles
constexpr int HandleCount = 255;
constexpr uint16_t RealVersion = 0x1606;  // 6.22

struct OpenFile {
    host::File file;
    bool open = false;
    ShareAccess access = ShareAccess::Read;
    bool standard = false;  // one of the process's standard streams: a device to DOS
    bool created = false;   // made by DosCreate: its name is new in its directory
};

struct FilesState {
    std::array<OpenFile, FirstFileHandle + HandleCount> handles;
    DosError lastError = DosError::None;
    DosFilesCounters counters;
    FilesState() {
        for (int h = 0; h < 3; ++h) {
            const host::File f = host::StandardFile(h);
            handles[h] = {f, f.handle != -1, h == 0 ? ShareAccess::Read : ShareAccess::Write, true, false};
        }
    }
};

FilesState& Files() {
    static FilesState state;
    return state;
}

DosError Fail(DosError e) {
    Files().lastError = e;
    return e;
}

template <class T>
DosResult<T> FailWith(DosError e) {
    return {T{}, Fail(e)};
}

bool NamesNothing(const host::Resolved& r) { return r.parts.empty() || HasWildcards(r.parts.back()); }

// An existing file (not a directory) for open, delete and the like.
DosError CheckExistingFile(const host::Resolved& r) {
    if (r.error != DosError::None) return r.error;
    if (r.parts.empty()) return DosError::AccessDenied;
    if (HasWildcards(r.parts.back()) || !r.entry.named || !r.entry.exists) return DosError::FileNotFound;
    if (r.entry.directory || r.entry.refused) return DosError::AccessDenied;
    return DosError::None;
}

OpenFile* HandleEntry(DosHandle h) {
    if (h < 0 || h >= static_cast<int>(Files().handles.size())) return nullptr;
    OpenFile& f = Files().handles[static_cast<size_t>(h)];
    return f.open ? &f : nullptr;
}

DosResult<DosHandle> AddHandle(host::File file, ShareAccess access, bool created = false) {
    auto& handles = Files().handles;
    for (size_t h = FirstFileHandle; h < handles.size(); ++h) {
        if (!handles[h].open) {
            handles[h] = {file, true, access, false, created};  // a file opened by name is no device
            return {static_cast<DosHandle>(h), DosError::None};
        }
    }
    (void)host::Close(file);
    return FailWith<DosHandle>(DosError::TooManyOpenFiles);
}

// An open refused for sharing is "access denied", with the reason kept as the extended
// error, as DOS reports it.
DosResult<host::File> OpenShared(const host::Resolved& r, ShareOpen share, host::Disposition how) {
    const DosResult<host::File> f = host::Open(r, share, how);
    if (f.Error() == DosError::SharingViolation || f.Error() == DosError::LockViolation) {
        (void)Fail(f.Error());
        return DosFailure{DosError::AccessDenied, f.Error()};
    }
    if (!f.ok()) return FailWith<host::File>(f.Error());
    return f;
}

}  // namespace

// Only ordinary files are opened: a FIFO would hold the open (and every program waiting on
// the one that holds it) until some writer came, and a device could give bytes without end.
// A link is read through, but never written through: an open with write access of a name
// that is a link is refused, so a link planted where a program writes cannot lead it to
// another file. Read-only is refused here too: a process with every right would be let through.
DosResult<DosHandle> DosOpen(std::string_view name, uint8_t mode) {
    const uint8_t access = mode & 0x07;
    const uint8_t sharing = (mode >> 4) & 0x07;
    if (access > 2 || sharing > 4) return FailWith<DosHandle>(DosError::InvalidAccess);
    const host::Resolved r = host::Resolve(name);
    if (const DosError e = CheckExistingFile(r); e != DosError::None) return FailWith<DosHandle>(e);
    if (!r.entry.ordinary) return FailWith<DosHandle>(DosError::AccessDenied);
    const auto shareAccess = static_cast<ShareAccess>(access);
    if (shareAccess != ShareAccess::Read && (r.entry.readOnly || r.entry.link))
        return FailWith<DosHandle>(DosError::AccessDenied);
    const ShareOpen share = ShareOpenOf(shareAccess, static_cast<ShareDeny>(sharing), r.entry.readOnly);
    VOSK_TRY(const host::File f, OpenShared(r, share, host::Disposition::Existing));
    return AddHandle(f, shareAccess);
}

namespace {

// The name of a file about to be created: the drive and directories exist, the last
// component is a plain name.
DosError CheckNameToCreate(const host::Resolved& r) {
    if (r.error != DosError::None) return r.error;
    if (r.parts.empty()) return DosError::AccessDenied;
    if (HasWildcards(r.parts.back())) return DosError::PathNotFound;
    return DosError::None;
}

// A file that this call made for certain (create-new) is removed again when it cannot be
// given its attributes: the create that failed made nothing.
DosResult<DosHandle> FinishCreate(host::File f, const host::Resolved& r, uint8_t attributes, bool madeHere) {
    if (const DosError e = host::SetCreatedAttributes(f, r, attributes); e != DosError::None) {
        (void)host::Close(f);
        if (madeHere) (void)host::Delete(r);
        return FailWith<DosHandle>(e);
    }
    return AddHandle(f, ShareAccess::ReadWrite, true);
}

}  // namespace

// Never through a link: a link at the name, even one that leads nowhere, is refused.
DosResult<DosHandle> DosCreate(std::string_view name, uint8_t attributes) {
    const host::Resolved r = host::Resolve(name);
    if (const DosError e = CheckNameToCreate(r); e != DosError::None) return FailWith<DosHandle>(e);
    if (r.entry.named && (r.entry.link || r.entry.directory || r.entry.readOnly))
        return FailWith<DosHandle>(DosError::AccessDenied);
    // The file is emptied only once the sharing check has let the open through.
    VOSK_TRY(const host::File f, OpenShared(r, {ShareAccess::ReadWrite, ShareDeny::Compat}, host::Disposition::OpenOrCreate));
    if (const DosError e = host::CutHere(f); e != DosError::None) {
        (void)host::Close(f);
        return FailWith<DosHandle>(e);
    }
    return FinishCreate(f, r, attributes, false);
}

// Anything under the name (a file, a directory, a link that may lead nowhere) is in the way.
DosResult<DosHandle> DosCreateNew(std::string_view name, uint8_t attributes) {
    const host::Resolved r = host::Resolve(name);
    if (const DosError e = CheckNameToCreate(r); e != DosError::None) return FailWith<DosHandle>(e);
    if (r.entry.named) return FailWith<DosHandle>(DosError::FileExists);
    VOSK_TRY(const host::File f, OpenShared(r, {ShareAccess::ReadWrite, ShareDeny::Compat}, host::Disposition::CreateNew));
    return FinishCreate(f, r, attributes, true);
}

DosResult<uint16_t> DosRead(DosHandle h, void* buffer, uint16_t count) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint16_t>(DosError::InvalidHandle);
    if (f->access == ShareAccess::Write) return FailWith<uint16_t>(DosError::AccessDenied);
    auto* bytes = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const DosResult<uint32_t> n = host::Read(f->file, bytes + done, count - done);
        // A failure after part of the bytes is still the read's failure: a short count would
        // read as the end of the file.
        if (!n.ok()) return FailWith<uint16_t>(n.Error());
        if (n.Value() == 0) break;
        done += n.Value();
        if (f->standard) break;  // a terminal, console or pipe gives what it has
    }
    return {static_cast<uint16_t>(done), DosError::None};
}

// A full disk is no failure, as on DOS: the count comes back short. Asked to write nothing,
// DOS cuts the file at the current position; the standard handles are devices there, which
// have nothing to cut.
DosResult<uint16_t> DosWrite(DosHandle h, const void* buffer, uint16_t count) {
    ++Files().counters.writes;
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint16_t>(DosError::InvalidHandle);
    if (f->access == ShareAccess::Read) return FailWith<uint16_t>(DosError::AccessDenied);
    if (count == 0) {
        if (f->standard) return {0, DosError::None};
        const DosError e = host::CutHere(f->file);
        return e == DosError::None ? DosResult<uint16_t>{0, DosError::None} : FailWith<uint16_t>(e);
    }
    const auto* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const DosResult<uint32_t> n = host::Write(f->file, bytes + done, count - done);
        // Only a full disk makes the count short; any other failure is reported as itself.
        if (!n.ok()) return FailWith<uint16_t>(n.Error());
        if (n.Value() == 0) break;
        done += n.Value();
    }
    return {static_cast<uint16_t>(done), DosError::None};
}

DosResult<uint32_t> DosSeek(DosHandle h, int32_t offset, SeekOrigin origin) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return FailWith<uint32_t>(DosError::InvalidHandle);
    const host::From from = origin == SeekOrigin::Start     ? host::From::Start
                            : origin == SeekOrigin::Current ? host::From::Current
                                                            : host::From::End;
    const DosResult<int64_t> pos = host::Seek(f->file, offset, from);
    if (!pos.ok()) return FailWith<uint32_t>(pos.Error());
    return {static_cast<uint32_t>(pos.Value()), DosError::None};
}

// DOS's close writes the file's buffers and directory entry out: what a program has written
// and closed survives a power cut. A handle without write access has nothing to flush. The
// handle is gone whatever the flush gives; its failure is reported, the write may be lost.
DosError DosClose(DosHandle h) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    const OpenFile closing = *f;
    *f = OpenFile{};
    if (closing.standard) return DosError::None;
    const DosError flushed =
        closing.access == ShareAccess::Read ? DosError::None : host::Flush(closing.file, closing.created);
    const DosError closed = host::Close(closing.file);
    if (flushed != DosError::None) return Fail(flushed);
    if (closed != DosError::None) return Fail(closed);
    return DosError::None;
}

DosError DosCommit(DosHandle h) {
    OpenFile* f = HandleEntry(h);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    if (f->access == ShareAccess::Read) return DosError::None;
    const DosError flushed = host::Flush(f->file, f->created);
    return flushed == DosError::None ? DosError::None : Fail(flushed);
}

// A link is a name of its own: deleting it removes the link, never what it leads to, and
// one that leads nowhere is deleted as well.
DosError DosDelete(std::string_view name) {
    const host::Resolved r = host::Resolve(name);
    if (r.error == DosError::None && !NamesNothing(r) && r.entry.named && r.entry.link) {
        const DosError e = host::Delete(r);
        return e == DosError::None ? e : Fail(e);
    }
    if (const DosError e = CheckExistingFile(r); e != DosError::None) return Fail(e);
    // DOS looks for the file among ordinary files: a hidden or system file is not found.
    // Attributes that cannot be read leave that unknown, and the file is kept.
    const DosResult<uint8_t> a = host::GetAttributes(r);
    if (!a.ok()) return Fail(a.Error());
    if ((a.Value() & (attr::Hidden | attr::System)) != 0) return Fail(DosError::FileNotFound);
    if (r.entry.readOnly) return Fail(DosError::AccessDenied);
    if (const DosError e = host::Delete(r); e != DosError::None) return Fail(e);
    return DosError::None;
}

namespace {

struct RenamePair {
    DosError error = DosError::None;
    host::Resolved from, to;
};

RenamePair ResolveRename(std::string_view from, std::string_view to) {
    RenamePair p{DosError::None, host::Resolve(from), host::Resolve(to)};
    if (p.from.error != DosError::None) p.error = p.from.error;
    else if (NamesNothing(p.from) || !p.from.entry.named) p.error = DosError::FileNotFound;
    else if (p.to.error != DosError::None) p.error = p.to.error;
    else if (NamesNothing(p.to)) p.error = DosError::PathNotFound;
    else if (p.from.drive != p.to.drive) p.error = DosError::NotSameDevice;
    else if (p.from.entry.exists && !p.from.entry.directory && p.from.entry.readOnly) p.error = DosError::AccessDenied;
    return p;
}

}  // namespace

DosError DosRename(std::string_view from, std::string_view to) {
    const RenamePair p = ResolveRename(from, to);
    if (p.error != DosError::None) return Fail(p.error);
    if (p.to.entry.named) return Fail(DosError::AccessDenied);
    if (const DosError e = host::Rename(p.from, p.to); e != DosError::None) return Fail(e);
    return DosError::None;
}

// Only an ordinary file is replaced, and only by one: a link, a FIFO or a device under
// either name is refused, so a replace never puts a file in the place of something else.
DosError DosReplace(std::string_view from, std::string_view to) {
    const RenamePair p = ResolveRename(from, to);
    if (p.error != DosError::None) return Fail(p.error);
    const host::Entry& a = p.from.entry;
    const host::Entry& b = p.to.entry;
    if (a.link || !a.ordinary || (b.named && (b.link || !b.ordinary || b.readOnly)))
        return Fail(DosError::AccessDenied);
    if (const DosError e = host::Replace(p.from, p.to); e != DosError::None) return Fail(e);
    return DosError::None;
}

DosError DosMakeDir(std::string_view name) {
    const host::Resolved r = host::Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (r.parts.empty() || r.entry.named) return Fail(DosError::AccessDenied);
    if (HasWildcards(r.parts.back())) return Fail(DosError::PathNotFound);
    if (const DosError e = host::MakeDirectory(r); e != DosError::None) return Fail(e);
    return DosError::None;
}

DosError DosChangeDir(std::string_view name) {
    const host::Resolved r = host::Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (!r.parts.empty() && HasWildcards(r.parts.back())) return Fail(DosError::PathNotFound);
    if (r.entry.refused) return Fail(DosError::AccessDenied);
    if (!r.entry.named || !r.entry.directory) return Fail(DosError::PathNotFound);
    host::EnterDirectory(r);
    return DosError::None;
}

DosResult<uint8_t> DosGetAttributes(std::string_view name) {
    const host::Resolved r = host::Resolve(name);
    if (r.error != DosError::None) return FailWith<uint8_t>(r.error);
    if (NamesNothing(r) || !r.entry.named) return FailWith<uint8_t>(DosError::FileNotFound);
    const DosResult<uint8_t> a = host::GetAttributes(r);
    if (!a.ok()) return FailWith<uint8_t>(a.Error());
    return a;
}

DosError DosSetAttributes(std::string_view name, uint8_t attributes) {
    if ((attributes & (attr::Directory | 0x08)) != 0) return Fail(DosError::AccessDenied);
    const host::Resolved r = host::Resolve(name);
    if (r.error != DosError::None) return Fail(r.error);
    if (NamesNothing(r) || !r.entry.named) return Fail(DosError::FileNotFound);
    if (const DosError e = host::SetAttributes(r, attributes); e != DosError::None) return Fail(e);
    return DosError::None;
}

// The entries are taken in name order, so that every system finds the same first one.
DosResult<FindResult> DosFindFirst(std::string_view name, uint8_t attributeMask) {
    const host::Resolved r = host::Resolve(name);
    if (r.error != DosError::None) return FailWith<FindResult>(r.error);
    if (r.parts.empty()) return FailWith<FindResult>(DosError::NoMoreFiles);
    const std::string& pattern = r.parts.back();
    DosResult<std::vector<host::ListedEntry>> found =
        host::ListDirectory(r, [&](std::string_view n) { return WildcardMatch(pattern, n); });
    // A listing that fails is reported by the error table: too many open files is not "no such file".
    if (!found.ok()) return FailWith<FindResult>(found.Error());
    std::vector<host::ListedEntry>& entries = found.Value();
    std::erase_if(entries, [&](const host::ListedEntry& e) {
        const uint8_t special = e.attributes & (attr::Hidden | attr::System | attr::Directory);
        return (special & ~attributeMask) != 0;
    });
    if (entries.empty()) return FailWith<FindResult>(DosError::NoMoreFiles);
    const auto first = std::min_element(entries.begin(), entries.end(),
                                        [](const host::ListedEntry& a, const host::ListedEntry& b) { return a.name < b.name; });
    return {{DosUpper(first->name), first->attributes, first->size}, DosError::None};
}

uint8_t DosGetDrive() { return static_cast<uint8_t>(drives::Current() - 'A'); }

uint8_t DosSelectDrive(uint8_t drive) {
    if (drive < 26) drives::SelectCurrent(static_cast<char>('A' + drive));
    return 26;
}

DosResult<std::string> DosGetCurrentDir(uint8_t drive) {
    const char letter = drive == 0 ? drives::Current() : static_cast<char>('A' + drive - 1);
    if (drive > 26 || !drives::Exists(letter)) return FailWith<std::string>(DosError::InvalidDrive);
    return {drives::FormatDosPath(letter, drives::Directory(letter)).substr(3), DosError::None};
}

std::string DosFullCurrentDir() {
    return drives::FormatDosPath(drives::Current(), drives::Directory(drives::Current()));
}

uint16_t DosVersion() { return Files().counters.version != 0 ? Files().counters.version : RealVersion; }
DosFilesCounters& FilesCounters() { return Files().counters; }
DosError DosExtendedError() { return Files().lastError; }

DosError RecordDosError(DosError error) { return Fail(error); }

HostName ResolveDosName(std::string_view dosName) {
    const host::Resolved r = host::Resolve(dosName);
    return {r.error, r.path, r.error == DosError::None && !r.parts.empty() && r.entry.named};
}

}  // namespace platform
