// The module directory on POSIX: walked one component at a time from an opened directory,
// and every name in it taken relative to its descriptor, so that nobody who may change the
// directory (its owner, the board's user) can turn a later step onto another file.
#include "platform/program_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/posix/system_paths.h"
#include "platform/program_query.h"

namespace platform {

// Owns the directory's descriptor; `path` serves the messages and the system-path test, while the
// work itself goes by `fd`. Copying is off, since two owners would close one descriptor twice.
struct HostDirectory::State {
    int fd = -1;
    std::string path;
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (fd >= 0) close(fd);
    }
};

namespace {

#ifdef O_PATH
// O_PATH asks for search permission only, so the way may lead through directories that cannot be
// listed. O_NOFOLLOW with O_DIRECTORY makes a link fail to open, which sends it through the owner
// test in FollowLink.
constexpr int WalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int WalkFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int MaxLinks = 40;  // as the kernel's own walk
constexpr auto LockWait = std::chrono::seconds(10);

HostStatus Failed(const std::string& what, int error) { return HostStatus::Failure(what + ": " + std::strerror(error)); }

// A directory on the way: its descriptor (owned) and its real path.
struct Place {
    int fd = -1;
    std::string path;
    Place() = default;
    Place(int f, std::string p) : fd(f), path(std::move(p)) {}
    Place(Place&& o) noexcept : fd(std::exchange(o.fd, -1)), path(std::move(o.path)) {}
    Place& operator=(Place&& o) noexcept {
        if (this != &o) {
            if (fd >= 0) close(fd);
            fd = std::exchange(o.fd, -1);
            path = std::move(o.path);
        }
        return *this;
    }
    ~Place() {
        if (fd >= 0) close(fd);
    }
};

// The root gets no second slash: / and srv give /srv, where //srv would not match the comparisons
// in IsSystemPath.
std::string Join(const std::string& dir, std::string_view name) {
    std::string joined = dir;
    if (!joined.ends_with('/')) joined += '/';
    joined.append(name);
    return joined;
}

std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Empty parts are dropped, so /srv//bbs/ gives srv and bbs, and / gives none. A leading slash
// leaves no trace here; Start acts on it.
std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The real path that the components from `next` on would give, made from `at`: none of
// them exists yet, so none is a link.
std::string PathToBe(const std::string& at, const std::vector<std::string>& parts, size_t next) {
    std::string path = at;
    for (size_t i = next; i < parts.size(); ++i) {
        if (parts[i] == ".") continue;
        path = parts[i] == ".." ? Parent(path) : Join(path, parts[i]);
    }
    return path;
}

// Declared ahead because FollowLink walks a link's target through it, while it reaches FollowLink
// itself by way of Step. `links` is one count shared by all these nested walks.
HostStatus WalkFrom(Place& at, std::string_view path, bool make, int& links);

HostStatus Start(std::string_view path, Place& at) {
    if (path.starts_with('/')) {
        at = Place(open("/", WalkFlags), "/");
        return at.fd < 0 ? Failed("/", errno) : HostStatus{};
    }
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return Failed("the current directory", errno);
    at = Place(open(".", WalkFlags), cwd);
    return at.fd < 0 ? Failed(cwd, errno) : HostStatus{};
}

// A directory made for the board: as root it takes the owner and group of its parent, as a
// directory beside the board's own files should.
HostStatus MakeDirectory(Place& at, const std::string& name) {
    // EEXIST means the name appeared after Step found it missing; the open below then decides, and
    // with O_NOFOLLOW it refuses a link.
    if (mkdirat(at.fd, name.c_str(), 0777) != 0 && errno != EEXIST) return Failed(Join(at.path, name), errno);
    // Opened for reading, not with O_PATH, since fchown does not accept an O_PATH descriptor.
    const int fd = openat(at.fd, name.c_str(), DirectoryFlags);
    if (fd < 0) return Failed(Join(at.path, name), errno);
    Place made(fd, Join(at.path, name));
    struct stat parent {};
    if (geteuid() == 0 && (fstat(at.fd, &parent) != 0 || fchown(made.fd, parent.st_uid, parent.st_gid) != 0))
        return Failed(made.path, errno);
    at = std::move(made);
    return {};
}

// A link on the way, followed only when root made it or its owner owns what it leads to.
HostStatus FollowLink(Place& at, const std::string& name, const struct stat& linkStat, int& links) {
    // 40 links pass and the 41st ends the walk, so links that lead round in a circle come to an
    // end.
    if (++links > MaxLinks) return Failed(Join(at.path, name), ELOOP);
    // One byte more than the link reported. A target that fills the buffer has grown since and may
    // be cut short: with a reported size of 8, 8 bytes are accepted and 9 refused.
    std::string target(static_cast<size_t>(linkStat.st_size) + 1, '\0');
    const ssize_t n = readlinkat(at.fd, name.c_str(), target.data(), target.size());
    if (n < 0) return Failed(Join(at.path, name), errno);
    if (static_cast<size_t>(n) >= target.size()) return Failed(Join(at.path, name), ENAMETOOLONG);
    target.resize(static_cast<size_t>(n));
    // A relative target starts at the directory holding the link. Working on a duplicate leaves
    // `at` where it was until the owner test has passed.
    Place to(dup(at.fd), at.path);
    if (to.fd < 0) return Failed(at.path, errno);
    if (target.starts_with('/'))
        if (HostStatus s = Start(target, to); !s.ok()) return s;
    // `make` is false here: what a link leads to must exist already, and no directory is made
    // through it.
    if (HostStatus walked = WalkFrom(to, target, false, links); !walked.ok()) return walked;
    struct stat reached {};
    if (fstat(to.fd, &reached) != 0) return Failed(to.path, errno);
    // The owner is compared with that of the directory finally reached, after any further links. A
    // link of user 1000 to a directory of user 1000 is followed, one to a directory of user 0 is
    // not.
    if (linkStat.st_uid != 0 && linkStat.st_uid != reached.st_uid)
        return HostStatus::Failure(Join(at.path, name) + ": a link whose owner (user " + std::to_string(linkStat.st_uid) +
                                   ") does not own " + to.path + ", where it leads: it is not followed");
    at = std::move(to);
    return {};
}

HostStatus Step(Place& at, const std::vector<std::string>& parts, size_t i, bool make, int& links) {
    const std::string& name = parts[i];
    if (name == ".") return {};
    if (name == "..") {
        const int fd = openat(at.fd, "..", WalkFlags);
        if (fd < 0) return Failed(Parent(at.path), errno);
        at = Place(fd, Parent(at.path));
        return {};
    }
    const int fd = openat(at.fd, name.c_str(), WalkFlags);
    if (fd >= 0) {
        at = Place(fd, Join(at.path, name));
        return {};
    }
    const int error = errno;
    if (error == ENOENT && make) {
        // The whole remaining path is judged before this directory is made, not just the next
        // name. With bbs missing, a walk to /usr/share/bbs/x stops here, before mkdirat.
        const std::string toBe = PathToBe(at.path, parts, i);
        if (posix::IsSystemPath(toBe)) return {HostStatus::Kind::SystemDirectory, toBe};
        return MakeDirectory(at, name);
    }
    struct stat entry {};
    // A link shows as ELOOP or ENOTDIR depending on the system, and a plain file gives ENOTDIR
    // too, so the entry's own type decides.
    if ((error == ELOOP || error == ENOTDIR) && fstatat(at.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(entry.st_mode))
        return FollowLink(at, name, entry, links);
    return Failed(Join(at.path, name), error);
}

HostStatus WalkFrom(Place& at, std::string_view path, bool make, int& links) {
    const std::vector<std::string> parts = Components(path);
    for (size_t i = 0; i < parts.size(); ++i)
        if (HostStatus step = Step(at, parts, i, make, links); !step.ok()) return step;
    return {};
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in the directory is the open file `fd` (and no link put in its place).
bool NameIsFile(int dirFd, const std::string& name, int fd) {
    struct stat byName {};
    struct stat opened {};
    // AT_SYMLINK_NOFOLLOW takes a link's own inode, so even a link to the very same file does not
    // count as the file.
    return fstatat(dirFd, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
           SameFile(byName, opened);
}

HostStatus CopyBytes(int from, int to, const std::string& what) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failed("reading for " + what, errno);
        if (n == 0) return {};
        // A write may take less than it was offered: after 4096 of 65536 bytes the next one offers
        // the other 61440.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return Failed("writing " + what, errno);
            done += w;
        }
    }
}

// Owner first: a change of owner clears the set-id bits, which the mode then puts back.
HostStatus GiveRights(int fd, const struct stat* old, const std::string& what) {
    // A new program gets 0755 whatever the umask is, since fchmod does not apply it. For a
    // replaced one, the mask 07777 below carries over set-id and sticky bits with the permissions.
    if (old == nullptr) return fchmod(fd, 0755) == 0 ? HostStatus{} : Failed("setting the mode of " + what, errno);
    if (geteuid() == 0 && fchown(fd, old->st_uid, old->st_gid) != 0) return Failed("setting the owner of " + what, errno);
    if (fchmod(fd, old->st_mode & 07777) != 0) return Failed("setting the mode of " + what, errno);
    return {};
}

// Writes the new program under `temp` and renames it over `name`; `out` is the new file.
HostStatus WriteAndRename(int dirFd, const std::string& dirPath, int source, int out, const std::string& name,
                          const std::string& temp, const struct stat* old) {
    const std::string what = Join(dirPath, temp);
    if (HostStatus s = CopyBytes(source, out, what); !s.ok()) return s;
    if (HostStatus s = GiveRights(out, old, what); !s.ok()) return s;
    // The contents are flushed before the rename, so that a crash does not leave the name on a
    // half-written program.
    if (fsync(out) != 0) return Failed("flushing " + what, errno);
    const std::string swapped = ": the directory's owner put another file under its name meanwhile";
    // Checked on both sides of the rename, because renameat goes by name: a file put under `temp`
    // just after this test would be moved into place, and the second test finds that.
    if (!NameIsFile(dirFd, temp, out)) return HostStatus::Failure(what + swapped + "; nothing was replaced");
    if (renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) return Failed("renaming " + what, errno);
    if (!NameIsFile(dirFd, name, out)) return HostStatus::Failure(Join(dirPath, name) + swapped);
    return {};
}

}  // namespace

