#pragma once
// One request in flight, shared by the client that runs it and the request object a routine
// awaits. The client fills the response and sets done; it never touches a removed transfer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/http_response.h"

namespace ss {

class HttpClient;

struct HttpTransfer {
    HttpClient* client = nullptr;  // null once finished or removed
    void* easy = nullptr;          // the transfer's handle inside the client
    std::string url;
    std::string postBody;              // kept alive for the whole transfer
    std::vector<std::string> headers;  // extra "Name: value" lines
    bool post = false;
    int64_t maxBodyBytes = 0;
    bool bodyTooLarge = false;
    bool done = false;
    HttpResponse response;
};

}  // namespace ss
