/*
 * Ties a routine to a transfer shared with the client: waiting is a test of the shared done flag,
 * and destruction withdraws a transfer the client still runs.
 */
#include "platform/net/http_request.h"

#include "platform/core/routine_scheduler.h"
#include "platform/net/http_client.h"
#include "platform/net/http_transfer.h"

namespace ss {

HttpRequest::~HttpRequest() {
    if (transfer_ && transfer_->client) transfer_->client->Remove(*transfer_);
}

bool HttpRequest::Done() const { return !transfer_ || transfer_->done; }

const HttpResponse& HttpRequest::Response() const {
    static const HttpResponse kNone{0, "", "no request"};
    return transfer_ ? transfer_->response : kNone;
}

void HttpRequest::await_suspend(Routine::Handle h) {
    if (!h.promise().state) return;
    // The wait keeps its own reference, so the flag stays readable.
    std::shared_ptr<HttpTransfer> t = transfer_;
    h.promise().state->wait = Wait{WaitKind::Until, 0, 0, [t] { return t->done; }};
}

}  // namespace ss
