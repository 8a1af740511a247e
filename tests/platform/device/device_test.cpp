/*
 * Checks the device settings, the mapping from locale names to language names, and which URLs are
 * handed to a browser. Device keeps its state in static calls, so the fixture resets it on both
 * sides of each test and collects logged warnings through a sink. Most URL checks put a recording
 * handler in place of the browser; the last two tests go through the real launch path, with PATH
 * pointed at a temporary directory.
 */
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/log.h"
#include "support/scoped_env.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

class DeviceTest : public ::testing::Test {
 protected:
    void SetUp() override {
        Device::Reset();
        // Keeps only lines at Warn or above, so a test can count warnings without other logging
        // getting in the way.
        Log::SetSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warn) warnings_.push_back(line);
        });
    }
    void TearDown() override {
        Device::Reset();
        // The sink captures this fixture by pointer, so it must be taken out before the fixture is
        // destroyed.
        Log::SetSink(nullptr);
    }
    std::vector<std::string> warnings_;
};

TEST_F(DeviceTest, LocaleNamesMapToEnglishLanguageNames) {
    struct Case {
        const char* locale;
        const char* want;
    };
    // The language code decides, in either letter case, and what follows a dot or @ is ignored.
    // Chinese also depends on region or script, and the script wins: zh-Hant-CN is traditional
    // although CN alone means simplified. The code must match whole: fil is not read as fi, nor
    // english as en. The older codes iw and in give the same names as he and id.
    const Case cases[] = {
        {"tr_TR.UTF-8", "Turkish"},
        {"en_US.UTF-8", "English"},
        {"en_GB", "English"},
        {"de_DE@euro", "German"},
        {"pt_BR.utf8", "Portuguese"},
        {"hu_HU", "Hungarian"},
        {"af_ZA", "Afrikaans"},
        {"eu_ES", "Basque"},
        {"fo_FO", "Faroese"},
        {"be_BY", "Belarusian"},
        {"he_IL", "Hebrew"},
        {"iw_IL", "Hebrew"},
        {"id_ID", "Indonesian"},
        {"in_ID", "Indonesian"},
        {"el_GR", "Greek"},
        {"uk_UA", "Ukrainian"},
        {"sl_SI", "Slovenian"},
        {"sk_SK", "Slovak"},
        {"ja_JP.eucJP", "Japanese"},
        {"ko_KR", "Korean"},
        {"vi_VN", "Vietnamese"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"nn_NO", "Norwegian"},
        {"no_NO", "Norwegian"},
        {"sh_YU", "SerboCroatian"},
        {"hr_HR", "SerboCroatian"},
        {"sr_RS@latin", "SerboCroatian"},
        {"bs_BA", "SerboCroatian"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh_TW.Big5", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh-Hant-CN", "ChineseTraditional"},
        {"zh-Hans", "ChineseSimplified"},
        {"zh", "Chinese"},
        {"FR_fr", "French"},
        {"es", "Spanish"},
        {"ar_EG", "Arabic"},
        {"bg_BG", "Bulgarian"},
        {"ca_ES", "Catalan"},
        {"cs_CZ", "Czech"},
        {"da_DK", "Danish"},
        {"nl_NL", "Dutch"},
        {"et_EE", "Estonian"},
        {"fi_FI", "Finnish"},
        {"is_IS", "Icelandic"},
        {"it_IT", "Italian"},
        {"lv_LV", "Latvian"},
        {"lt_LT", "Lithuanian"},
        {"pl_PL", "Polish"},
        {"ro_RO", "Romanian"},
        {"ru_RU.KOI8-R", "Russian"},
        {"sv_SE", "Swedish"},
        {"th_TH", "Thai"},
        {"C", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"POSIX", "Unknown"},
        {"", "Unknown"},
        {"_US", "Unknown"},
        {"fil_PH", "Unknown"},
        {"eo", "Unknown"},
        {"english", "Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(Device::LanguageFromLocale(c.locale), c.want) << c.locale;
}

TEST_F(DeviceTest, SystemLanguageTakesTheFirstSetLocaleVariable) {
    struct Case {
        std::optional<std::string> lcAll, lcMessages, lang;
        const char* want;
    };
    const Case cases[] = {
        {"tr_TR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "Turkish"},
        {std::nullopt, "de_DE.UTF-8", "fr_FR.UTF-8", "German"},
        {"", "", "fr_FR.UTF-8", "French"},
        {std::nullopt, std::nullopt, "C", "Unknown"},
        {std::nullopt, std::nullopt, std::nullopt, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // These last for one pass of the loop, so each case starts from its own three values
        // rather than the previous case's.
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv messages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Device::SystemLanguage(), c.want);

        // An override wins over the locale variables; once it is taken away below, they decide
        // again.
        Device::SetLanguageOverride("Japanese");
        EXPECT_EQ(Device::SystemLanguage(), "Japanese");
        Device::SetLanguageOverride("");
        EXPECT_EQ(Device::SystemLanguage(), c.want);
    }
}

TEST_F(DeviceTest, ResetRestoresTheSettings) {
    Device::SetReachable(false);
    Device::SetApplicationVersion("2.3");
    EXPECT_FALSE(Device::IsReachable());
    EXPECT_EQ(Device::ApplicationVersion(), "2.3");
    // Both values were changed and read back first, so the checks after this prove that Reset
    // restored them.
    Device::Reset();
    EXPECT_TRUE(Device::IsReachable());
    EXPECT_EQ(Device::ApplicationVersion(), "1.0");
}

TEST_F(DeviceTest, OnlyWebLinksReachTheBrowser) {
    struct Case {
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://www.example.com/channel", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Path?q=1&r=2#top", true},
        {"hTtP://example.com:8080/a%20b", true},
        {"https://example.com/$(id);`id`|x", true},  // harmless: no shell ever sees it
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"example.com", false},
        {"https:example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://example.com/a b", false},
        {" https://example.com", false},
        {"https://example.com/\n--new-window", false},
        {"https://example.com/\t", false},
        {"https://example.com/\x7f", false},
        {std::string("https://example.com/\0x", 22), false},
        {"", false},
    };
    std::vector<std::string> opened;
    // Records what it is handed and returns true, which OpenURL takes as opened.
    Device::SetOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::string earlier = "https://earlier.example.com";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Sets a known last URL before each case, so a refused one can be seen to leave it alone.
        // The clears below drop what this call recorded.
        ASSERT_TRUE(Device::OpenURL(earlier));
        opened.clear();
        warnings_.clear();

        EXPECT_EQ(Device::OpenURL(c.url), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
            EXPECT_EQ(Device::LastOpenedURL(), c.url);
            EXPECT_TRUE(warnings_.empty());
        } else {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(Device::LastOpenedURL(), earlier);
            EXPECT_EQ(warnings_.size(), 1u);
        }
    }
}

TEST_F(DeviceTest, AFailingHandlerLeavesTheLastURL) {
    // The URL itself is acceptable, so the false result comes from the handler; only a successful
    // open may change the last URL.
    Device::SetOpenURLHandler([](const std::string&) { return false; });
    EXPECT_FALSE(Device::OpenURL("https://example.com"));
    EXPECT_EQ(Device::LastOpenedURL(), "");
}

class DeviceBrowserTest : public DeviceTest {
 protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // An array, not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char tmpl[] = "/tmp/ss_device_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        fs::remove_all(dir_);
        DeviceTest::TearDown();
    }
    fs::path dir_;
};

