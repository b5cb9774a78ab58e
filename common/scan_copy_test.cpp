// The scan's tests run on the copy of its vector loops that VOSK_TEST_SCAN_COPY names
// ("baseline" or "avx2"; unset, the processor's best), so that CTest runs them once for each
// copy by name. A copy this processor cannot run skips every test, with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "common/list_search.h"

namespace common {
namespace {

class ScanCopyChoice : public testing::Environment {
public:
    void SetUp() override {
        const char* name = std::getenv("VOSK_TEST_SCAN_COPY");
        if (name == nullptr) return;
        const std::string_view wanted = name;
        const ScanCopy copy = wanted == "baseline" ? ScanCopy::Baseline
                              : wanted == "avx2"   ? ScanCopy::Avx2
                                                   : ScanCopy::Automatic;
        if (copy == ScanCopy::Automatic) FAIL() << "VOSK_TEST_SCAN_COPY names no copy of the scan: " << wanted;
        if (!CanRunScanCopy(copy)) GTEST_SKIP() << "this build or processor cannot run the " << wanted << " copy of the scan";
        ChooseScanCopyForTests(copy);
    }
    void TearDown() override { ChooseScanCopyForTests(ScanCopy::Automatic); }
};

const testing::Environment* const Choice = testing::AddGlobalTestEnvironment(new ScanCopyChoice);

}  // namespace
}  // namespace common