namespace posix {

// Expects an absolute path without dots or a closing slash, as the walk builds it. /srv counts as
// the system's and /srv/bbs does not; /usr/local/bin does, /usr/local/bbs does not, and
// /usr/share/bbs does through its tree.
bool IsSystemPath(std::string_view path) {
    static constexpr std::string_view Top[] = {"bin",  "boot",   "dev",   "etc", "home", "lib",  "lib32",
                                               "lib64", "libx32", "media", "mnt", "opt",  "proc", "root",
                                               "run",  "sbin",   "srv",   "sys", "tmp",  "usr",  "var"};
    // Whole trees of the system's own: nothing in them is a board's.
    static constexpr std::string_view Trees[] = {"bin",    "boot", "dev",  "etc", "lib", "lib32",
                                                 "lib64",  "libx32", "proc", "sbin", "sys", "usr"};
    static constexpr std::string_view Local[] = {"bin", "etc", "games", "include", "lib", "lib64",
                                                 "libexec", "man", "sbin", "share", "src"};
    auto in = [](const auto& list, std::string_view name) {
        for (std::string_view entry : list)
            if (entry == name) return true;
        return false;
    };
    if (path == "/") return true;
    const size_t last = path.rfind('/');
    const std::string_view parent = path.substr(0, last);
    const std::string_view name = path.substr(last + 1);
    const size_t second = path.find('/', 1);
    const std::string_view first = path.substr(1, second == std::string_view::npos ? std::string_view::npos : second - 1);
    if (parent.empty()) return in(Top, name);
    if (parent == "/usr" || parent == "/var") return true;
    if (parent == "/usr/local") return in(Local, name);
    // Must come before the tree test, whose "usr" would claim everything below /usr/local too.
    if (path.starts_with("/usr/local/")) return false;
    return in(Trees, first);
}

}  // namespace posix

