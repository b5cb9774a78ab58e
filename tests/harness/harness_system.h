#pragma once
// What each system half of the harness gives the shared part.
#include <cstdint>
#include <string>

#include "platform/testing/temp_dir.h"

namespace harness {

using platform::testing::MakeTempDir;

struct Running;
struct RunOptions;
struct RunResult;
// The steady clock in milliseconds, on which a run's deadline is set.
int64_t NowMs();
// The start of every run: its private directory (capture, key script, output files), its
// deadline, and its key script written.
Running PrepareRun(const RunOptions& options);
// Whether a started program has ended (it is not collected).
bool Finished(Running& running);
// After a program has been collected: its standard output and error and its screen capture
// into `result`; its working files removed.
void CollectOutputs(Running& running, RunResult& result);

}  // namespace harness
