#pragma once

// What both HttpClients (libcurl natively, fetch in the browser) share about a transfer's
// outcome, so a reply reads the same whichever client fetched it.

#include <string>

#include "engine/routine.hpp"
#include "platform/http.hpp"

namespace platform {

// A time-out setting in whole milliseconds; 0 (no time-out of ours) when not positive.
double timeoutMillis(double seconds);

// A reply that failed before or without an HTTP status.
HttpReply failedReply(std::string error);
// A request that fails at once, before anything is sent.
engine::Completion<HttpReply> failedRequest(std::string error);

// A transfer that came back with `status`: ok below 400, else "HTTP error <status>". The
// body is kept either way.
HttpReply statusReply(long status, std::string body);

}  // namespace platform
