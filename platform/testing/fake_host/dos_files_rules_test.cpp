// The DOS file service's rules over the in-memory host: which error, in which order, what the
// extended error keeps, and what the call leaves of the tree, for cases a real disk seldom
// gives (a full disk, a refused share, a host call that fails, a full handle table).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/testing/fake_host/fake_host.h"

namespace platform {
namespace {

namespace fake = fake_host;
using E = DosError;

// The board every case starts from.
void MakeBoard() {
    // Paths here are the exact spellings the snapshots use as keys, so a case that erases or sets
    // an entry must spell it as it is added here. Names such as NONE.DAT, NODIR and drive Q: are
    // left out on purpose of this board: the cases use them as missing, and adding one would
    // change the error they expect.
    fake::AddDirectory("C:\\BOARD");
    fake::AddFile("C:\\BOARD\\LIST.DAT", "list");
    fake::AddFile("C:\\BOARD\\RO.DAT", "ro", attr::ReadOnly);
    fake::AddFile("C:\\BOARD\\HIDDEN.DAT", "hidden", attr::Hidden);
    fake::AddFile("C:\\BOARD\\SYS.DAT", "sys", attr::System);
    fake::AddDirectory("C:\\BOARD\\SUB");
    fake::AddFile("C:\\BOARD\\SUB\\IN.DAT", "in");
    // LINK.DAT reaches the same file as LIST.DAT, which lets the sharing test open one file under
    // two names. DANGLING.DAT leads to GONE.DAT, which is not on the board, so the name is taken
    // although nothing can be read through it.
    fake::AddLink("C:\\BOARD\\LINK.DAT", "C:\\BOARD\\LIST.DAT");
    fake::AddLink("C:\\BOARD\\DANGLING.DAT", "C:\\BOARD\\GONE.DAT");
    fake::AddDirectory("C:\\ELSE");
    fake::AddFile("C:\\ELSE\\X.DAT", "x");
    // The last argument marks a link that the cases expect to be refused: opening it or changing
    // directory through it gives AccessDenied, although X.DAT is there.
    fake::AddLink("C:\\BOARD\\AWAY.DAT", "C:\\ELSE\\X.DAT", true);
    fake::AddDevice("C:\\BOARD\\FIFO");
    // With D: present, a rename or replace from C: to it fails as NotSameDevice; with no such
    // drive the cases could not tell that from InvalidDrive.
    fake::AddDrive('D');
    fake::AddFile("D:\\OTHER.DAT", "other");
}

// What a call gave: its code and the extended error kept with it.
struct Outcome {
    DosError error = DosError::None;
    DosError extended = DosError::None;
};

// A bare code carries no separate reason, so both fields get the same value. A call whose extended
// error differs from its code has to come through the DosResult overload below.
Outcome Of(DosError e) { return {e, e}; }
template <class T>
Outcome Of(const DosResult<T>& r) {
    // Success leaves both fields at None, and Failure() is read only when there is a failure.
    if (r.ok()) return {};
    return {r.Failure().error, r.Failure().extended};
}
// An open or create: the handle it gave is closed again, so only its code counts.
Outcome Opened(const DosResult<DosHandle>& r) {
    // Run expects no host file open once a call is over, so a successful open must be closed here,
    // or its case would fail on the count and not on its code.
    if (r.ok()) {
        EXPECT_EQ(DosClose(r.Value()), E::None);
    }
    return Of(r);
}

// Cases are filled in by position. One that gives a `change` must therefore also write out
// `extended` and `prepare`, which is why the tables hold `E::None, [] {}` before the last lambda.
struct Case {
    const char* what;
    std::function<Outcome()> call;
    DosError error;
    // Because None stands for "the same", a case cannot ask for a failure whose extended error is
    // None.
    DosError extended = DosError::None;  // None: the same as `error`
    // Runs on the fresh board before the snapshot is taken, so whatever it sets up counts as the
    // starting state and not as a change made by the call.
    std::function<void()> prepare = [] {};
    // What the call changes in the tree; none: a failing call leaves it as it was.
    std::function<void(fake::Tree&)> change = [](fake::Tree&) {};
};

class DosRules : public ::testing::Test {
protected:
    // Tests that do not go through Run start from this board; Run builds a new one for each case
    // as well.
    void SetUp() override {
        fake::Reset();
        MakeBoard();
    }
    // Some tests end with handles still open, the one that fills the handle table among them. They
    // rely on the resets here and in SetUp to clear up before the next test.
    void TearDown() override { fake::Reset(); }

    // The order of steps matters: build the board, prepare it, take the snapshot, then make the
    // call. Since each case gets its own board, cases can be added, removed or moved without
    // affecting one another.
    static void Run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            fake::Reset();
            MakeBoard();
            c.prepare();
            fake::Tree expected = fake::Snapshot();
            // The edit is made to the copy and not to the host. A failing case leaves the copy
            // alone, so a call that returned the right error after touching the tree would still
            // fail the comparison below.
            c.change(expected);
            const Outcome got = c.call();
            // For example, AccessDenied with None expects AccessDenied in both fields,
            // AccessDenied with SharingViolation expects that pair, and a success expects None
            // twice.
            const DosError extended = c.extended == E::None ? c.error : c.extended;
            EXPECT_EQ(got.error, c.error);
            EXPECT_EQ(got.extended, extended);
            // The stored extended error is compared after failures only: a successful call may
            // leave an older value in place, as the full-disk test below shows.
            if (c.error != E::None) {
                EXPECT_EQ(DosExtendedError(), extended);
            }
            EXPECT_EQ(fake::Snapshot(), expected);
            // This covers failing calls too: one that opened the host file before it was refused
            // must have closed it again. A hold set up by Hold is not part of this count.
            EXPECT_EQ(fake::OpenFiles(), 0) << "a host file left open";
        }
    }
};