TEST_F(DeviceBrowserTest, HandsTheURLToXdgOpenAsOneArgumentWithoutAShell) {
    // A stand-in browser launcher that records its arguments, one per line.
    const fs::path out = dir_ / "args";
    // The script writes to a .tmp file and then renames it. The final name therefore appears only
    // once the content is complete, and the polling below can't read half a file.
    const fs::path script = dir_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                          << ".tmp'\n"
                          << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    ScopedEnv path("PATH", dir_.string() + ":/usr/bin:/bin");

    // Under a shell this would run `touch`; handed over directly it is just text.
    const std::string url = "https://example.com/?a=1&b=$(touch${IFS}" + (dir_ / "pwned").string() + ");`id`";
    ASSERT_TRUE(Device::OpenURL(url));
    EXPECT_EQ(Device::LastOpenedURL(), url);

    // OpenURL does not wait for the browser, so wait here for the stand-in to finish.
    for (int i = 0; i < 400 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The wait ends after 400 × 25 ms, about 10 seconds. If the file never came, args is empty and
    // the comparison fails.
    std::ifstream in(out);
    std::string args{std::istreambuf_iterator<char>(in), {}};
    // One line holding the whole URL shows it arrived as a single argument; a split one would add
    // lines.
    EXPECT_EQ(args, url + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(DeviceBrowserTest, MissingXdgOpenIsLoggedAndReportedAsNotOpened) {
    // PATH names only the new, empty directory, so no launcher can be found. OpenURL must learn of
    // this before it returns, even though it doesn't wait for a browser.
    ScopedEnv path("PATH", dir_.string());
    EXPECT_FALSE(Device::OpenURL("https://example.com"));
    EXPECT_EQ(Device::LastOpenedURL(), "");
    // Must stop the test on failure, since the next line reads the first warning.
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("xdg-open"), std::string::npos) << warnings_[0];
}

}  // namespace
}  // namespace ss
