#include "app/app.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/bot_runner.h"
#include "app/headless_runner.h"
#include "app/input_script.h"
#include "app/options.h"
#include "app/report.h"
#include "app/windowed_runner.h"
#include "platform/audio/audio_system.h"
#include "platform/core/sanitized_build.h"
#include "platform/core/scene_cache.h"
#include "platform/core/scene_data_error.h"
#include "platform/core/scene_loader.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/desktop/window.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/net/http_client.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_system.h"
#include "platform/render/ui/font_atlas.h"
#include "platform/sdk/sdk_services.h"
#include "platform/ui/event_system.h"

namespace ss {
namespace {

constexpr bool kSanitized = kSanitizedBuild;

bool ReadFile(const std::string& path, std::string& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;  // opens, then fails on the first read
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "somersault: %s\n", message.c_str());
    return 2;
}

// Null when the file or its data is bad: the load then says why.
std::unique_ptr<SceneCache::Entry> ExpandAhead(World& world, const std::string& path) {
    std::string text;
    if (!ReadFile(path, text)) return nullptr;
    try {
        return SceneLoader::ExpandAhead(world, text, path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void ApplyDeviceSettings() {
    Device::SetReachable(Settings::GetBool("device.reachable", true));
    Device::SetApplicationVersion(Settings::GetString("device.applicationVersion", "1.0"));
}

}  // namespace

int RunApp(int argc, char** argv) {
    std::string error;
    std::optional<Options> parsed = Options::Parse(argc, argv, error);
    if (!parsed) {
        Usage(error);
        std::fputs(Options::Usage(), stderr);
        return 2;
    }
    Options opts = *parsed;
    // A file size limit must fail the store's write (and be logged), not kill the game.
    std::signal(SIGXFSZ, SIG_IGN);
    Log::SetLevel(opts.logLevel);

    std::string contentDir =
        opts.contentDir.empty() ? std::string(SS_SOURCE_DIR) + "/content" : opts.contentDir;
    Settings::Clear();
    // A missing content settings file leaves the defaults; one that is there must be usable.
    const std::string contentSettings = contentDir + "/settings.json";
    std::error_code ec;
    const bool hasContentSettings = std::filesystem::exists(contentSettings, ec);
    if (!Settings::LoadFile(contentSettings) && hasContentSettings)
        return Usage("cannot use the settings file " + contentSettings);
    if (!opts.configFile.empty() && !Settings::LoadFile(opts.configFile))
        return Usage("cannot use the settings file " + opts.configFile);
    ApplyDeviceSettings();
    if (opts.bot) return BotRunner::Run(opts, contentDir);

    std::vector<ScriptEvent> script;
    if (!opts.inputFile.empty()) {
        std::string text;
        if (!ReadFile(opts.inputFile, text)) return Usage("cannot read the input script " + opts.inputFile);
        auto events = InputScript::Parse(text, opts.inputFile, error);
        if (!events) return Usage(error);
        script = std::move(*events);
    }

    const bool wantsScreenshot = !opts.screenshotFile.empty();
    if (opts.headless && wantsScreenshot) return Usage("--screenshot needs a window, not --headless");
    bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!opts.headless && !hasDisplay) {
        if (opts.windowRequested) return Usage("--window needs a display");
        if (wantsScreenshot) return Usage("--screenshot needs a display");
        Log::Warn("no display: running headless for ", opts.seconds, " s");
        opts.headless = true;
    }
    // The window is declared before the World so its GL context outlives the renderer the World
    // owns.
    std::unique_ptr<Window> window;
    auto worldOwner = std::make_unique<World>();
    World& world = *worldOwner;
    world.SetContentRoot(contentDir);

    std::unique_ptr<PrefStore> store;
    auto openStore = [&] {
        std::string dataDir = opts.dataDir.empty() ? Prefs::DefaultDataDir() : opts.dataDir;
        Prefs::EnsureDir(dataDir);
        store = std::make_unique<PrefStore>();
        store->Open(dataDir + "/" + Prefs::kFileName);  // falls back to memory, with a log line
        Prefs::Use(store.get());
        SdkServices::SetDataDir(dataDir);
        Random::Seed(opts.seed);
    };
    std::future<std::unique_ptr<SceneCache::Entry>> firstScene;
    // Everything of the windowed world up to the first scene's load; no GL and no SDL, so it can
    // run while the window opens. The sizes are the window's as asked for: the window's own
    // follow as a resize.
    auto loadForWindow = [&](int width, int height) {
        openStore();
        world.GetSystem<EventSystem>();
        Screen::SetSize(width, height);
        world.GetSystem<RenderSystem>().SetViewport(width, height);
        // Real time runs on in the window: the frames poll the network and never wait on it.
        world.GetSystem<HttpClient>().SetWaitForTransfers(false);
        if (std::unique_ptr<SceneCache::Entry> ahead = firstScene.valid() ? firstScene.get() : nullptr)
            world.Scenes().Store(std::move(ahead));
        world.LoadScene(0);
    };
    // A window takes a while to open: meanwhile the first scene is read and expanded, then
    // loaded, and the fonts are baked. Until the window is open this thread touches nothing of
    // the World, the other nothing of SDL.
    std::future<void> loading;
    if (!opts.headless) {
        // Not in sanitizer builds (see sanitized_build.h): there all of it happens on first use.
        if (!kSanitized) {
            firstScene = std::async(std::launch::async, ExpandAhead, std::ref(world), world.ScenePath(0));
            FontAtlas::LoadAhead(FontAtlas::kRegularPath);
            FontAtlas::LoadAhead(FontAtlas::kBoldPath);
            if (!opts.mute) AudioSystem::LoadAhead();
            loading = std::async(std::launch::async, loadForWindow, opts.windowWidth, opts.windowHeight);
        }
        WindowOptions windowOptions;
        windowOptions.width = opts.windowWidth;
        windowOptions.height = opts.windowHeight;
        windowOptions.fullscreen = opts.fullscreen;
        window = Window::Create(windowOptions);
        // Nothing in the first frame waits on the network: libcurl's thirty-odd libraries are
        // loaded once the window is open, where they would otherwise hold up the GL driver's.
        if (!kSanitized && window) HttpClient::LoadAhead();
        if (!window) {
            if (loading.valid()) loading.wait();
            if (opts.windowRequested || wantsScreenshot) {
                std::fprintf(stderr, "somersault: cannot open a window\n");
                worldOwner.reset();  // before the store it may save to
                Prefs::Use(nullptr);
                return 1;
            }
            Log::Warn("no window could be opened: running headless for ", opts.seconds, " s");
            opts.headless = true;
        }
    }

    int status = 0;
    try {
        uint64_t frames = 0;
        if (window) {
            if (loading.valid())
                loading.get();  // a bad scene file throws here
            else
                loadForWindow(window->Width(), window->Height());
            Screen::SetSize(window->Width(), window->Height());
            RenderSystem& render = world.GetSystem<RenderSystem>();
            render.Init();
            render.SetViewport(window->Width(), window->Height());
            // After the load: what the scene started playing moves onto the device.
            if (!opts.mute) world.GetSystem<AudioSystem>().OpenDevice();
            WindowedRunner runner(*window, world, opts, std::move(script));
            frames = runner.Run();
            status = runner.Status();
        } else {
            Screen::SetSize(1080, 1920);
            // No browser for a run without a window: a link the game opens is logged and kept
            // (Device::LastOpenedURL, in the report), after the same checks as in the window.
            Device::SetOpenURLHandler([](const std::string& url) {
                Log::Info("headless: a browser would open ", url);
                return true;
            });
            if (loading.valid()) {
                // The window did not open after all: the scene loaded for it stays, and the
                // run waits on the network as every headless run does.
                loading.get();
                world.GetSystem<HttpClient>().SetWaitForTransfers(true);
            } else {
                openStore();
                world.GetSystem<EventSystem>();
                world.LoadScene(0);
            }
            HeadlessRunner runner(world, opts, std::move(script));
            frames = runner.Run();
        }
        if (!opts.reportFile.empty()) {
            std::string text = ReportText(BuildReport(world, frames));
            if (opts.reportFile == "-") {
                std::cout << text;
            } else {
                std::ofstream out(opts.reportFile);
                if (!out) status = Usage("cannot write the report " + opts.reportFile);
                out << text;
            }
        }
    } catch (const SceneDataError& e) {
        std::fprintf(stderr, "somersault: %s\n", e.what());
        status = 1;
    }
    if (firstScene.valid()) firstScene.wait();
    const bool quickExit = window && !kSanitized;
    if (quickExit) world.Scenes().AbandonForExit();
    worldOwner.reset();  // the game's own saves on quitting
    Prefs::Use(nullptr);
    store.reset();  // the last held-back writes go to the file here
    // Every save is made by now. What is left of a windowed run, the GL driver's and the
    // libraries' own teardown and the parsed scenes' memory, is freed by the process exit anyway,
    // and sooner. Sanitizer builds tear everything down, so their leak check sees it all.
    if (quickExit) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace ss