// Stands in for another holder of the file. `refusal` is the reason a refused open is expected to
// keep as its extended error, while its main code is AccessDenied.
void Hold(const char* path, ShareAccess access, ShareDeny deny, DosError refusal = E::SharingViolation) {
    fake::HoldOpen(path, {access, deny}, refusal);
}

TEST_F(DosRules, OpenGivesEachRefusalItsError) {
    using namespace openmode;
    // The outer lambda only builds the call; Run makes it later, once the board is ready. Capture
    // by value is needed because `name` and `mode` are parameters that are gone by then.
    const auto open = [](const char* name, uint8_t mode) { return [=] { return Opened(DosOpen(name, mode)); }; };
    // The mode is checked before the path, so access code 3 on a missing file gives InvalidAccess
    // and not FileNotFound. The sharing code sits in the high half of the byte: 0x50 holds 5
    // there. A link to an ordinary file opens for reading but is refused for writing.
    Run({
        {"a file", open("C:\\BOARD\\LIST.DAT", Read), E::None},
        {"letter case aside", open("c:/board/list.dat", ReadWrite), E::None},
        {"a missing file", open("C:\\BOARD\\NONE.DAT", Read), E::FileNotFound},
        {"a missing directory", open("C:\\NODIR\\LIST.DAT", Read), E::PathNotFound},
        {"a file on the way", open("C:\\BOARD\\LIST.DAT\\X", Read), E::PathNotFound},
        {"no such drive", open("Q:\\LIST.DAT", Read), E::InvalidDrive},
        {"a wildcard", open("C:\\BOARD\\*.DAT", Read), E::FileNotFound},
        {"a directory", open("C:\\BOARD\\SUB", Read), E::AccessDenied},
        {"the root", open("C:\\", Read), E::AccessDenied},
        {"a device", open("C:\\BOARD\\FIFO", Read), E::AccessDenied},
        {"read-only, to read", open("C:\\BOARD\\RO.DAT", Read), E::None},
        {"read-only, to write", open("C:\\BOARD\\RO.DAT", Write), E::AccessDenied},
        {"read-only, to read and write", open("C:\\BOARD\\RO.DAT", ReadWrite), E::AccessDenied},
        {"a link, to read", open("C:\\BOARD\\LINK.DAT", Read), E::None},
        {"a link, to write", open("C:\\BOARD\\LINK.DAT", ReadWrite), E::AccessDenied},
        {"a link the walk refuses", open("C:\\BOARD\\AWAY.DAT", Read), E::AccessDenied},
        {"a link to nothing", open("C:\\BOARD\\DANGLING.DAT", Read), E::FileNotFound},
        {"access code 3", open("C:\\BOARD\\LIST.DAT", 3), E::InvalidAccess},
        {"sharing code 5", open("C:\\BOARD\\LIST.DAT", 0x50), E::InvalidAccess},
        {"a bad code before a missing file", open("C:\\BOARD\\NONE.DAT", 3), E::InvalidAccess},
    });
}

// A refused share is access denied, with the reason (32, or 33 for locked bytes) kept as the
// extended error, both in the result and for function 59h.
TEST_F(DosRules, OpenRefusedForSharingKeepsTheReason) {
    using namespace openmode;
    const auto open = [](uint8_t mode) { return [=] { return Opened(DosOpen("C:\\BOARD\\LIST.DAT", mode)); }; };
    // Returns a `prepare` step, so the hold is placed after Run has reset the host; a hold placed
    // while the table is being built would be wiped.
    const auto held = [](ShareAccess a, ShareDeny d, DosError refusal = E::SharingViolation) {
        return [=] { Hold("C:\\BOARD\\LIST.DAT", a, d, refusal); };
    };
    using A = ShareAccess;
    using D = ShareDeny;
    // Sharing is checked both ways. A holder that denies writing refuses a new writer, and a new
    // open that denies writing is refused beside a holder that already writes. A mode with no deny
    // flag, such as plain ReadWrite, is compatibility mode: it goes with another compatibility
    // holder, but a compatibility holder refuses a deny-none open.
    Run({
        {"held deny-write, opened to write", open(Write | DenyNone), E::AccessDenied, E::SharingViolation,
         held(A::Read, D::Write)},
        {"held deny-write, opened to read", open(Read | DenyNone), E::None, E::None, held(A::Read, D::Write)},
        {"held deny-all, opened to read", open(Read | DenyNone), E::AccessDenied, E::SharingViolation,
         held(A::Read, D::All)},
        {"held to write, opened deny-write", open(Read | DenyWrite), E::AccessDenied, E::SharingViolation,
         held(A::Write, D::None)},
        {"held deny-none both ways", open(ReadWrite | DenyNone), E::None, E::None, held(A::ReadWrite, D::None)},
        {"held in compatibility mode, opened deny-none", open(Read | DenyNone), E::AccessDenied,
         E::SharingViolation, held(A::Read, D::Compat)},
        {"compatibility beside compatibility", open(ReadWrite), E::None, E::None, held(A::ReadWrite, D::Compat)},
        {"bytes locked by the holder", open(Read | DenyNone), E::AccessDenied, E::LockViolation,
         held(A::ReadWrite, D::Read, E::LockViolation)},
        // Compatibility mode on a read-only file reads as deny-write.
        {"read-only file in compatibility mode beside a writer", [] { return Opened(DosOpen("C:\\BOARD\\RO.DAT", Read)); },
         E::AccessDenied, E::SharingViolation, [] { Hold("C:\\BOARD\\RO.DAT", A::Write, D::None); }},
    });
}

