#pragma once
// A test world with the real content, the audio system it plays into and the log lines it says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/log/log.h"
#include "support/test_world.h"

namespace ss::test {

class AudioFixture : public ::testing::Test {
 protected:
    void SetUp() override {
        Log::SetSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warn) warnings.push_back(line);
        });
    }
    void TearDown() override { Log::SetSink(nullptr); }

    World& W() { return tw->world; }
    AudioSystem& Audio() { return W().GetSystem<AudioSystem>(); }
    // Starts over in a new world, as a table's next case does.
    void Fresh() {
        tw.reset();
        tw = std::make_unique<TestWorld>();
    }

    // A source on "Level/<name>", created active.
    AudioSource& Source(const std::string& name = "Trampoline") {
        Object* level = W().Find("Level");
        if (!level) level = &W().CreateObject("Level");
        return *W().CreateObject(name, level).AddComponent<AudioSource>();
    }

    int WarningsAbout(const std::string& text) const {
        int n = 0;
        for (const std::string& w : warnings)
            if (w.find(text) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<TestWorld> tw = std::make_unique<TestWorld>();
    std::vector<std::string> warnings;
};

}  // namespace ss::test
