/*
 * Creates this install's name and secret on demand and keeps them in Prefs. EnsureUsername and
 * Secret share one pattern: read the stored value, generate and store a new one if it does not
 * qualify, and return it. Both draw their random characters through RandomText.
 */
#include "game/community/CommunityIdentity.h"

#include <random>

#include "platform/prefs/prefs.h"

namespace ss {

namespace {
constexpr size_t kMaxNameLetters = 12;
constexpr size_t kSuffixLength = 6;
constexpr size_t kSecretDigits = 32;

std::string RandomText(const char* alphabet, size_t alphabetSize, size_t length) {
    std::random_device entropy;  // the system's entropy source, never the game's seed
    // Both bounds are inclusive, hence the minus one; alphabetSize must be at least 1.
    std::uniform_int_distribution<size_t> pick(0, alphabetSize - 1);
    std::string out;
    for (size_t i = 0; i < length; ++i) out += alphabet[pick(entropy)];
    return out;
}
}  // namespace

std::string CommunityIdentity::MakeUsername(const std::string& playerName) {
    std::string letters;
    for (char c : playerName) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain && letters.size() < kMaxNameLetters) letters += c;
    }
    // A name with no plain letters or digits still needs a readable part before the dash.
    if (letters.empty()) letters = kDefaultName;
    // The letters l and o and the digits 0 and 1 are left out; sizeof counts the terminating zero,
    // so one is subtracted to get 32.
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    return letters + "-" + RandomText(kAlphabet, sizeof kAlphabet - 1, kSuffixLength);
}

std::string CommunityIdentity::EnsureUsername() {
    std::string name = Prefs::GetString(kUsernameKey);
    if (name.empty()) {
        name = MakeUsername(Prefs::GetString("PlayerName"));
        Prefs::SetString(kUsernameKey, name);
    }
    return name;
}

std::string CommunityIdentity::Secret() {
    std::string secret = Prefs::GetString(kSecretKey);
    if (secret.size() != kSecretDigits) {
        static constexpr char kHex[] = "0123456789abcdef";
        secret = RandomText(kHex, 16, kSecretDigits);
        Prefs::SetString(kSecretKey, secret);
    }
    return secret;
}

}  // namespace ss