HostDirectory::HostDirectory() : state(new State) {}
void HostDirectory::StateDeleter::operator()(State* gone) const { delete gone; }

// Walks to the directory and hands it over in `out`, which is touched only once the last open has
// succeeded, so a failed walk leaves it as it was.
HostStatus HostDirectory::Open(std::string_view path, bool make, HostDirectory& out) {
    if (path.empty()) return Failed("\"\"", ENOENT);
    Place at;
    if (HostStatus s = Start(path, at); !s.ok()) return s;
    int links = 0;
    if (HostStatus s = WalkFrom(at, path, make, links); !s.ok()) return s;
    // The walk holds a search-only descriptor; the listing, the lock and the flush need one
    // opened for reading.
    const int fd = openat(at.fd, ".", DirectoryFlags);
    if (fd < 0) return Failed(at.path, errno);
    out = HostDirectory();
    out.state->fd = fd;
    out.state->path = at.path;
    return {};
}

const std::string& HostDirectory::Path() const { return state->path; }

bool HostDirectory::IsSystemDirectory() const { return posix::IsSystemPath(state->path); }

bool HostDirectory::OwnedBySystem() const {
    struct stat st {};
    return fstat(state->fd, &st) != 0 || st.st_uid == 0;
}

bool HostDirectory::SameAs(const HostDirectory& other) const {
    struct stat a {};
    struct stat b {};
    return fstat(state->fd, &a) == 0 && fstat(other.state->fd, &b) == 0 && SameFile(a, b);
}

