// The walk from a drive's root to a name on POSIX (see dir_walk.h). Each component is opened
// with O_NOFOLLOW relative to the directory before it. A link is read through its own
// descriptor (its owner and its text from one inode), its text walked by the same rule, and
// what it leads to checked against its owner on the descriptor reached, so no swap between
// two calls can make the walk leave the directories it checked.
#include "platform/posix/dir_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>

#include "platform/posix/host_lookup.h"
#include "platform/internal/dos_path.h"
#include "platform/posix/dos_errno.h"

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace platform::host {
OpenedDirectory::~OpenedDirectory() {
    if (fd >= 0) close(fd);
}
}  // namespace platform::host

namespace platform::posix::walk {

DirectoryRef Adopt(int fd) { return fd < 0 ? nullptr : std::make_shared<const host::OpenedDirectory>(fd); }

namespace {

constexpr int MaxLinks = 40;  // as the kernel's own walk
constexpr int RefusedLink = -1;  // the link rule refused a link
constexpr size_t MaxKept = 64;

int OpenDirectoryAt(int dirfd, const char* name) {
    return openat(dirfd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

const DirectoryRef& SystemRoot() {
    static const DirectoryRef root = Adopt(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return root;
}

// Where a name in a directory leads: `error` 0, an errno, or RefusedLink.
struct Step {
    int error = 0;
    bool link = false;
    DirectoryRef dir;  // where what it leads to stands
    std::string name;
    struct stat st {};
};

Step Failed(int error) {
    Step s;
    s.error = error;
    return s;
}

Step Lookup(const DirectoryRef& dir, const std::string& name, int& links);

// Where the text of a link leads, from the directory that holds the link. A text that ends
// in a separator names a directory.
Step FollowText(const DirectoryRef& from, const std::string& text, int& links) {
    if (text.empty()) return Failed(ENOENT);
    DirectoryRef cur = text[0] == '/' ? SystemRoot() : from;
    if (!cur) return Failed(errno != 0 ? errno : ENOENT);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find('/', start);
        if (stop == std::string::npos) stop = text.size();
        std::string part = text.substr(start, stop - start);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = stop + 1;
    }
    if (text.back() == '/' || parts.empty() || text.ends_with("/.")) parts.emplace_back(".");
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        Step s = Lookup(cur, parts[i], links);
        if (s.error != 0) return s;
        if (!S_ISDIR(s.st.st_mode)) return Failed(ENOTDIR);
        const int fd = OpenDirectoryAt(s.dir->fd, s.name.c_str());
        if (fd < 0) return Failed(errno);
        DirectoryRef next = Adopt(fd);
        struct stat st {};
        // What was checked is what was entered.
        if (fstat(fd, &st) != 0 || st.st_ino != s.st.st_ino || st.st_dev != s.st.st_dev) return Failed(EAGAIN);
        cur = std::move(next);
    }
    return Lookup(cur, parts.back(), links);
}

// A link: its owner and text read from one descriptor of the link itself.
Step FollowLink(const DirectoryRef& dir, const std::string& name, int& links) {
    if (++links > MaxLinks) return Failed(ELOOP);
    const int fd = openat(dir->fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Failed(errno);
    struct stat own {};
    char text[PATH_MAX];
    const int got = fstat(fd, &own);
    const ssize_t n = got == 0 && S_ISLNK(own.st_mode) ? readlinkat(fd, "", text, sizeof text) : -1;
    const int why = errno;
    close(fd);
    if (got != 0 || n < 0) return Failed(got == 0 && !S_ISLNK(own.st_mode) ? EAGAIN : why);
    if (n == static_cast<ssize_t>(sizeof text)) return Failed(ENAMETOOLONG);
    Step target = FollowText(dir, std::string(text, static_cast<size_t>(n)), links);
    target.link = true;
    if (target.error == 0 && own.st_uid != 0 && target.st.st_uid != own.st_uid) target.error = RefusedLink;
    return target;
}

Step Lookup(const DirectoryRef& dir, const std::string& name, int& links) {
    Step s;
    if (fstatat(dir->fd, name.c_str(), &s.st, AT_SYMLINK_NOFOLLOW) != 0) return Failed(errno);
    if (!S_ISLNK(s.st.st_mode)) {
        s.dir = dir;
        s.name = name;
        return s;
    }
    Step followed = FollowLink(dir, name, links);
    // A link swapped for something else meanwhile is looked at again, once.
    if (followed.error == EAGAIN) followed = FollowLink(dir, name, links);
    return followed;
}

// ---- the DOS walk ------------------------------------------------------------------------

// A directory listing that fails for want of resources is a failure of its own; one that
// may not be listed has no entry to find.
DosError ListingError(int hostErrno) {
    if (hostErrno == 0 || hostErrno == ENOENT || hostErrno == ENOTDIR || hostErrno == EACCES) return DosError::None;
    return DosErrorFromErrno(hostErrno);
}

// The host spelling of DOS component `name` in `dir`, by listing it.
std::optional<std::string> FindByListing(const DirectoryRef& dir, const std::string& name, DosError& error) {
    error = DosError::None;
    const int fd = ReadableDirectory(dir);
    if (fd < 0) {
        error = ListingError(errno);
        return std::nullopt;
    }
    DIR* d = fdopendir(fd);
    if (d == nullptr) {
        error = ListingError(errno);
        close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (dirent* e = readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    error = ListingError(errno);
    closedir(d);
    return ChooseEntry(names, name);
}

bool IsPlainName(std::string_view name) { return !name.empty() && name != "." && name != ".." && !HasWildcards(name); }

// The directories walked in this run, by root and components as given (spelled otherwise,
// a name may lead to a sibling spelled so: the walk is made again for it). One entered as the
// current directory is the directory itself, wherever it is moved; any other is checked
// against its parent's entry (one call) before it is used again.
struct Kept {
    DirectoryRef dir;
    DirectoryRef parent;
    std::string name;  // host spelling in `parent`
    bool entered = false;
    std::string path;  // host path, the host's spelling
};

std::map<std::string, Kept>& KeptDirectories() {
    static std::map<std::string, Kept> kept;
    return kept;
}

std::string KeyOf(const std::string& root, const std::vector<std::string>& parts, size_t count) {
    std::string key = root;
    for (size_t i = 0; i < count; ++i) {
        key += '\\';
        key += parts[i];
    }
    return key;
}

bool StillThere(const Kept& k) {
    if (k.entered) return true;
    struct stat named {}, held {};
    return fstatat(k.parent->fd, k.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(k.dir->fd, &held) == 0 &&
           named.st_ino == held.st_ino && named.st_dev == held.st_dev;
}

void Keep(const std::string& key, Kept k) {
    auto& kept = KeptDirectories();
    if (kept.size() >= MaxKept) std::erase_if(kept, [](const auto& e) { return !e.second.entered; });
    kept[key] = std::move(k);
}

// A directory that has lost its last name (removed while we held it) is walked to again.
bool Vanished(const DirectoryRef& dir) {
    struct stat st {};
    return fstat(dir->fd, &st) == 0 && st.st_nlink == 0;
}

DirectoryRef OpenRoot(const std::string& root) {
    auto& kept = KeptDirectories();
    if (auto it = kept.find(root); it != kept.end()) return it->second.dir;
    DirectoryRef dir = Adopt(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir) Keep(root, {dir, nullptr, {}, true, root});
    return dir;
}

// The longest run of `parts[0..upTo)` walked before and still in place: how many, and where.
size_t FirstNotKept(const std::string& root, const std::vector<std::string>& parts, size_t upTo, DirectoryRef& dir,
                    std::string& path) {
    auto& kept = KeptDirectories();
    for (size_t n = upTo; n > 0; --n) {
        auto it = kept.find(KeyOf(root, parts, n));
        if (it == kept.end()) continue;
        // A directory entered is used as it is: should it have been removed, the name looked
        // for in it is missing, and the walk is made again (see Walk).
        if (StillThere(it->second)) {
            dir = it->second.dir;
            path = it->second.path;
            return n;
        }
        kept.erase(it);
    }
    dir = OpenRoot(root);
    path = root;
    return 0;
}

#ifdef RESOLVE_NO_SYMLINKS
// Every directory on the way spelled as the host spells it, and no link among them: one call
// (openat2, where the kernel has it) enters them all.
DirectoryRef EnterPlainRun(const DirectoryRef& from, const std::vector<std::string>& parts, size_t first, size_t last) {
    static bool missing = false;
    if (missing || last - first < 2) return nullptr;
    std::string path;
    for (size_t i = first; i < last; ++i) {
        if (!IsPlainName(parts[i])) return nullptr;
        if (!path.empty()) path += '/';
        path += parts[i];
    }
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    const long fd = syscall(SYS_openat2, from->fd, path.c_str(), &how, sizeof how);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) missing = true;
    return fd < 0 ? nullptr : Adopt(static_cast<int>(fd));
}
#endif

// One directory on the way: entered at once when spelled as the host spells it and no link,
// else found by listing, and a link followed by the rule.
DosError EnterOne(DirectoryRef& cur, const std::string& part, std::string& spelled) {
    bool missing = !IsPlainName(part);
    if (!missing) {
        const int fd = OpenDirectoryAt(cur->fd, part.c_str());
        if (fd >= 0) {
            cur = Adopt(fd);
            spelled = part;
            return DosError::None;
        }
        // ENOTDIR or ELOOP: a link, or no directory at all, which the look below tells apart.
        if (errno == EACCES) return DosError::AccessDenied;
        if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) return DosErrorFromErrno(errno);
        missing = errno == ENOENT;
    }
    std::optional<std::string> found = part;
    if (missing) {
        DosError listed = DosError::None;
        found = FindByListing(cur, part, listed);
        if (!found) return listed != DosError::None ? listed : DosError::PathNotFound;
    }
    int links = 0;
    const Step s = Lookup(cur, *found, links);
    if (s.error == RefusedLink) return DosError::AccessDenied;
    if (s.error == EACCES) return DosError::AccessDenied;
    if (s.error != 0 || !S_ISDIR(s.st.st_mode)) return DosError::PathNotFound;
    const int fd = OpenDirectoryAt(s.dir->fd, s.name.c_str());
    if (fd < 0) return errno == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
    DirectoryRef next = Adopt(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_ino != s.st.st_ino || st.st_dev != s.st.st_dev) return DosError::AccessDenied;
    cur = std::move(next);
    spelled = *found;
    return DosError::None;
}

// Fills in what the looked-up name `s` in `dir` stands for.
void Describe(Walked& w, const DirectoryRef& dir, const Step& s) {
    if (s.error == ENOENT || s.error == ENOTDIR || s.error == ELOOP) {
        // A name with nothing under it, or a link that leads nowhere.
        struct stat own {};
        if (fstatat(dir->fd, w.at->name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0) {
            w.entry.named = true;
            w.entry.link = S_ISLNK(own.st_mode);
        }
        return;
    }
    if (s.error == EACCES && !s.link) {
        w.error = DosError::AccessDenied;
        return;
    }
    w.entry.named = true;
    w.entry.link = s.link;
    if (s.error != 0) {
        // Refused by the rule (or past a directory that may not be entered): there, but no
        // ordinary file to open and no directory to enter.
        w.entry.exists = true;
        w.entry.refused = true;
        return;
    }
    w.at->targetDir = s.dir;
    w.at->targetName = s.name;
    w.at->target = s.st;
    w.entry.exists = true;
    w.entry.directory = S_ISDIR(s.st.st_mode);
    w.entry.ordinary = S_ISREG(s.st.st_mode);
    w.entry.readOnly = (s.st.st_mode & S_IWUSR) == 0;
}

// The last component in `dir`.
Walked FindLast(const DirectoryRef& dir, const std::string& part) {
    Walked w;
    w.at = std::make_shared<host::Location>();
    w.at->dir = dir;
    w.at->name = part;
    if (part.empty() || HasWildcards(part)) return w;
    int links = 0;
    Step s = Lookup(dir, part, links);
    if (s.error == ENOENT && IsPlainName(part)) {
        DosError listed = DosError::None;
        const std::optional<std::string> found = FindByListing(dir, part, listed);
        if (!found && listed != DosError::None) {
            w.error = listed;
            return w;
        }
        if (!found) return w;
        w.at->name = *found;
        links = 0;
        s = Lookup(dir, *found, links);
    }
    Describe(w, dir, s);
    return w;
}

Walked Walk(const std::string& root, const std::vector<std::string>& parts, bool again);

}  // namespace

int OpenAt(const DirectoryRef& dir, const std::string& name, int flags, mode_t mode) {
    return openat(dir->fd, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int ReadableDirectory(const DirectoryRef& dir) { return openat(dir->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

Walked WalkDos(const std::string& root, const std::vector<std::string>& parts) { return Walk(root, parts, false); }

namespace {

Walked Walk(const std::string& root, const std::vector<std::string>& parts, bool again) {
    Walked failed;
    failed.path = root;
    for (const std::string& p : parts) failed.path = JoinHost(failed.path, p);
    const size_t dirs = parts.empty() ? 0 : parts.size() - 1;
    DirectoryRef cur;
    std::string path;
    size_t i = FirstNotKept(root, parts, dirs, cur, path);
    if (!cur) {
        failed.error = errno == EMFILE || errno == ENFILE ? DosError::TooManyOpenFiles : DosError::PathNotFound;
        return failed;
    }
    if (parts.empty()) {
        // The root itself: its entry "." in itself.
        Walked w = FindLast(cur, ".");
        w.entry.named = true;
        w.path = path;
        return w;
    }
#ifdef RESOLVE_NO_SYMLINKS
    if (DirectoryRef run = EnterPlainRun(cur, parts, i, dirs)) {
        std::string joined;
        for (size_t k = i; k < dirs; ++k) joined += (k > i ? "/" : "") + parts[k];
        path = JoinHost(path, joined);
        Keep(KeyOf(root, parts, dirs), {run, cur, joined, false, path});
        cur = std::move(run);
        i = dirs;
    }
#endif
    for (; i < dirs; ++i) {
        DirectoryRef parent = cur;
        std::string spelled;
        if (const DosError e = EnterOne(cur, parts[i], spelled); e != DosError::None) {
            failed.error = e;
            return failed;
        }
        path = JoinHost(path, spelled);
        Keep(KeyOf(root, parts, i + 1), {cur, parent, spelled, false, path});
    }
    Walked w = FindLast(cur, parts.back());
    w.path = JoinHost(path, w.at->name);
    // A name missing from a directory that was removed meanwhile: walk again, from the root.
    if (!w.entry.named && !again && Vanished(cur)) {
        std::erase_if(KeptDirectories(), [&](const auto& e) { return e.second.dir == cur; });
        return Walk(root, parts, true);
    }
    return w;
}

}  // namespace

void KeepEntered(const std::string& root, const std::vector<std::string>& parts, const DirectoryRef& dir) {
    if (!dir) return;
    std::string path = root;
    for (const std::string& p : parts) path = JoinHost(path, p);
    Keep(KeyOf(root, parts, parts.size()), {dir, nullptr, {}, true, path});
}

bool NothingKept() { return KeptDirectories().empty(); }

void ForgetWalked() { KeptDirectories().clear(); }

}  // namespace platform::posix::walk
