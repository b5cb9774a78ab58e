#pragma once
// What each system half of the harness gives the shared part.
#include <string>

#include "platform/testing/temp_dir.h"

namespace harness {

using platform::testing::MakeTempDir;

struct Running;
struct RunResult;
// Whether a started program has ended (it is not collected).
bool Finished(Running& running);
// After a program has been collected: its standard output and error and its screen capture
// into `result`; its working files removed.
void CollectOutputs(Running& running, RunResult& result);

}  // namespace harness