// A lock on the directory's own descriptor. Where the file system keeps no such locks (some
// network shares), the work goes on without one: a second run at the same time then finds
// its new file taken away and says so.
HostStatus HostDirectory::Lock() {
    // flock has no time limit of its own, so the lock is tried without blocking, about every 100
    // ms, until 10 s are up. Once taken, it is held until `state` closes the descriptor.
    const auto until = std::chrono::steady_clock::now() + LockWait;
    while (flock(state->fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return {};
        if (std::chrono::steady_clock::now() >= until)
            return HostStatus::Failure(state->path + ": another vosk-setup has been at work there for 10 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

std::vector<std::string> HostDirectory::Names() const {
    std::vector<std::string> names;
    // A fresh open gives the listing a read position of its own, and closedir can close it without
    // touching the descriptor that holds the lock.
    const int fd = openat(state->fd, ".", DirectoryFlags);
    if (fd < 0) return names;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

EntryKind HostDirectory::Kind(std::string_view name) const {
    struct stat st {};
    // Only ENOENT means Missing. A lookup that fails for another reason, a link, a directory and a
    // file with a second hard link all come out as Other.
    if (fstatat(state->fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Other;
    return S_ISREG(st.st_mode) && st.st_nlink == 1 ? EntryKind::OrdinaryFile : EntryKind::Other;
}

HostStatus HostDirectory::Remove(std::string_view name) const {
    if (unlinkat(state->fd, std::string(name).c_str(), 0) == 0) return {};
    const int error = errno;
    struct stat st {};
    if (fstatat(state->fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        return {HostStatus::Kind::Kept, {}};
    return Failed(Join(state->path, name), error);
}

// Copies the program `name` out of `from` into this directory by way of `temp`, so the name goes
// from the old file to the complete new one in a single rename. `replaced` tells whether an entry
// was there before, even when the call fails after that lookup.
HostStatus HostDirectory::PlaceProgram(const HostDirectory& from, std::string_view nameView,
                                       std::string_view tempView, std::string_view, bool& replaced) const {
    const std::string name(nameView);
    const std::string temp(tempView);
    const int dirFd = state->fd;
    const int source = openat(from.state->fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return Failed(Join(from.state->path, name), errno);
    struct stat old {};
    replaced = fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A rename would replace only the link itself, or one of several hard links, and leave the
    // other names on the old program.
    if (replaced && (!S_ISREG(old.st_mode) || old.st_nlink != 1)) {
        close(source);
        return HostStatus::Failure(Join(state->path, name) + " is a link or no ordinary file");
    }
    // O_EXCL insists on making a new file, so nothing already under `temp` is written to. Mode
    // 0600 keeps it to its owner until GiveRights.
    const int out = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        close(source);
        if (error == EEXIST) return {HostStatus::Kind::NameTaken, Join(state->path, temp)};
        return Failed("creating " + Join(state->path, temp), error);
    }
    HostStatus placed = WriteAndRename(dirFd, state->path, source, out, name, temp, replaced ? &old : nullptr);
    // A new file that did not get its name is taken away again, if the name is still its.
    if (!placed.ok() && NameIsFile(dirFd, temp, out)) unlinkat(dirFd, temp.c_str(), 0);
    close(source);
    if (close(out) != 0 && placed.ok()) return Failed("closing " + Join(state->path, name), errno);
    return placed;
}

HostStatus HostDirectory::Flush() const {
    // Makes the renames and removals themselves last through a crash. EINVAL comes from file
    // systems that cannot flush a directory and counts as done.
    if (fsync(state->fd) != 0 && errno != EINVAL) return Failed("flushing " + state->path, errno);
    return {};
}

HostStatus OpenProgramDirectory(HostDirectory& out) {
    const std::string self = ProgramHostPath();
    if (self.empty()) return HostStatus::Failure("this program's own path cannot be read");
    return HostDirectory::Open(Parent(self), false, out);
}

}  // namespace platform
