#pragma once
// A request the client has started, awaited from a routine:
//
//   Routine Upload() {
//       HttpResponse r = co_await Http().PostForm(url, {{"level", "3"}});
//       if (r.Failed()) Log::Warn(r.ErrorText());
//   }
//
// The routine resumes in the frame's routine phase once the transfer has finished (answered,
// failed or timed out). The request belongs to whatever holds it: destroying it removes the
// transfer, so a routine ended with its owner (destroyed, deactivated, scene reloaded) takes
// its transfer along and nothing resumes on a dead object. Move-only; main thread only.
#include <memory>

#include "platform/core/routine.h"
#include "platform/net/http_response.h"

namespace ss {

struct HttpTransfer;

class HttpRequest {
 public:
    explicit HttpRequest(std::shared_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&&) = delete;
    HttpRequest(const HttpRequest&) = delete;
    ~HttpRequest();

    bool Done() const;
    // The answer once Done(); an empty response before.
    const HttpResponse& Response() const;

    bool await_ready() const noexcept { return Done(); }
    void await_suspend(Routine::Handle h);
    HttpResponse await_resume() const { return Response(); }

 private:
    std::shared_ptr<HttpTransfer> transfer_;
};

}  // namespace ss
