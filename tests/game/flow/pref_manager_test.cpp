// The progress accessors: which key each one reads and writes, indexed keys and defaults.
#include <gtest/gtest.h>

#include <functional>

#include "game/flow/PrefManager.h"
#include "platform/prefs/prefs.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

using P = PrefManager;

// Checks each accessor against the raw preference store rather than only against its partner, so a
// setter and getter that agree on a wrong key still fail. Tables pair a literal key with the
// functions under test, and one loop takes every row through the same steps: the setter's result
// is read through Prefs, and the plain getters are also fed through Prefs. The rows of a table
// share one TestWorld, so what earlier rows wrote is still stored when a later row runs.
struct IntCase {
    const char* key;
    std::function<void(int)> set;
    std::function<int()> get;
};

TEST(PrefManager, EachPlainAccessorWritesAndReadsItsOwnKey) {
    TestWorld t;
    const IntCase cases[] = {
        {"level", P::SetLevel, P::GetLevel},
        {"money", P::SetMoney, P::GetMoney},
        {"skin", P::SetSkin, P::GetSkin},
        {"character", P::SetCharacter, P::GetCharacter},
        {"skinselected", P::SetSkinSelected, P::GetSkinSelected},
        {"pose", P::SetPose, P::GetPose},
        {"Poseselected", P::SetPoseSelected, P::GetPoseSelected},
        {"JumpUpg", P::SetJumpUpg, P::GetJumpUpg},
        {"SpinUpg", P::SetSpinUpg, P::GetSpinUpg},
        {"PoseAlert", P::SetPoseAlerted, P::GetPoseAlerted},
        {"giftTrambolin", P::SetTrambolin, P::GetTrambolin},
        {"jumpGift", P::SetJumpGift, P::GetJumpGift},
        {"cageGift", P::SetCageGift, P::GetCageGift},
    };
    // Goes up by one per row, 11 for "level" to 23 for "cageGift", so a value that turns up under
    // the wrong key differs from the one expected there.
    int value = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // This also catches two rows sharing a key: the second would read the first one's
        // leftover, such as 1011, instead of 0.
        EXPECT_EQ(0, c.get()) << "never written reads 0";
        c.set(value);
        EXPECT_EQ(value, Prefs::GetInt(c.key));
        Prefs::SetInt(c.key, value + 1000);
        EXPECT_EQ(value + 1000, c.get());
        ++value;
    }
    // The gift grade has its own key: the level sequence's "trambolin" is untouched.
    EXPECT_EQ(0, Prefs::GetInt("trambolin"));
}

struct FlagCase {
    const char* base;
    std::function<void(int)> set;
    std::function<int(int)> get;
};

TEST(PrefManager, IndexedFlagsAppendTheIndexAndStoreOne) {
    TestWorld t;
    const FlagCase cases[] = {
        {"skinunlocked", P::SetSkinUnlocked, P::GetSkinUnlocked},
        {"skinwatched", P::SetSkinWatched, P::GetSkinWatched},
        {"Poseunlocked", P::SetPoseUnlocked, P::GetPoseUnlocked},
        {"Posewatched", P::SetPoseWatched, P::GetPoseWatched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        c.set(10);
        EXPECT_EQ(1, Prefs::GetInt(std::string(c.base) + "10"));
        EXPECT_EQ(1, c.get(10));
        EXPECT_EQ(0, c.get(1)) << "entry 10 is not entry 1";
        // The index is appended as plain digits, "skinunlocked10", without padding.
        EXPECT_EQ(0, Prefs::GetInt(std::string(c.base) + "010"));
        c.set(3);
        EXPECT_EQ(1, c.get(3));
        EXPECT_EQ(0, c.get(5));
    }
}

TEST(PrefManager, NameAndFirstRunMarker) {
    TestWorld t;
    EXPECT_EQ("", P::GetPlayerName());
    EXPECT_EQ(0, P::GetOnceGame());
    P::SetPlayerName("Deniz");
    EXPECT_EQ("Deniz", Prefs::GetString("PlayerName"));
    EXPECT_EQ("Deniz", P::GetPlayerName());
    P::SetOnceGame();
    EXPECT_EQ(1, Prefs::GetInt("OnceGame"));
    EXPECT_EQ(1, P::GetOnceGame());
}

}  // namespace
}  // namespace ss::test
