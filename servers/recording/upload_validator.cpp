/*
 * Decides whether an upload form may be stored, and turns an accepted one into the recording to
 * store. The cheap checks of the form, level, name and country come before the motion text is
 * read. Its samples are then tested one by one for rotation, place and speed. The first failed
 * check ends the work with its reason, so a refusal names one fault even when there are several.
 */
#include "servers/recording/upload_validator.h"

#include <cmath>
#include <iterator>
#include <optional>

#include "protocol/language_names.h"
#include "protocol/motion_text.h"
#include "servers/recording/packed_motion.h"

namespace ss::server {

namespace {
// The step between two samples is divided by this to give a speed: at the default limit of 100
// m/s, a step of more than 10 m is refused.
constexpr double kSampleSeconds = 0.1;
// Check reads the form by position in this list, so a change of order here must be made there too.
constexpr const char* kFields[] = {"posRot", "level", "PLayerName", "Country"};

UploadCheck Refuse(std::string reason) { return UploadCheck{false, std::move(reason), {}}; }

bool Inside(double v, double lo, double hi) { return v >= lo && v <= hi; }
}  // namespace

// The lead byte gives the sequence's length and its first bits, and each following byte adds six
// more: C3 A9 becomes 3 << 6 | 0x29 = 0xE9, one character. An empty text passes with a count of 0;
// on false the count covers only what came before the bad character.
bool UploadValidator::PrintableText(const std::string& text, int& count) {
    count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07;
            extra = 3;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before the loop below could read
        // past it.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not text.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 AF, for example, decodes to 0x2F with one extra byte, which is below the 0x80 that a
        // two-byte form must reach.
        if (c < kMin[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        // Besides the control characters, the line and paragraph separators (U+2028 and U+2029)
        // are refused, as they too would break a line.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) return false;
        p += extra + 1;
        ++count;
    }
    return true;
}

UploadCheck UploadValidator::Check(const std::vector<std::pair<std::string, std::string>>& fields) const {
    // The four fields where they lie in the form, in the order of kFields.
    const std::string* form[std::size(kFields)] = {};
    // Bound by reference, since the pointers kept in form must point into the caller's fields and
    // not into a copy that ends with each turn.
    for (const auto& [name, value] : fields) {
        size_t k = 0;
        while (k < std::size(kFields) && name != kFields[k]) ++k;
        if (k == std::size(kFields)) continue;  // other fields are ignored, as a form may carry more
        if (form[k]) return Refuse("field " + name + " given more than once");
        form[k] = &value;
    }
    for (size_t k = 0; k < std::size(kFields); ++k)
        if (!form[k]) return Refuse(std::string("missing field ") + kFields[k]);
    const std::string& posRot = *form[0];
    const std::string& level = *form[1];
    const std::string& name = *form[2];
    const std::string& country = *form[3];

    // The order matters: stoi throws on an empty text and on a number too large for an int, and
    // both are ruled out before it runs. Six digits reach at most 999999.
    if (level.empty() || level.size() > 6 || level.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(level) > limits_.maxLevel)
        return Refuse("level must be a whole number from 0 to " + std::to_string(limits_.maxLevel));

    int characters = 0;
    if (!PrintableText(name, characters)) return Refuse("PLayerName must be printable UTF-8 text");
    if (characters > limits_.maxNameCharacters)
        return Refuse("PLayerName is longer than " + std::to_string(limits_.maxNameCharacters) +
                      " characters");

    if (!protocol::IsLanguageName(country)) return Refuse("Country is not a known language name");

    // Read and packed for the store in one pass; the protocol's reader says why when that fails.
    std::vector<protocol::MotionSample> samples;
    std::optional<std::string> packed = ReadMotionDigits(posRot, samples);
    std::string error;
    // A text the first reader turns down may still be accepted here. The recording then carries no
    // packed text, and the SQLite store tries to pack it in Add.
    if (!packed && !protocol::ParseUploadText(posRot, samples, error)) return Refuse("posRot: " + error);
    if (static_cast<int>(samples.size()) > limits_.maxSamples)
        return Refuse("posRot: more than " + std::to_string(limits_.maxSamples) + " samples");
    const auto at = [](size_t i) { return "posRot: sample " + std::to_string(i + 1); };
    const protocol::MotionSample* previous = nullptr;
    for (size_t i = 0; i < samples.size(); ++i) {
        const protocol::MotionSample& s = samples[i];
        const double norm =
            std::sqrt(double{s.qx} * s.qx + double{s.qy} * s.qy + double{s.qz} * s.qz + double{s.qw} * s.qw);
        if (std::fabs(norm - 1.0) > limits_.rotationTolerance)
            return Refuse(at(i) + " has a rotation of length " + std::to_string(norm));
        if (!Inside(s.px, limits_.minX, limits_.maxX) || !Inside(s.py, limits_.minY, limits_.maxY) ||
            !Inside(s.pz, limits_.minZ, limits_.maxZ))
            return Refuse(at(i) + " lies outside the play field");
        if (previous) {
            const double dx = s.px - previous->px, dy = s.py - previous->py, dz = s.pz - previous->pz;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) / kSampleSeconds > limits_.maxSpeed)
                return Refuse(at(i) + " moves faster than " +
                              std::to_string(static_cast<int>(limits_.maxSpeed)) + " m/s");
        }
        previous = &s;
    }

    UploadCheck ok;
    ok.ok = true;
    // The level is written back from its number, so "007" is stored as "7".
    ok.recording =
        Recording{posRot,  std::to_string(std::stoi(level)), name,
                  country, static_cast<int>(samples.size()), packed ? std::move(*packed) : std::string()};
    return ok;
}

}  // namespace ss::server