// Within this process the same rules stand between two of its own opens.
TEST_F(DosRules, TwoOpensOfOneProcessShareByTheSameRules) {
    // The first open goes by LIST.DAT and the second by LINK.DAT, so the refusal shows that
    // sharing is judged by the file reached and not by the name given.
    const DosResult<DosHandle> first = DosOpen("C:\\BOARD\\LIST.DAT", openmode::ReadWrite | openmode::DenyAll);
    ASSERT_TRUE(first.ok());
    const DosResult<DosHandle> second = DosOpen("C:\\BOARD\\LINK.DAT", openmode::Read | openmode::DenyNone);
    EXPECT_EQ(second.Error(), E::AccessDenied);
    EXPECT_EQ(DosExtendedError(), E::SharingViolation);
    EXPECT_EQ(DosClose(first.Value()), E::None);
    // The very open that was refused now succeeds, so it was the first handle that stood in its
    // way, and closing that handle lifted its deny-all.
    const DosResult<DosHandle> after = DosOpen("C:\\BOARD\\LINK.DAT", openmode::Read | openmode::DenyNone);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(DosClose(after.Value()), E::None);
}

// In a snapshot a file reads as its attributes in brackets, then a colon and its contents.
// "file[0]:" is thus an empty file with no attributes, and "file[2]:" an empty hidden one.
TEST_F(DosRules, CreateRefusesWhatItMustNotEmptyOrWriteThrough) {
    const auto create = [](const char* name) { return [=] { return Opened(DosCreate(name, 0)); }; };
    // Passing Hidden makes the attributes visible in the snapshot, which shows that create-new
    // applies the ones it is given.
    const auto createNew = [](const char* name) { return [=] { return Opened(DosCreateNew(name, attr::Hidden)); }; };
    // The same obstacle gets different codes from the two calls: over a directory or a dangling
    // link, create gives AccessDenied and create-new gives FileExists. A new name keeps the letter
    // case it was typed in, while an existing file keeps its old spelling.
    Run({
        {"an existing file is emptied", create("C:\\BOARD\\LIST.DAT"), E::None, E::None, [] {},
         [](fake::Tree& t) { t["C:\\BOARD\\LIST.DAT"] = "file[0]:"; }},
        {"a new file", create("C:\\BOARD\\New.Dat"), E::None, E::None, [] {},
         [](fake::Tree& t) { t["C:\\BOARD\\New.Dat"] = "file[0]:"; }},
        {"read-only", create("C:\\BOARD\\RO.DAT"), E::AccessDenied},
        {"a directory", create("C:\\BOARD\\SUB"), E::AccessDenied},
        {"the root", create("C:\\"), E::AccessDenied},
        {"a link", create("C:\\BOARD\\LINK.DAT"), E::AccessDenied},
        {"a link to nothing", create("C:\\BOARD\\DANGLING.DAT"), E::AccessDenied},
        {"a missing directory", create("C:\\NODIR\\NEW.DAT"), E::PathNotFound},
        {"a wildcard", create("C:\\BOARD\\NEW?.DAT"), E::PathNotFound},
        // The file is emptied only once sharing has let the open through.
        {"held by another", create("C:\\BOARD\\LIST.DAT"), E::AccessDenied, E::SharingViolation,
         [] { Hold("C:\\BOARD\\LIST.DAT", ShareAccess::Read, ShareDeny::None); }},
        {"create-new, a free name, hidden", createNew("C:\\BOARD\\Fresh.Dat"), E::None, E::None, [] {},
         [](fake::Tree& t) { t["C:\\BOARD\\Fresh.Dat"] = "file[2]:"; }},
        {"create-new over a file", createNew("C:\\BOARD\\list.dat"), E::FileExists},
        {"create-new over a directory", createNew("C:\\BOARD\\SUB"), E::FileExists},
        {"create-new over a link to nothing", createNew("C:\\BOARD\\DANGLING.DAT"), E::FileExists},
        {"create-new in a missing directory", createNew("C:\\NODIR\\NEW.DAT"), E::PathNotFound},
    });
}

// A create whose last host step fails gives that failure and lets go of the host file: the
// handle is not lost to the table.
TEST_F(DosRules, CreateThatTheHostFailsHalfwayKeepsNoFileOpen) {
    // A.DAT is not on the board, so each step first makes the file and then fails in a later host
    // call. The cut is tried with plain create alone, the attributes with both.
    const struct {
        fake::Call call;
        bool createNew;
    } steps[] = {{fake::Call::CutHere, false}, {fake::Call::SetCreatedAttributes, false},
                 {fake::Call::SetCreatedAttributes, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(fake::NameOf(step.call));
        fake::FailCall(step.call, 1, E::WriteFault);
        const DosResult<DosHandle> h = step.createNew ? DosCreateNew("C:\\BOARD\\A.DAT", 0) : DosCreate("C:\\BOARD\\A.DAT", 0);
        EXPECT_EQ(h.Error(), E::WriteFault);
        EXPECT_EQ(DosExtendedError(), E::WriteFault);
        EXPECT_EQ(fake::OpenFiles(), 0);
        // Create-new has to take back the file it made. For plain create nothing is asserted about
        // what stays on disk, so the delete below ignores its result and just clears the name for
        // the next step.
        if (step.createNew) {
            EXPECT_FALSE(fake::Contents("C:\\BOARD\\A.DAT").has_value()) << "the failed create-new made nothing";
        }
        (void)DosDelete("C:\\BOARD\\A.DAT");
    }
    // Handles are given out from the lowest free number. Had one of the three failed creates kept
    // its place in the table, this open would get 6 or more.
    const DosResult<DosHandle> next = DosOpen("C:\\BOARD\\LIST.DAT", openmode::Read);
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.Value(), 5);  // the first file handle, still free
}

