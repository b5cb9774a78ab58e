/*
 * Prompts for a directory, brings the answer into one form and accepts it only when the roster
 * file is found there. The answer goes into the shared installer state before the check, and the
 * later steps build their paths from that state. Since the stored name ends with a backslash, file
 * names are simply appended to it. A missing roster ends in the failure screen; otherwise MAIL is
 * created if the writability test on it fails.
 */
#include "installer/host_dir_prompt.h"

#include "common/board_files.h"
#include "console/color_engine.h"
#include "console/editors.h"
#include "console/pause_cursor.h"
#include "support/file_utils.h"
#include "support/format.h"
#include "support/io_status.h"

namespace installer {
namespace {

// The module's directory without its closing backslash, except at a drive's root, so that
// the change of directory names the directory itself.
support::PString DirWithoutBackslash(const support::PString& dir) {
    support::PString result = dir;
    // At most three characters with a closing backslash count as a root: "C:\" stays whole, while
    // "C:\VOSK\" becomes "C:\VOSK".
    bool root = result.size() <= 3 && result.size() >= 1 && result.back() == '\\';
    if (!result.empty() && result.back() == '\\' && !root) result.pop_back();
    return result;
}

void MakeMailDir(const InstallerState& state) {
    console::WriteColorLn("`\\  `2Creating MAIL dir.");
    support::MakePath(state.HostDir + "MAIL");
    support::ChangeDir(DirWithoutBackslash(state.ModuleDir));
    // Also stops the program for a failure that MakePath left pending.
    support::CheckStep("AskHostDir.ChangeDir");
}

// The result is false in every case, so the caller can show the failure and return it in one
// statement.
bool RosterMissing() {
    console::WriteColorLn("  `%** `bCANNOT LOCATE `!ZENTARI.DAT `bIN THAT DIR `%**`\\");
    console::WriteColorLn("  `%** `bTHIS FILE IS CREATED THE 1ST TIME YOU USE `%**`\\");
    console::WriteColorLn("  `%** `bZENTCFG.EXE.                              `%**`\\");
    support::Beep();
    console::PauseMore();
    return false;
}

}  // namespace

support::PString HostDirFromAnswer(const support::PString& answer) {
    support::PString dir = support::UpperCase(answer);
    // "c:\zen" becomes "C:\ZEN\", and an empty answer becomes "\", the root of the current drive.
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

bool AskHostDir(InstallerState& state) {
    console::WriteColorLn("`\\`\\  `9Please specify which directory `!ZENTARI.DAT`9 is in.");
    console::WriteColor("  Directory : `%");
    support::PString answer;
    console::EditLine(answer,
                      {.maxLen = HostDirFieldLength, .background = console::InputBackground, .foreground = console::InputForeground},
                      state.HostDir);
    state.HostDir = HostDirFromAnswer(answer);
    console::WriteColorLn("`\\");
    // This check comes before MAIL is made, so a mistyped directory does not get one.
    if (!support::FileExists(state.HostDir + common::RosterName)) return RosterMissing();
    console::WriteColorLn("  `%** `!DIR IS GOOD `%**");
    if (!support::DirWritable(state.HostDir + "MAIL")) MakeMailDir(state);
    return true;
}

}  // namespace installer
