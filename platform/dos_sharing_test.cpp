#include "platform/internal/dos_sharing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/dos_files.h"
#include "platform/testing/temp_dir.h"
#include "tests/harness/harness.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The DOS sharing table between two opens of one file: rows the open already made, columns
// the open asked for, both in the order compatibility, deny all, deny write, deny read, deny
// none, each for read, write, read/write.
const char* const SharingTable[15] = {
    "YYY NNN NNN NNN NNN",  // compat R
    "YYY NNN NNN NNN NNN",  // compat W
    "YYY NNN NNN NNN NNN",  // compat RW
    "NNN NNN NNN NNN NNN",  // deny all R
    "NNN NNN NNN NNN NNN",  // deny all W
    "NNN NNN NNN NNN NNN",  // deny all RW
    "NNN NNN YNN NNN YNN",  // deny write R
    "NNN NNN NNN YNN YNN",  // deny write W
    "NNN NNN NNN NNN YNN",  // deny write RW
    "NNN NNN NYN NNN NYN",  // deny read R
    "NNN NNN NNN NYN NYN",  // deny read W
    "NNN NNN NNN NNN NYN",  // deny read RW
    "NNN NNN YYY NNN YYY",  // deny none R
    "NNN NNN NNN YYY YYY",  // deny none W
    "NNN NNN NNN NNN YYY",  // deny none RW
};

ShareOpen OpenOfIndex(int i) { return {static_cast<ShareAccess>(i % 3), static_cast<ShareDeny>(i / 3)}; }
bool TableAllows(int held, int wanted) { return SharingTable[held][wanted + wanted / 3] == 'Y'; }

TEST(DosSharingTest, FollowsTheDosSharingTable) {
    for (int held = 0; held < 15; ++held)
        for (int wanted = 0; wanted < 15; ++wanted)
            EXPECT_EQ(SharingAllows(OpenOfIndex(held), OpenOfIndex(wanted)), TableAllows(held, wanted))
                << "held " << held << " wanted " << wanted;
}

TEST(DosSharingTest, CompatibilityReadOfReadOnlyFileCountsAsDenyWrite) {
    const ShareOpen compatRead = ShareOpenOf(ShareAccess::Read, ShareDeny::Compat, true);
    EXPECT_TRUE(SharingAllows(compatRead, {ShareAccess::Read, ShareDeny::Write}));
    EXPECT_TRUE(SharingAllows({ShareAccess::Read, ShareDeny::None}, compatRead));
    EXPECT_TRUE(SharingAllows(compatRead, compatRead));
    EXPECT_FALSE(SharingAllows(ShareOpenOf(ShareAccess::Read, ShareDeny::Compat, false),
                               {ShareAccess::Read, ShareDeny::Write}));
}

// DOS's sharing rules, stated here on their own. An open in a sharing mode does reading,
// writing or both, and lets others do all of that, only reading, only writing or nothing
// (deny none, deny write, deny read, deny all). Two such opens stand together when each
// lets the other do what it does. An open in compatibility mode stands beside no open in a
// sharing mode and beside every other one in compatibility mode, except that on a read-only
// file an open for reading in compatibility mode is taken as reading with deny write. Where
// the system enforces sharing without a compatibility mode, such an open lets others do
// everything.
constexpr unsigned Reading = 1, Writing = 2;

struct ModeRules {
    bool compat = false;
    unsigned does = 0;
    unsigned letsOthers = 0;
};

ModeRules RulesOf(uint8_t mode, bool readOnlyFile) {
    constexpr unsigned Does[3] = {Reading, Writing, Reading | Writing};  // by the access bits
    constexpr unsigned Lets[5] = {0, 0, Reading, Writing, Reading | Writing};  // by the sharing bits
    ModeRules rules;
    rules.does = Does[mode & 0x07];
    rules.compat = (mode >> 4) == 0;
    rules.letsOthers = Lets[mode >> 4];
    if (rules.compat && readOnlyFile && rules.does == Reading) rules = {false, Reading, Reading};
    if (rules.compat && !CompatibilityModeKept()) rules = {false, rules.does, Reading | Writing};
    return rules;
}

bool StandTogether(const ModeRules& a, const ModeRules& b) {
    if (a.compat || b.compat) return a.compat && b.compat;
    return (a.does & ~b.letsOthers) == 0 && (b.does & ~a.letsOthers) == 0;
}

// Every open-mode byte of function 3Dh: read, write, read/write in each sharing mode.
std::vector<uint8_t> AllModes() {
    std::vector<uint8_t> modes;
    for (uint8_t sharing = 0; sharing <= 4; ++sharing)
        for (uint8_t access = 0; access <= 2; ++access) modes.push_back(static_cast<uint8_t>(sharing << 4 | access));
    return modes;
}

std::string Describe(uint8_t mode) {
    static const char* const Access[] = {"read", "write", "read/write"};
    static const char* const Sharing[] = {"compatibility", "deny all", "deny write", "deny read", "deny none"};
    return std::string(Access[mode & 0x07]) + " " + Sharing[mode >> 4];
}