TEST_F(DosRules, TheHandleTableHoldsTwoHundredFiftyFiveFiles) {
    std::vector<DosHandle> handles;
    for (int i = 0; i < 255; ++i) {
        // Deny-none with read access lets all these opens of one file stand side by side; a
        // stricter mode would run into sharing long before the table was full.
        const DosResult<DosHandle> h = DosOpen("C:\\BOARD\\LIST.DAT", openmode::Read | openmode::DenyNone);
        ASSERT_TRUE(h.ok()) << i;
        handles.push_back(h.Value());
    }
    // File handles start at 5, so 255 of them end at 5 + 254 = 259.
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 259);
    const DosResult<DosHandle> more = DosOpen("C:\\BOARD\\LIST.DAT", openmode::Read | openmode::DenyNone);
    EXPECT_EQ(more.Error(), E::TooManyOpenFiles);
    EXPECT_EQ(DosExtendedError(), E::TooManyOpenFiles);
    EXPECT_EQ(fake::OpenFiles(), 255) << "the host file of the refused open is closed";
    // A create is refused in the same way, and the count below shows that it leaves no extra host
    // file open either.
    EXPECT_EQ(DosCreate("C:\\BOARD\\NEW.DAT", 0).Error(), E::TooManyOpenFiles);
    EXPECT_EQ(fake::OpenFiles(), 255);
    // The table was filled from 5 upwards, so index 7 is handle 12. Freeing one in the middle
    // shows that the next open takes the gap.
    EXPECT_EQ(DosClose(handles[7]), E::None);
    const DosResult<DosHandle> again = DosOpen("C:\\BOARD\\LIST.DAT", openmode::Read | openmode::DenyNone);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.Value(), handles[7]);  // the lowest free handle
}

// A handle opened on C:\BOARD\LIST.DAT with `mode`, for the cases below.
DosHandle OpenList(uint8_t mode = openmode::ReadWrite) {
    // EXPECT is used because ASSERT needs a function that returns void. A failed open therefore
    // goes on to return -1, which the handle calls reject with InvalidHandle.
    const DosResult<DosHandle> h = DosOpen("C:\\BOARD\\LIST.DAT", mode);
    EXPECT_TRUE(h.ok());
    return h.ok() ? h.Value() : DosHandle{-1};
}

TEST_F(DosRules, HandleCallsCheckTheHandleAndItsAccess) {
    char buffer[8] = {};
    // Neither mode has a deny flag, so both are compatibility opens and can hold the same file
    // together.
    const DosHandle reader = OpenList(openmode::Read);
    const DosHandle writer = OpenList(openmode::Write);
    // A write of zero bytes cuts the file at the pointer, so it needs write access just like a
    // write with data.
    EXPECT_EQ(DosWrite(reader, "x", 1).Error(), E::AccessDenied);
    EXPECT_EQ(DosWrite(reader, nullptr, 0).Error(), E::AccessDenied);  // no cut either
    EXPECT_EQ(DosRead(writer, buffer, 1).Error(), E::AccessDenied);
    EXPECT_EQ(DosExtendedError(), E::AccessDenied);
    // The values lie around the edges of the table: -1, 0 and 4 are below the first file handle,
    // 100 is in range but not open, and 260 is one past the last, 259.
    for (const DosHandle bad : {DosHandle{-1}, DosHandle{0}, DosHandle{4}, DosHandle{100}, DosHandle{260}}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(DosRead(bad, buffer, 1).Error(), E::InvalidHandle);
        EXPECT_EQ(DosWrite(bad, "x", 1).Error(), E::InvalidHandle);
        EXPECT_EQ(DosSeek(bad, 0, SeekOrigin::Start).Error(), E::InvalidHandle);
        EXPECT_EQ(DosCommit(bad), E::InvalidHandle);
        EXPECT_EQ(DosClose(bad), E::InvalidHandle);
        EXPECT_EQ(DosExtendedError(), E::InvalidHandle);
    }
    // The refused writes and the refused cut must not have reached the file, so its contents are
    // checked as well as the codes.
    EXPECT_EQ(fake::Contents("C:\\BOARD\\LIST.DAT"), "list");
}

