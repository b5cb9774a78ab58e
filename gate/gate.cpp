#include "gate/gate.h"

#include "gate/field_reader.h"
#include "gate/gate_error.h"
#include "gate/launch.h"
#include "gate/out_of_memory.h"
#include "gate/played_list.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/text_screen.h"

namespace gate {
namespace {

// Position numbers shown in the failure line: the number of the step that failed.
constexpr uint16_t AtNames = 2;
constexpr uint16_t AtDropFile = 3;
constexpr uint16_t AtList = 4;
constexpr uint16_t AtIdentity = 5;
constexpr uint16_t AtScan = 6;
constexpr uint16_t AtAppendOpen = 7;
constexpr uint16_t AtAppendWrite = 8;
constexpr uint16_t AtClose = 9;
constexpr uint16_t AtLaunch = 10;

constexpr int FieldsBeforeIdentity = 22;

[[noreturn]] void FailField(FieldOutcome outcome, const FieldReader& reader, uint16_t position) {
    if (outcome == FieldOutcome::Failed) FailDos(reader.error, position);
    Fail(Situation::NoField, position);
}

std::string ReadIdentity(platform::DosHandle dropFile) {
    FieldReader reader(dropFile);
    for (int i = 0; i < FieldsBeforeIdentity; ++i) {
        const FieldOutcome outcome = SkipField(reader);
        if (outcome != FieldOutcome::Read) FailField(outcome, reader, AtIdentity);
    }
    std::string identity;
    const FieldOutcome outcome = ReadField(reader, identity);
    if (outcome != FieldOutcome::Read) FailField(outcome, reader, AtIdentity);
    return identity;
}

void CloseOrFail(platform::DosHandle file, uint16_t position) {
    const platform::DosError closed = platform::DosClose(file);
    if (closed != platform::DosError::None) FailDos(closed, position);
}

// The drop file is read whole before the list is locked, so a drop file that is slow to read
// never keeps the other nodes' gates waiting.
std::string TakeIdentity(const std::string& dropFileName) {
    EnterStep(AtDropFile);
    const auto dropFile = platform::DosOpen(dropFileName, platform::openmode::Read);
    if (!dropFile.ok()) FailDos(dropFile.error, AtDropFile);
    EnterStep(AtIdentity);
    std::string identity = ReadIdentity(dropFile.value);
    CloseOrFail(dropFile.value, AtClose);
    return identity;
}

// An identity already on the list ends the gate at once: nothing written, nothing started.
void LeaveIfListed(std::string_view identity) {
    const auto list = platform::DosOpen(ListName, platform::openmode::Read);
    if (!list.ok()) FailDos(list.error, AtList);
    EnterStep(AtScan);
    FieldReader reader(list.value);
    const ScanResult scan = ScanList(reader, identity);
    if (scan.outcome != FieldOutcome::Read) FailField(scan.outcome, reader, AtScan);
    if (scan.found) platform::ExitProgram(0);
    CloseOrFail(list.value, AtAppendOpen);
}

void AppendIdentity(std::string_view identity) {
    EnterStep(AtAppendOpen);
    AppendSpot spot;
    const auto list = OpenListForAppend(spot);
    if (!list.ok()) FailDos(list.error, AtAppendOpen);
    EnterStep(AtAppendWrite);
    const AppendResult appended = AppendEntry(list.value, spot, identity);
    if (appended.outcome == AppendOutcome::DiskFull) Fail(Situation::DiskFull, AtAppendWrite);
    if (appended.outcome == AppendOutcome::Failed) FailDos(appended.error, AtAppendWrite);
    // A failed close may mean the line never reached the disk.
    CloseOrFail(list.value, AtClose);
}

void StartModule(std::string_view launchCommand) {
    EnterStep(AtLaunch);
    const LaunchResult launched = Launch(launchCommand);
    if (launched.outcome == LaunchOutcome::NoComspec) Fail(Situation::NoInterpreter, AtLaunch);
    if (launched.outcome == LaunchOutcome::Failed) FailDos(launched.error, AtLaunch);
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
    if (!NodeTextAllowed(names.nodeText)) Fail(Situation::BadFileName, AtDropFile);
    const std::string identity = TakeIdentity(names.dropFile);

    EnterStep(AtList);
    const auto lock = platform::AcquireExclusiveLock(ListName, ListLockWaitMs);
    if (!lock.ok()) FailDos(lock.error, AtList);
    LeaveIfListed(identity);
    AppendIdentity(identity);
    platform::ReleaseLock(lock.value);

    StartModule(names.launchCommand);
}

}  // namespace

void RunGate() { RunFailingOnNoMemory(AdmitPlayer, AtNames); }

}  // namespace gate
