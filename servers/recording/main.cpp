// somersault-recording-server: stores the game's motion uploads and serves them back as
// results.json. See recording_service.h for the routes and settings.
#include <memory>

#include "servers/common/http_app.h"
#include "servers/recording/open_recording_store.h"
#include "servers/recording/recording_service.h"

namespace {
constexpr int kDefaultPort = 8421;
}

int main(int argc, char** argv) {
    using namespace ss::server;
    std::unique_ptr<RecordingStore> store;
    std::unique_ptr<RecordingService> service;
    return ServeMain(argc, argv, "somersault-recording-server", kDefaultPort,
                     [&](HttpApp& app, const ServerOptions& options, std::string& error) {
                         store = OpenRecordingStore(options, error);
                         if (!store) return false;
                         service = std::make_unique<RecordingService>(*store, options);
                         service->Install(app);
                         return true;
                     });
}