TEST_F(DosRules, TheFilePointerMovesWithReadsWritesAndSeeks) {
    const DosHandle h = OpenList();
    char buffer[8] = {};
    // The file holds "list", 4 bytes, so 2 back from the end is offset 2. The read asks for 8
    // bytes, gets the 2 that remain and leaves the pointer at 4.
    EXPECT_EQ(DosSeek(h, -2, SeekOrigin::End).Value(), 2u);
    EXPECT_EQ(DosRead(h, buffer, sizeof buffer).Value(), 2);
    EXPECT_EQ(std::string(buffer, 2), "st");
    EXPECT_EQ(DosRead(h, buffer, sizeof buffer).Value(), 0);  // the end of the file
    // A seek of 0 from the current place moves nothing and tells where the pointer is. Writing
    // "ed" there makes "listed"; the cut at offset 2 then leaves "li", which is why the end is at
    // 2 afterwards.
    EXPECT_EQ(DosSeek(h, 0, SeekOrigin::Current).Value(), 4u);
    EXPECT_EQ(DosWrite(h, "ed", 2).Value(), 2);
    EXPECT_EQ(DosSeek(h, 2, SeekOrigin::Start).Value(), 2u);
    EXPECT_EQ(DosWrite(h, nullptr, 0).Value(), 0);  // cuts the file here
    EXPECT_EQ(DosSeek(h, 0, SeekOrigin::End).Value(), 2u);
    EXPECT_EQ(DosClose(h), E::None);
    EXPECT_EQ(fake::Contents("C:\\BOARD\\LIST.DAT"), "li");
}