// Other processes hold the file open with some modes while this one asks for another.
class SharingAcrossProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = (dir / "shared.dat").string();
        std::ofstream(file) << "data";
        name = DosPathOf(file);
    }
    void TearDown() override {
        ReleaseAll();
    }
    // Starts a holder process; true when its open succeeded. It keeps the file open until
    // ReleaseAll.
    bool Hold(uint8_t mode) {
        holders.push_back(std::make_unique<harness::HeldFile>(name, mode));
        return holders.back()->held();
    }
    void ReleaseAll() { holders.clear(); }
    // Asks for `mode` here and checks the answer against `expected`; a granted open is closed.
    void ExpectOpen(uint8_t mode, bool expected, const std::string& what) {
        DosResult<DosHandle> h = DosOpen(name, mode);
        EXPECT_EQ(h.ok(), expected) << what << ", asked " << Describe(mode);
        if (h.ok()) {
            EXPECT_EQ(DosClose(h.Value()), DosError::None);
        } else if (!expected) {
            EXPECT_EQ(h.Error(), DosError::AccessDenied) << what << ", asked " << Describe(mode);
            EXPECT_EQ(DosExtendedError(), DosError::SharingViolation) << what << ", asked " << Describe(mode);
        }
    }
    platform::testing::TempDir temp{"sharing_"};
    fs::path dir = temp.path();
    std::string file, name;
    std::vector<std::unique_ptr<harness::HeldFile>> holders;
};

TEST_F(SharingAcrossProcessesTest, EveryModeAskedAgainstEveryModeHeldByAnotherProcess) {
    for (uint8_t held : AllModes()) {
        ASSERT_TRUE(Hold(held)) << Describe(held);
        const std::string what = Describe(held) + " held";
        for (uint8_t wanted : AllModes())
            ExpectOpen(wanted, StandTogether(RulesOf(held, false), RulesOf(wanted, false)), what);
        // A create asks for reading and writing in compatibility mode; refused, it empties nothing.
        const bool createAllowed = StandTogether(RulesOf(held, false), RulesOf(openmode::ReadWrite, false));
        DosResult<DosHandle> created = DosCreate(name, 0);
        EXPECT_EQ(created.ok(), createAllowed) << what << ", create";
        if (created.ok()) {
            EXPECT_EQ(DosClose(created.Value()), DosError::None);
        }
        EXPECT_EQ(fs::file_size(file), createAllowed ? 0u : 4u) << what << ", create";
        std::ofstream(file) << "data";
        ReleaseAll();
    }
}

// Only opens for reading get past a read-only file; among them, compatibility mode counts as
// deny write.
TEST_F(SharingAcrossProcessesTest, EveryModeOnAReadOnlyFile) {
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    for (uint8_t held : AllModes()) {
        if (RulesOf(held, true).does != Reading) {
            EXPECT_FALSE(Hold(held)) << Describe(held);
            ReleaseAll();
            continue;
        }
        ASSERT_TRUE(Hold(held)) << Describe(held);
        for (uint8_t wanted : AllModes()) {
            if (RulesOf(wanted, true).does == Reading) {
                ExpectOpen(wanted, StandTogether(RulesOf(held, true), RulesOf(wanted, true)), Describe(held) + " held");
            } else {
                DosResult<DosHandle> h = DosOpen(name, wanted);
                EXPECT_EQ(h.Error(), DosError::AccessDenied) << Describe(wanted);
                EXPECT_EQ(DosExtendedError(), DosError::AccessDenied) << Describe(wanted);
            }
        }
        ReleaseAll();
    }
}

// An open must stand beside every holder, not only the first.
TEST_F(SharingAcrossProcessesTest, AnOpenIsCheckedAgainstEveryHolder) {
    using namespace openmode;
    struct Case {
        std::vector<uint8_t> held;
        uint8_t wanted;
    };
    const std::vector<Case> cases = {
        {{Read | DenyNone, Write | DenyNone}, Read | DenyWrite},
        {{Write | DenyNone, Read | DenyNone}, Write | DenyRead},
        {{Read | DenyWrite, Read | DenyNone}, ReadWrite | DenyNone},
        {{Read | DenyWrite, Read | DenyWrite}, Read | DenyNone},
        {{Read | ShareCompat, ReadWrite | ShareCompat}, Write | ShareCompat},
    };
    for (const Case& c : cases) {
        std::string what = "held";
        for (uint8_t held : c.held) {
            ASSERT_TRUE(Hold(held)) << Describe(held);
            what += " " + Describe(held) + ";";
        }
        bool expected = true;
        for (uint8_t held : c.held) expected = expected && StandTogether(RulesOf(held, false), RulesOf(c.wanted, false));
        ExpectOpen(c.wanted, expected, what);
        ReleaseAll();
    }
}

TEST_F(SharingAcrossProcessesTest, HolderLeavingFreesTheFileAndCreateRespectsDenyModes) {
    ASSERT_TRUE(Hold(openmode::Read | openmode::DenyWrite));
    EXPECT_EQ(DosCreate(name, 0).Error(), DosError::AccessDenied);
    EXPECT_EQ(fs::file_size(file), 4u);  // a refused create leaves the data alone
    ReleaseAll();
    DosResult<DosHandle> h = DosOpen(name, openmode::ReadWrite | openmode::DenyNone);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DosClose(h.Value()), DosError::None);
}

}  // namespace
}  // namespace platform
