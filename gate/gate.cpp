#include "gate/gate.h"

#include "common/failure.h"
#include "common/field_reader.h"
#include "common/out_of_memory.h"
#include "gate/launch.h"
#include "gate/played_list.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/text_screen.h"

namespace gate {
namespace {

using common::EnterStep;
using common::Fail;
using common::FailDos;
using common::Position;
using common::Situation;

// The gate's steps; each one's number is the position its failure line shows.
enum class Step : uint16_t {
    Names = 2,
    DropFile = 3,
    List = 4,
    Identity = 5,
    Scan = 6,
    AppendOpen = 7,
    AppendWrite = 8,
    Close = 9,
    Launch = 10,
    PutBack = 11,  // after a failed step 8
};
constexpr Position At(Step step) { return Position{static_cast<uint16_t>(step)}; }

constexpr int FieldsBeforeIdentity = 22;

[[noreturn]] void FailField(FieldOutcome outcome, const FieldReader& reader, Position position) {
    if (outcome == FieldOutcome::Failed) FailDos(reader.error, position);
    Fail(Situation::NoField, position);
}

std::string ReadIdentity(platform::DosHandle dropFile) {
    FieldReader reader(dropFile);
    for (int i = 0; i < FieldsBeforeIdentity; ++i) {
        const FieldOutcome outcome = SkipField(reader);
        if (outcome != FieldOutcome::Read) FailField(outcome, reader, At(Step::Identity));
    }
    std::string identity;
    const FieldOutcome outcome = ReadField(reader, identity);
    if (outcome != FieldOutcome::Read) FailField(outcome, reader, At(Step::Identity));
    return identity;
}

void CloseOrFail(platform::DosHandle file, Position position) {
    const platform::DosError closed = platform::DosClose(file);
    if (closed != platform::DosError::None) FailDos(closed, position);
}

// The drop file is read whole before the list is locked, so a drop file that is slow to read
// never keeps the other nodes' gates waiting.
std::string TakeIdentity(const std::string& dropFileName) {
    EnterStep(At(Step::DropFile));
    const auto dropFile = platform::DosOpen(dropFileName, platform::openmode::Read);
    if (!dropFile.ok()) FailDos(dropFile.Failure(), At(Step::DropFile));
    EnterStep(At(Step::Identity));
    std::string identity = ReadIdentity(dropFile.Value());
    CloseOrFail(dropFile.Value(), At(Step::Close));
    return identity;
}

// The list is opened once, for the scan and the append. A list that may not be written is
// still read: a player already on it is turned away as from any list, and only an admission
// fails, at the append, with the error of the open for writing.
struct OpenedList {
    platform::DosHandle handle = -1;
    platform::DosFailure writeFailure;  // why it is open for reading only (an error of None: it is not)
};

OpenedList OpenList() {
    const auto forWriting = platform::DosOpen(ListName, platform::openmode::ReadWrite);
    if (forWriting.ok()) return {forWriting.Value(), {}};
    if (forWriting.Error() == platform::DosError::FileNotFound) FailDos(forWriting.Failure(), At(Step::List));
    const auto forReading = platform::DosOpen(ListName, platform::openmode::Read);
    if (!forReading.ok()) FailDos(forReading.Failure(), At(Step::List));
    return {forReading.Value(), forWriting.Failure()};
}

// An identity already on the list ends the gate at once: nothing written, nothing started.
// Otherwise the scan has read the list to its end: how it ends there.
ScanResult LeaveIfListed(const OpenedList& list, std::string_view identity) {
    EnterStep(At(Step::Scan));
    FieldReader reader(list.handle);
    const ScanResult scan = ScanList(reader, identity);
    if (scan.outcome != FieldOutcome::Read) FailField(scan.outcome, reader, At(Step::Scan));
    if (scan.found) platform::ExitProgram(0);
    return scan;
}

void AppendIdentity(const OpenedList& list, const ScanResult& scan, std::string_view identity) {
    EnterStep(At(Step::AppendOpen));
    if (list.writeFailure.error != platform::DosError::None) FailDos(list.writeFailure, At(Step::AppendOpen));
    AppendSpot spot;
    if (const auto placed = PlaceForAppend(list.handle, scan, spot); placed != platform::DosError::None)
        FailDos(placed, At(Step::AppendOpen));
    EnterStep(At(Step::AppendWrite));
    const AppendResult appended = AppendEntry(list.handle, spot, identity);
    if (appended.outcome == AppendOutcome::DiskFull) Fail(Situation::DiskFull, At(Step::AppendWrite));
    if (appended.outcome == AppendOutcome::Failed) FailDos(appended.error, At(Step::AppendWrite));
    if (appended.outcome == AppendOutcome::NotPutBack) {
        if (appended.error == platform::DosError::None) Fail(Situation::DiskFull, At(Step::PutBack));
        FailDos(appended.error, At(Step::PutBack));
    }
    // A failed close may mean the line never reached the disk.
    CloseOrFail(list.handle, At(Step::Close));
}

void StartModule(std::string_view launchCommand) {
    EnterStep(At(Step::Launch));
    const LaunchResult launched = Launch(launchCommand);
    if (launched.outcome == LaunchOutcome::NoComspec) Fail(Situation::NoInterpreter, At(Step::Launch));
    if (launched.outcome == LaunchOutcome::Failed) FailDos(launched.error, At(Step::Launch));
}

}  // namespace

GateNames FormNames(std::string_view commandTail) {
    const size_t start = commandTail.find_first_not_of(' ');
    const std::string nodeText(start == std::string_view::npos ? std::string_view() : commandTail.substr(start));
    return {nodeText, "INFO." + nodeText, "VOSK.EXE " + nodeText};
}

bool NodeTextAllowed(std::string_view nodeText) {
    constexpr std::string_view Refused = "*?\\/:|<>&;^%`$\"'()\r\n";
    return nodeText.find_first_of(Refused) == std::string_view::npos;
}

namespace {

// The lock is held from before the list is opened until the new line is written, so that two
// gates never append over each other and one player on two nodes is admitted only once. It
// is taken before the open, so a reset that recreates the list cannot slip in between. Its
// wait is bounded, so a gate that is stuck holding it cannot stop the board.
void AdmitPlayer() {
    platform::screen::Clear();
    const GateNames names = FormNames(platform::CommandTail());
    if (!NodeTextAllowed(names.nodeText)) Fail(Situation::BadFileName, At(Step::DropFile));
    const std::string identity = TakeIdentity(names.dropFile);

    EnterStep(At(Step::List));
    const auto lock = platform::AcquireExclusiveLock(ListName, ListLock, ListLockWaitMs);
    if (!lock.ok()) FailDos(lock.Failure(), At(Step::List));
    const OpenedList list = OpenList();
    const ScanResult scan = LeaveIfListed(list, identity);
    AppendIdentity(list, scan, identity);
    platform::ReleaseLock(lock.Value());

    StartModule(names.launchCommand);
}

}  // namespace

void RunGate() { RunFailingOnNoMemory(AdmitPlayer, At(Step::Names)); }

}  // namespace gate