// The host moves a few bytes a call: the service gathers a whole read and write.
TEST_F(DosRules, ReadsAndWritesAreWholeThoughTheHostMovesLittleAtATime) {
    // With 3 bytes a call, the 10-byte write takes four host calls: 3, 3, 3 and 1. A service that
    // stopped after the first would report 3.
    fake::SetTransferLimit(3);
    const DosHandle h = OpenList();
    EXPECT_EQ(DosWrite(h, "0123456789", 10).Value(), 10);
    EXPECT_EQ(DosSeek(h, 0, SeekOrigin::Start).Value(), 0u);
    char buffer[16] = {};
    // The buffer has room for 16, so the count of 10 comes from the end of the file and not from
    // the size asked for.
    EXPECT_EQ(DosRead(h, buffer, sizeof buffer).Value(), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(DosClose(h), E::None);
}

// A full disk is no failure: the count comes back short and the extended error stays.
TEST_F(DosRules, AWriteThatFillsTheDiskComesBackShort) {
    // A transfer of 0 sets no limit per call. In the third case the 5 free bytes go in pieces of
    // 2, 2 and 1, so the disk fills partway through the gathering; in the last there is room for
    // all 7 bytes.
    const struct {
        uint64_t space;
        uint32_t transfer;
        uint16_t written;
    } cases[] = {{3, 0, 3}, {0, 0, 0}, {5, 2, 5}, {100, 0, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        fake::Reset();
        MakeBoard();
        fake::SetFreeSpace(c.space);
        fake::SetTransferLimit(c.transfer);
        const DosHandle h = OpenList();
        EXPECT_EQ(DosSeek(h, 0, SeekOrigin::End).Value(), 4u);
        (void)DosOpen("C:\\BOARD\\NONE.DAT", openmode::Read);  // an extended error to keep
        const DosResult<uint16_t> wrote = DosWrite(h, "-append", 7);
        ASSERT_TRUE(wrote.ok());
        EXPECT_EQ(wrote.Value(), c.written);
        // The short write must not replace the FileNotFound left by the open above. The caller
        // learns of the full disk from the count alone, for example 3 where 7 were asked for.
        EXPECT_EQ(DosExtendedError(), E::FileNotFound);
        EXPECT_EQ(DosClose(h), E::None);
        // With 3 bytes written, "list" becomes "list-ap": the bytes that fitted are kept and not
        // rolled back.
        EXPECT_EQ(fake::Contents("C:\\BOARD\\LIST.DAT"), "list" + std::string("-append").substr(0, c.written));
    }
}

// A host call on an open file that fails gives its error, even after part of the work: a
// short count would read as the end of the file, or a full disk.
TEST_F(DosRules, AHandleCallThatTheHostFailsGivesTheHostsError) {
    char buffer[16] = {};
    // `nth` picks which host call of that kind fails. The transfers are 4 bytes at 2 a call, so 1
    // fails before anything has moved and 2 fails after half of it has.
    const struct {
        const char* what;
        fake::Call call;
        uint32_t nth;
        std::function<Outcome(DosHandle)> run;
    } cases[] = {
        {"read", fake::Call::Read, 1, [&](DosHandle h) { return Of(DosRead(h, buffer, 4)); }},
        {"read after a part", fake::Call::Read, 2, [&](DosHandle h) { return Of(DosRead(h, buffer, 4)); }},
        {"write", fake::Call::Write, 1, [](DosHandle h) { return Of(DosWrite(h, "abcd", 4)); }},
        {"write after a part", fake::Call::Write, 2, [](DosHandle h) { return Of(DosWrite(h, "abcd", 4)); }},
        {"cut", fake::Call::CutHere, 1, [](DosHandle h) { return Of(DosWrite(h, nullptr, 0)); }},
        {"seek", fake::Call::Seek, 1, [](DosHandle h) { return Of(DosSeek(h, 1, SeekOrigin::Start)); }},
        {"commit", fake::Call::Flush, 1, [](DosHandle h) { return Of(DosCommit(h)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::Reset();
        MakeBoard();
        fake::SetTransferLimit(2);
        // The file is opened before the fault is set, so the host calls of the open cannot use it
        // up.
        const DosHandle h = OpenList();
        fake::FailCall(c.call, c.nth, E::GeneralFailure);
        const Outcome got = c.run(h);
        // Without this check a case could pass on an error from somewhere else, or stop testing
        // anything if the service no longer made that host call.
        EXPECT_TRUE(fake::FaultFired());
        EXPECT_EQ(got.error, E::GeneralFailure);
        EXPECT_EQ(DosExtendedError(), E::GeneralFailure);
        EXPECT_EQ(DosClose(h), E::None) << "the handle stays open after a failed call";
    }
}

// The handle is gone whatever the close gives; a failed flush or close is reported.
TEST_F(DosRules, CloseReportsAFailedFlushAndLetsGoOfTheHandle) {
    // A flush is expected only from a handle that may write. For the reader the flush fault is set
    // but the close still gives None, so the flush was not tried.
    const struct {
        const char* what;
        uint8_t mode;
        fake::Call call;
        DosError error;  // what the close gives
    } cases[] = {
        {"flush of a writer", openmode::ReadWrite, fake::Call::Flush, E::WriteFault},
        {"close of a writer", openmode::Write, fake::Call::Close, E::WriteFault},
        {"close of a reader", openmode::Read, fake::Call::Close, E::WriteFault},
        {"a reader is not flushed", openmode::Read, fake::Call::Flush, E::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The host is not reset between these cases, so each one also depends on the close before
        // it having let go of the file.
        const DosHandle h = OpenList(c.mode);
        fake::FailCall(c.call, 1, E::WriteFault);
        EXPECT_EQ(DosClose(h), c.error);
        if (c.error != E::None) {
            EXPECT_EQ(DosExtendedError(), c.error);
        }
        EXPECT_EQ(fake::OpenFiles(), 0);
        // A second close is told that the handle is unknown, even where the first one failed: a
        // caller must not try again with the same handle.
        EXPECT_EQ(DosClose(h), E::InvalidHandle);
    }
    // The last case leaves its flush fault set and unused; the reset clears it before the commit
    // is tried with a fault of its own.
    fake::Reset();
    MakeBoard();
    const DosHandle reader = OpenList(openmode::Read);
    fake::FailCall(fake::Call::Flush, 1, E::WriteFault);
    EXPECT_EQ(DosCommit(reader), E::None);  // nothing to flush
    // The fault is still waiting, so the commit succeeded without asking the host to flush, not
    // because a failure was swallowed.
    EXPECT_FALSE(fake::FaultFired());
    EXPECT_EQ(DosClose(reader), E::None);
}

TEST_F(DosRules, DeleteRemovesOnlyAnOrdinaryFileOrALink) {
    const auto del = [](const char* name) { return [=] { return Of(DosDelete(name)); }; };
    // Takes the snapshot's spelling of the name, which may differ from the one in the call: the
    // first case deletes list.dat and erases LIST.DAT.
    const auto gone = [](const char* key) { return [=](fake::Tree& t) { t.erase(key); }; };
    const auto fails = [](fake::Call call) { return [=] { fake::FailCall(call, 1, E::AccessDenied); }; };
    // Hidden and system files are reported as not found, while a read-only file is found and
    // refused. Deleting a link erases its own entry, and the comparison with the snapshot also
    // proves that LIST.DAT is still there.
    Run({
        {"a file", del("C:\\BOARD\\list.dat"), E::None, E::None, [] {}, gone("C:\\BOARD\\LIST.DAT")},
        {"a missing file", del("C:\\BOARD\\NONE.DAT"), E::FileNotFound},
        {"a missing directory", del("C:\\NODIR\\LIST.DAT"), E::PathNotFound},
        {"no such drive", del("Q:\\LIST.DAT"), E::InvalidDrive},
        {"a directory", del("C:\\BOARD\\SUB"), E::AccessDenied},
        {"a read-only file", del("C:\\BOARD\\RO.DAT"), E::AccessDenied},
        {"a hidden file is not found", del("C:\\BOARD\\HIDDEN.DAT"), E::FileNotFound},
        {"a system file is not found", del("C:\\BOARD\\SYS.DAT"), E::FileNotFound},
        {"a link, not what it leads to", del("C:\\BOARD\\LINK.DAT"), E::None, E::None, [] {},
         gone("C:\\BOARD\\LINK.DAT")},
        {"a link to nothing", del("C:\\BOARD\\DANGLING.DAT"), E::None, E::None, [] {}, gone("C:\\BOARD\\DANGLING.DAT")},
        {"the host refuses", del("C:\\BOARD\\LIST.DAT"), E::AccessDenied, E::None, fails(fake::Call::Delete)},
        // Whether the file is hidden is not known: it is not deleted on a guess.
        {"its attributes cannot be read", del("C:\\BOARD\\LIST.DAT"), E::AccessDenied, E::None,
         fails(fake::Call::GetAttributes)},
    });
}

TEST_F(DosRules, RenameNeverTakesAnExistingName) {
    const auto ren = [](const char* from, const char* to) { return [=] { return Of(DosRename(from, to)); }; };
    // A wildcard gives FileNotFound in the old name but PathNotFound in the new one. Names match
    // whatever their letter case, so a rename that changes only the case finds its own file in the
    // way and is refused.
    Run({
        {"to a free name", ren("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\New.Dat"), E::None, E::None, [] {},
         [](fake::Tree& t) {
             t.erase("C:\\BOARD\\LIST.DAT");
             t["C:\\BOARD\\New.Dat"] = "file[0]:list";
         }},
        {"a directory and what it holds", ren("C:\\BOARD\\SUB", "C:\\BOARD\\SUB2"), E::None, E::None, [] {},
         [](fake::Tree& t) {
             // The snapshot lists each entry under its full path, so moving a directory changes
             // the keys of what it holds too.
             t.erase("C:\\BOARD\\SUB");
             t.erase("C:\\BOARD\\SUB\\IN.DAT");
             t["C:\\BOARD\\SUB2"] = "dir";
             t["C:\\BOARD\\SUB2\\IN.DAT"] = "file[0]:in";
         }},
        {"onto an existing file", ren("C:\\BOARD\\LIST.DAT", "C:\\ELSE\\X.DAT"), E::AccessDenied},
        {"onto itself in another case", ren("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\list.dat"), E::AccessDenied},
        {"onto a directory", ren("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\SUB"), E::AccessDenied},
        {"onto a link to nothing", ren("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\DANGLING.DAT"), E::AccessDenied},
        {"a missing file", ren("C:\\BOARD\\NONE.DAT", "C:\\BOARD\\NEW.DAT"), E::FileNotFound},
        {"from a missing directory", ren("C:\\NODIR\\A.DAT", "C:\\BOARD\\NEW.DAT"), E::PathNotFound},
        {"into a missing directory", ren("C:\\BOARD\\LIST.DAT", "C:\\NODIR\\NEW.DAT"), E::PathNotFound},
        {"to a wildcard", ren("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\*.NEW"), E::PathNotFound},
        {"from a wildcard", ren("C:\\BOARD\\*.DAT", "C:\\BOARD\\NEW.DAT"), E::FileNotFound},
        {"to another drive", ren("C:\\BOARD\\LIST.DAT", "D:\\NEW.DAT"), E::NotSameDevice},
        {"the host refuses", ren("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\NEW.DAT"), E::WriteProtect, E::None,
         [] { fake::FailCall(fake::Call::Rename, 1, E::WriteProtect); }},
    });
}

TEST_F(DosRules, ReplacePutsOnlyAnOrdinaryFileInThePlaceOfAnother) {
    const auto rep = [](const char* from, const char* to) { return [=] { return Of(DosReplace(from, to)); }; };
    // `to` is the key of the file replaced and `spelled` the key that the result has. For a free
    // name the first erase finds nothing and does no harm.
    const auto moved = [](const char* to, const char* spelled) {
        return [=](fake::Tree& t) {
            t.erase(to);
            t.erase("C:\\BOARD\\LIST.DAT");
            t[spelled] = "file[0]:list";
        };
    };
    // An existing target keeps its own spelling, X.DAT, though the call says x.dat. Links are
    // refused on either side, unlike in delete, and the drive is compared even when the target
    // exists, as OTHER.DAT does on D:.
    Run({
        {"onto an existing file", rep("C:\\BOARD\\LIST.DAT", "C:\\ELSE\\x.dat"), E::None, E::None, [] {},
         moved("C:\\ELSE\\X.DAT", "C:\\ELSE\\X.DAT")},
        {"to a free name", rep("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\New.Dat"), E::None, E::None, [] {},
         moved("C:\\BOARD\\New.Dat", "C:\\BOARD\\New.Dat")},
        {"onto a read-only file", rep("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\RO.DAT"), E::AccessDenied},
        {"onto a link", rep("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\LINK.DAT"), E::AccessDenied},
        {"onto a link to nothing", rep("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\DANGLING.DAT"), E::AccessDenied},
        {"onto a device", rep("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\FIFO"), E::AccessDenied},
        {"onto a directory", rep("C:\\BOARD\\LIST.DAT", "C:\\BOARD\\SUB"), E::AccessDenied},
        {"a link", rep("C:\\BOARD\\LINK.DAT", "C:\\BOARD\\NEW.DAT"), E::AccessDenied},
        {"a directory", rep("C:\\BOARD\\SUB", "C:\\BOARD\\NEW.DAT"), E::AccessDenied},
        {"a missing file", rep("C:\\BOARD\\NONE.DAT", "C:\\BOARD\\LIST.DAT"), E::FileNotFound},
        {"to another drive", rep("C:\\BOARD\\LIST.DAT", "D:\\OTHER.DAT"), E::NotSameDevice},
        {"the host refuses", rep("C:\\BOARD\\LIST.DAT", "C:\\ELSE\\X.DAT"), E::SharingViolation, E::None,
         [] { fake::FailCall(fake::Call::Replace, 1, E::SharingViolation); }},
    });
}

// Find first tells a missing directory (3) from a name that matches nothing (18), and a
// directory that cannot be listed gives its own error.
TEST_F(DosRules, FindFirstTellsAMissingDirectoryFromNoMatch) {
    // A mask of 0 asks for ordinary files; the bits add hidden, system or directory entries to
    // them. SYS.DAT is still not found with the Hidden bit, so each kind has to be asked for by
    // its own bit.
    const auto find = [](const char* name, uint8_t mask = 0) { return [=] { return Of(DosFindFirst(name, mask)); }; };
    Run({
        {"a file", find("C:\\BOARD\\LIST.DAT"), E::None},
        {"a missing directory", find("C:\\NODIR\\*.*"), E::PathNotFound},
        {"a file on the way", find("C:\\BOARD\\LIST.DAT\\*.*"), E::PathNotFound},
        {"a missing file", find("C:\\BOARD\\NONE.DAT"), E::NoMoreFiles},
        {"no match", find("C:\\BOARD\\Q*.*"), E::NoMoreFiles},
        {"no such drive", find("Q:\\*.*"), E::InvalidDrive},
        {"a hidden file, not asked for", find("C:\\BOARD\\HIDDEN.DAT"), E::NoMoreFiles},
        {"a hidden file, asked for", find("C:\\BOARD\\HIDDEN.DAT", attr::Hidden), E::None},
        {"a system file, not asked for", find("C:\\BOARD\\SYS.DAT", attr::Hidden), E::NoMoreFiles},
        {"a directory, not asked for", find("C:\\BOARD\\SUB"), E::NoMoreFiles},
        {"a directory, asked for", find("C:\\BOARD\\SUB", attr::Directory), E::None},
        {"a listing the host fails", find("C:\\BOARD\\*.*"), E::TooManyOpenFiles, E::None,
         [] { fake::FailCall(fake::Call::ListDirectory, 1, E::TooManyOpenFiles); }},
    });
    // And open, for the same missing names: 2 and 3.
    EXPECT_EQ(DosOpen("C:\\BOARD\\NONE.DAT", 0).Error(), E::FileNotFound);
    EXPECT_EQ(DosOpen("C:\\NODIR\\NONE.DAT", 0).Error(), E::PathNotFound);
}

TEST_F(DosRules, FindFirstGivesTheFirstNameInOrderInUpperCase) {
    // The names are added out of order so that the result cannot come from the order of adding.
    // Sorted, they are a.dir, a.hid, b.dat, c.dat: mask 0 passes over the first two and gives
    // B.DAT, and with both bits set A.DIR comes first.
    fake::AddDirectory("C:\\ORDER");
    fake::AddFile("C:\\ORDER\\b.dat", "bb");
    fake::AddFile("C:\\ORDER\\a.hid", "", attr::Hidden);
    fake::AddFile("C:\\ORDER\\c.dat", "ccc", attr::ReadOnly);
    fake::AddDirectory("C:\\ORDER\\a.dir");
    const DosResult<FindResult> any = DosFindFirst("C:\\ORDER\\*.*", 0);
    ASSERT_TRUE(any.ok());
    EXPECT_EQ(any.Value().name, "B.DAT");
    EXPECT_EQ(any.Value().size, 2u);
    const DosResult<FindResult> all = DosFindFirst("C:\\ORDER\\*.*", attr::Hidden | attr::Directory);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.Value().name, "A.DIR");
    EXPECT_EQ(all.Value().attributes & attr::Directory, attr::Directory);
    const DosResult<FindResult> ro = DosFindFirst("C:\\ORDER\\C.*", 0);
    ASSERT_TRUE(ro.ok());
    EXPECT_EQ(ro.Value().attributes & attr::ReadOnly, attr::ReadOnly);  // read-only is found with any mask
}

TEST_F(DosRules, DirectoriesAndAttributes) {
    Run({
        {"make a directory", [] { return Of(DosMakeDir("C:\\BOARD\\New")); }, E::None, E::None, [] {},
         [](fake::Tree& t) { t["C:\\BOARD\\New"] = "dir"; }},
        {"make one that is there", [] { return Of(DosMakeDir("C:\\BOARD\\sub")); }, E::AccessDenied},
        {"make one over a file", [] { return Of(DosMakeDir("C:\\BOARD\\LIST.DAT")); }, E::AccessDenied},
        {"make one in a missing directory", [] { return Of(DosMakeDir("C:\\NODIR\\NEW")); }, E::PathNotFound},
        {"change to a file", [] { return Of(DosChangeDir("C:\\BOARD\\LIST.DAT")); }, E::PathNotFound},
        {"change to a missing directory", [] { return Of(DosChangeDir("C:\\BOARD\\NONE")); }, E::PathNotFound},
        {"change through a refused link", [] { return Of(DosChangeDir("C:\\BOARD\\AWAY.DAT")); }, E::AccessDenied},
        {"attributes of a missing file", [] { return Of(DosGetAttributes("C:\\BOARD\\NONE.DAT")); }, E::FileNotFound},
        {"set the directory bit", [] { return Of(DosSetAttributes("C:\\BOARD\\LIST.DAT", attr::Directory)); },
         E::AccessDenied},
        {"set the volume bit", [] { return Of(DosSetAttributes("C:\\BOARD\\LIST.DAT", 0x08)); }, E::AccessDenied},
        {"set read-only", [] { return Of(DosSetAttributes("C:\\BOARD\\LIST.DAT", attr::ReadOnly)); }, E::None,
         E::None, [] {}, [](fake::Tree& t) { t["C:\\BOARD\\LIST.DAT"] = "file[1]:list"; }},
    });
    // Run does not reset after its last case, so from here on the board is the one where LIST.DAT
    // was made read-only; SUB and IN.DAT are as MakeBoard left them.
    EXPECT_EQ(DosGetAttributes("C:\\BOARD\\SUB").Value(), attr::Directory);
    // Relative names follow the current directory of their drive.
    ASSERT_EQ(DosChangeDir("C:\\BOARD\\SUB"), E::None);
    EXPECT_EQ(DosFullCurrentDir(), "C:\\BOARD\\SUB");
    // From C:\BOARD\SUB the old name is SUB\IN.DAT and the new one climbs to C:\BOARD\MOVED.DAT,
    // so both arguments must be resolved against the current directory, ".." included.
    EXPECT_EQ(DosRename("IN.DAT", "..\\MOVED.DAT"), E::None);
    EXPECT_EQ(fake::Contents("C:\\BOARD\\MOVED.DAT"), "in");
}

}  // namespace
}  // namespace platform
