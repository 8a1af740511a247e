/*
 * Answers the game's questions about its device from one process-wide State, and reaches outside
 * the process in two places: the locale variables and the browser launch. SystemLanguage takes the
 * override or a locale name, which LanguageFromLocale cuts into lower-case subtags and looks up in
 * a table. OpenURL first has the URL checked by RefusalReason, then hands it to the installed
 * handler or to LaunchBrowser, and records it only when that succeeds.
 */
#include "platform/device/device.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/log/log.h"

namespace ss {
namespace {

constexpr const char* kDefaultVersion = "1.0";
constexpr const char* kUnknown = "Unknown";

// The initialisers here are the start-up defaults, and Reset restores them by assigning a fresh
// State, so a new field needs its default in this place.
struct State {
    bool reachable = true;
    std::string languageOverride;
    std::string version = kDefaultVersion;
    std::string lastOpenedURL;
    std::function<bool(const std::string&)> openURLHandler;
    int vibrations = 0;
    int lastVibrationMs = 0;
};

// Built on the first call, so it is ready whenever it is first needed. Reset assigns into this
// same object, so references into it stay valid.
State& S() {
    static State state;
    return state;
}

struct LanguageCode {
    const char* code;  // ISO 639-1, plus the retired codes older systems still report
    const char* name;
};
// Codes must be lower case, because they are compared exactly with lowered subtags. Several codes
// may share a name: "he" and "iw" both give "Hebrew".
constexpr LanguageCode kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},       {"cs", "Czech"},
    {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},
    {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},
    {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},
    {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},
    {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},       {"sh", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},
    {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};

// The cast to unsigned char matters for bytes above 0x7f: tolower is undefined for negative values
// other than EOF.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Chinese is split by script: mainland and Singapore write simplified, Taiwan, Hong Kong and
// Macau traditional. An explicit script subtag wins over the territory.
std::string ChineseVariant(const std::vector<std::string>& subtags) {
    // Two passes, so that a script wins wherever it stands: {"hk", "hans"} gives simplified
    // although "hk" comes first.
    for (const std::string& t : subtags) {
        if (t == "hans") return "ChineseSimplified";
        if (t == "hant") return "ChineseTraditional";
    }
    for (const std::string& t : subtags) {
        if (t == "cn" || t == "sg") return "ChineseSimplified";
        if (t == "tw" || t == "hk" || t == "mo") return "ChineseTraditional";
    }
    // Neither script nor a known territory, as with a bare "zh".
    return "Chinese";
}

// Makes a refused URL fit for one log line: a newline becomes the four characters \x0a. Bytes from
// 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Why the URL may not go to the browser, or nullptr when it may.
const char* RefusalReason(const std::string& url) {
    // Eight characters cover the longer scheme, and substr simply returns less for a shorter URL.
    // Only this copy is lowered; the URL itself keeps its case.
    std::string lower = Lower(url.substr(0, 8));
    size_t schemeEnd;
    if (lower.rfind("https://", 0) == 0)
        schemeEnd = 8;
    else if (lower.rfind("http://", 0) == 0)
        schemeEnd = 7;
    else
        return "only http and https links are opened";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "it contains a space or a control character";
    if (url.size() == schemeEnd || url[schemeEnd] == '/') return "it names no host";
    return nullptr;
}

// Starts xdg-open on the URL in a grandchild, so there is no child of ours left to reap, and
// learns through a close-on-exec pipe whether the exec itself worked.
bool LaunchBrowser(const std::string& url) {
    int fds[2];
    // Close-on-exec is what signals success: a working exec closes the write end without anything
    // having been written.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        Log::Warn("device: cannot open a link (pipe: ", std::strerror(errno), ")");
        return false;
    }
    // Built before forking: the child may only make async-signal-safe calls.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};

