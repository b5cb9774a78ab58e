// Every host call of two sequences that the programs make, failed in turn over the fake host: the list written
// anew and put in the old one's place by the reset's and vosk-played's own replace
// (common/list_replace.cpp), and a player admitted to the list by the gate's own list code.
// Each failure must be reported, never read as success, and leave the tree as it was before
// or as a run without a fault leaves it; and the same run right after, without a fault, must
// succeed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "common/list_replace.h"
#include "gate/played_list.h"
#include "platform/dos_files.h"
#include "platform/testing/fake_host/fake_host.h"

namespace platform {
namespace {

namespace fake = fake_host;
using E = DosError;

constexpr std::string_view List = "C:\\BOARD\\VOSKGRDG.DAT";

// What a sequence gave: failed, with the failing call's failure (an error of None for a
// write that came back short).
struct Outcome {
    bool failed = false;
    DosFailure failure;
};
Outcome Failed(DosFailure f) { return {true, f}; }
Outcome Of(const common::ReplaceOutcome& o) { return {o.failed, o.failure}; }

// The reset's replace of the list, its steps in the reset's order (reset/reset.cpp), run in
// the list's directory: check, make the new list under a free name, write its two lines,
// close, give it the old list's rights, put it in the old one's place.
Outcome ReplaceList() {
    if (const DosError e = DosChangeDir("C:\\BOARD"); e != E::None) return Failed(e);
    if (const DosError e = common::CheckListCanBeReplaced(); e != E::None) return Failed(e);
    // The new list's name is freed first, and a failure of that look is passed over by
    // design: the create right after it says what is in the way.
    fake::IgnoreNext(fake::Call::Resolve);
    const DosResult<common::NewList> made = common::CreateNewList();
    if (!made.ok()) return Failed(made.Failure());
    const common::NewList& list = made.Value();
    const std::string credit = std::string(common::CreditText) + std::string(common::LineEnd);
    if (const auto o = common::WriteNewList(list, credit); !o.ok()) return Of(o);
    if (const auto o = common::WriteNewList(list, common::LineEnd); !o.ok()) return Of(o);
    if (const auto o = common::CloseNewList(list); !o.ok()) return Of(o);
    if (const auto o = common::GiveNewListRights(list); !o.ok()) return Of(o);
    return Of(common::PutNewListInPlace(list));
}

// The gate's admission of a player, with its own list code (gate/played_list.cpp): the list
// opened for reading and writing (for reading alone when it may not be written, which then
// fails at the append), scanned, the line placed and written (put back when a write fails),
// the list closed. A failure ends the gate, whose handles the system closes.
Outcome AdmitToList(std::string_view identity) {
    const DosResult<DosHandle> forWriting = DosOpen(List, openmode::ReadWrite);
    if (forWriting.Error() == E::FileNotFound) return Failed(forWriting.Failure());
    const DosResult<DosHandle> opened = forWriting.ok() ? forWriting : DosOpen(List, openmode::Read);
    if (!opened.ok()) return Failed(opened.Failure());
    const DosHandle h = opened.Value();
    const auto end = [h](Outcome o) {
        const fake::IgnoredCalls exit;
        (void)DosClose(h);
        return o;
    };
    gate::FieldReader reader(h);
    const gate::ScanResult scan = gate::ScanList(reader, identity);
    if (scan.outcome == common::FieldOutcome::Failed) return end(Failed(reader.error));
    if (scan.outcome != common::FieldOutcome::Read) return end(Failed(E::InvalidData));
    if (scan.found) return end({});  // turned away: already admitted today
    if (!forWriting.ok()) return end(Failed(forWriting.Failure()));
    gate::AppendSpot spot;
    if (const DosError e = gate::PlaceForAppend(h, scan, spot); e != E::None) return end(Failed(e));
    const gate::AppendResult appended = gate::AppendEntry(h, spot, identity);
    if (appended.outcome != gate::AppendOutcome::Written) return end(Failed(appended.error));
    if (const DosError e = DosClose(h); e != E::None) return Failed(e);
    return {};
}

struct Sequence {
    const char* name;
    std::function<void()> build;
    std::function<Outcome()> run;
    uint32_t transferLimit;  // small, so reads and writes take several host calls
};

// A list longer than the tail that is searched, with a byte 26 after its last line.
std::string LongList() {
    std::string list = "Credit line\r\n\r\n";
    for (int i = 0; list.size() < 600; ++i) list += "Player number " + std::to_string(i) + "\r\n";
    return list + "\x1a";
}

const Sequence Sequences[] = {
    {"replace the list",
     [] {
         fake::AddDirectory("C:\\BOARD");
         fake::AddFile(List, "Credit line\r\n\r\nOld Player\r\n");
     },
     ReplaceList, 4},
    {"append to the list",
     [] {
         fake::AddDirectory("C:\\BOARD");
         fake::AddFile(List, LongList());
     },
     [] { return AdmitToList("New Player"); }, 64},
};

constexpr DosError Injected[] = {E::AccessDenied, E::GeneralFailure, E::WriteFault, E::SharingViolation};

struct Baseline {
    fake::Tree before, after;
    uint32_t calls[fake::CallKinds] = {};
};

void Start(const Sequence& s) {
    fake::Reset();
    s.build();
    fake::SetTransferLimit(s.transferLimit);
}

Baseline CleanRun(const Sequence& s) {
    Baseline b;
    Start(s);
    b.before = fake::Snapshot();
    const Outcome o = s.run();
    EXPECT_FALSE(o.failed) << "without a fault";
    b.after = fake::Snapshot();
    for (int k = 0; k < fake::CallKinds; ++k) b.calls[k] = fake::CallCount(static_cast<fake::Call>(k));
    return b;
}

// After any run: a success left the new tree, a failure the old one or the new one (a close
// that fails after the line is in the list); nothing is left open; and the run made again
// without a fault succeeds.
void CheckAfter(const Sequence& s, const Baseline& b, const Outcome& o) {
    const fake::Tree tree = fake::Snapshot();
    const bool changed = tree == b.after;
    if (o.failed && !changed) {
        EXPECT_EQ(tree, b.before);
    } else {
        EXPECT_EQ(tree, b.after);
    }
    EXPECT_EQ(fake::OpenFiles(), 0);
    fake::SetFreeSpace(UINT32_MAX);
    const Outcome again = s.run();
    EXPECT_FALSE(again.failed) << "the run made again";
    if (!changed) {
        EXPECT_EQ(fake::Snapshot(), b.after);
    }
}

TEST(DosCallSweep, EveryFailedHostCallIsReportedAndLeavesTheOldTreeOrTheNew) {
    int runs = 0;
    for (const Sequence& s : Sequences) {
        SCOPED_TRACE(s.name);
        const Baseline b = CleanRun(s);
        for (int k = 0; k < fake::CallKinds; ++k) {
            const auto call = static_cast<fake::Call>(k);
            for (uint32_t n = 1; n <= b.calls[k]; ++n) {
                for (const DosError e : Injected) {
                    SCOPED_TRACE(std::string(fake::NameOf(call)) + " #" + std::to_string(n) + " fails with " +
                                 std::to_string(Code(e)));
                    Start(s);
                    fake::FailCall(call, n, e);
                    const Outcome o = s.run();
                    ++runs;
                    ASSERT_TRUE(fake::FaultFired());
                    if (!fake::FaultFiredInIgnored()) {
                        EXPECT_TRUE(o.failed) << "a failed call read as success";
                        EXPECT_EQ(o.failure.extended, e) << "another failure reported";
                    }
                    CheckAfter(s, b, o);
                }
            }
        }
    }
    std::printf("fault sweep over the fake host: %d runs\n", runs);
    EXPECT_GT(runs, 100);
}

// A disk that fills at each byte of what the sequence writes, up to the first room that
// takes it all: the short write is a failure, with the old tree kept.
TEST(DosCallSweep, ADiskThatFillsAtAnyByteLeavesTheOldTree) {
    for (const Sequence& s : Sequences) {
        SCOPED_TRACE(s.name);
        const Baseline b = CleanRun(s);
        uint64_t space = 0;
        for (;; ++space) {
            SCOPED_TRACE(space);
            Start(s);
            fake::SetFreeSpace(space);
            const Outcome o = s.run();
            if (!o.failed) break;
            EXPECT_EQ(o.failure.error, E::None) << "a full disk is a short count";
            EXPECT_EQ(fake::Snapshot(), b.before);
            CheckAfter(s, b, o);
        }
        EXPECT_EQ(fake::Snapshot(), b.after);
        EXPECT_GE(space, 11u) << "the room the new bytes need";
    }
}

}  // namespace
}  // namespace platform
