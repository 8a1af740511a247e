/*
 * Turns the text of an input script into a list of timed events, or into a single error that names
 * the file and line. Parse strips the comment and outer blanks from a line, then NextWord eats it
 * from the front: time, verb, then the operands of that verb. The first malformed line ends the
 * parse, and the events read before it are dropped.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace ss {
namespace {

// Splits off the next word; a word in double quotes may hold spaces.
bool NextWord(std::string& rest, std::string& word) {
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    rest.erase(0, i);
    // The leading blanks are gone, so the first character decides. An unclosed quote fails the
    // word, while "" succeeds with an empty one, which is why Parse also tests the path for
    // emptiness.
    if (rest[0] == '"') {
        size_t close = rest.find('"', 1);
        if (close == std::string::npos) return false;
        word = rest.substr(1, close - 1);
        rest.erase(0, close + 1);
        return true;
    }
    size_t end = rest.find_first_of(" \t");
    word = rest.substr(0, end);
    rest.erase(0, end == std::string::npos ? rest.size() : end);
    return true;
}

// Finite numbers only: a NaN time would break the ordering of the events, and an infinite
// one or a coordinate past the float range means nothing on the canvas.
bool ToNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5s" is refused by the end test. An
    // empty string would pass that test and needs its own.
    return !s.empty() && *end == '\0' && std::isfinite(out) &&
           std::fabs(out) <= std::numeric_limits<float>::max();
}

std::string Trim(const std::string& s) {
    // Removing '\r' lets scripts with CRLF line ends parse; NextWord splits only at spaces and
    // tabs.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::optional<std::vector<ScriptEvent>> InputScript::Parse(const std::string& text,
                                                           const std::string& fileName, std::string& error) {
    std::vector<ScriptEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (size_t hash = line.find('#'); hash != std::string::npos) {
            // A '#' inside quotes belongs to a path or a text.
            size_t quotes =
                static_cast<size_t>(std::count(line.begin(), line.begin() + static_cast<long>(hash), '"'));
            // An even count means the '#' stands outside quotes: "2 up 5 6 # end" has none before
            // it and is cut, while 1 click "A #2" has one and stays whole.
            if (quotes % 2 == 0) line.erase(hash);
        }
        std::string rest = Trim(line);
        if (rest.empty()) continue;
        ScriptEvent e;
        e.line = number;
        std::string word, verb;
        if (!NextWord(rest, word) || !ToNumber(word, e.time) || e.time < 0)
            return fail("expected a time in seconds");
        if (!NextWord(rest, verb)) return fail("expected an event after the time");
        if (verb == "click" || verb == "type") {
            e.kind = verb == "click" ? ScriptEvent::Kind::Click : ScriptEvent::Kind::Type;
            if (!NextWord(rest, e.path) || e.path.empty()) return fail(verb + ": expected an object path");
            // The text is the whole remainder, inner spaces and quotes included, and may be empty.
            if (e.kind == ScriptEvent::Kind::Type)
                e.text = Trim(rest);
            else if (!Trim(rest).empty())
                return fail("click: unexpected text after the path");
        } else if (verb == "down" || verb == "drag" || verb == "up") {
            e.kind = verb == "down" ? ScriptEvent::Kind::Down
                                    : (verb == "drag" ? ScriptEvent::Kind::Drag : ScriptEvent::Kind::Up);
            std::string xs, ys;
            double x = 0, y = 0;
            if (!NextWord(rest, xs) || !NextWord(rest, ys) || !ToNumber(xs, x) || !ToNumber(ys, y))
                return fail(verb + ": expected x and y");
            if (!Trim(rest).empty()) return fail(verb + ": unexpected text after x and y");
            // ToNumber has already bounded both values, so the narrowing cannot overflow.
            e.position = {static_cast<float>(x), static_cast<float>(y)};
        } else if (verb == "key") {
            e.kind = ScriptEvent::Kind::Key;
            if (!NextWord(rest, e.key)) return fail("key: expected a key name");
            // toupper is undefined for negative values, hence the unsigned char.
            std::transform(e.key.begin(), e.key.end(), e.key.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (!Trim(rest).empty()) return fail("key: unexpected text after the key name");
        } else {
            return fail("unknown event '" + verb + "'");
        }
        events.push_back(std::move(e));
    }
    // Stable, so events with equal times, such as a down and an up both at 1, keep their order in
    // the script.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return events;
}

}  // namespace ss