    pid_t child = fork();
    if (child < 0) {
        // Saved first, since the close calls may overwrite errno before it is logged.
        int err = errno;
        close(fds[0]);
        close(fds[1]);
        Log::Warn("device: cannot open a link (fork: ", std::strerror(err), ")");
        return false;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        // The middle process ends at once, reporting through its exit status whether the second
        // fork worked. _exit skips the exit handlers and stdio flushing that belong to the parent.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        // A session of its own detaches the browser from our terminal, so Ctrl+C there does not
        // reach it.
        setsid();
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, STDIN_FILENO);
            // The browser must not inherit the store's file or sockets of ours.
#ifdef CLOSE_RANGE_CLOEXEC
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
        // Returns only on failure; the errno then travels to the parent through the pipe.
        execvp(argv[0], argv);
        int err = errno;
        ssize_t ignored = write(fds[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    // Our copy of the write end must go before the read below, or that read would never see end of
    // file.
    close(fds[1]);
    int status = 0;
    // This waits for the short-lived middle process only, not for the browser. A signal may
    // interrupt the call, hence the retry.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execErr = 0;
    ssize_t n;
    do {
        // Blocks until the exec happens or fails: 0 bytes means the pipe closed on a successful
        // exec, a whole int is the errno of a failed one.
        n = read(fds[0], &execErr, sizeof execErr);
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Warn("device: cannot open a link (fork failed)");
        return false;
    }
    if (n == static_cast<ssize_t>(sizeof execErr)) {
        Log::Warn("device: cannot run xdg-open to open a link (", std::strerror(execErr), ")");
        return false;
    }
    return true;
}

}  // namespace

bool Device::IsReachable() { return S().reachable; }
void Device::SetReachable(bool reachable) { S().reachable = reachable; }

std::string Device::SystemLanguage() {
    if (!S().languageOverride.empty()) return S().languageOverride;
    // The same precedence the C library uses for message language.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first non-empty variable decides even if its language is unknown: with LC_ALL=C and
        // LANG=tr_TR the answer is "Unknown".
        if (v && *v) return LanguageFromLocale(v);
    }
    return kUnknown;
}

// For "zh-Hant-TW" the parts are "zh", "hant", "tw", and the last two go to ChineseVariant. For
// "pt_BR.UTF-8" the codeset is cut off first and "pt" alone picks the name.
std::string Device::LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or the dash-separated form with a script.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> parts;
    size_t start = 0;
    // With <= even an empty locale yields one empty part, so parts.front() below always exists.
    while (start <= locale.size()) {
        size_t end = locale.find_first_of("_-", start);
        if (end == std::string_view::npos) end = locale.size();
        parts.push_back(Lower(locale.substr(start, end - start)));
        start = end + 1;
    }
    const std::string& language = parts.front();
    if (language == "zh") return ChineseVariant({parts.begin() + 1, parts.end()});
    for (const LanguageCode& l : kLanguages)
        if (language == l.code) return l.name;
    return kUnknown;
}

void Device::SetLanguageOverride(const std::string& name) { S().languageOverride = name; }

std::string Device::ApplicationVersion() { return S().version; }
void Device::SetApplicationVersion(const std::string& version) { S().version = version; }

bool Device::OpenURL(const std::string& url) {
    if (const char* why = RefusalReason(url)) {
        Log::Warn("device: refusing to open '", Printable(url), "': ", why);
        return false;
    }
    // A handler sees only URLs that passed the check, and its false keeps lastOpenedURL as it was,
    // just like a failed launch.
    bool opened = S().openURLHandler ? S().openURLHandler(url) : LaunchBrowser(url);
    if (opened) S().lastOpenedURL = url;
    return opened;
}

// Refers to the live state, so a later successful OpenURL or a Reset changes what the caller sees;
// copy it to keep it.
const std::string& Device::LastOpenedURL() { return S().lastOpenedURL; }

void Device::SetOpenURLHandler(std::function<bool(const std::string&)> handler) {
    S().openURLHandler = std::move(handler);
}

void Device::Vibrate(int milliseconds) {
    S().vibrations += 1;
    // Every call counts, even Vibrate(0), which is recorded as 1 ms; 5000 is recorded as 1000.
    S().lastVibrationMs = std::clamp(milliseconds, 1, 1000);
}

int Device::VibrationCount() { return S().vibrations; }
int Device::LastVibrationMs() { return S().lastVibrationMs; }

// Also drops the URL handler, so the next accepted URL goes to the system browser again.
void Device::Reset() { S() = State{}; }

}  // namespace ss
