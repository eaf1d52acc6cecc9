#pragma once
// The game's web page served by the service itself (--web DIR): the page, its script,
// its wasm and the files beside them, from the same origin as the protocol endpoints,
// so the page needs no address configured and no cross-origin rules.

#include <string>

namespace httplib {
class Server;
}

namespace leaderboard {

// Serves the regular files directly in `dir` under "/NAME" ("/" is index.html). Only
// plain names are served (letters, digits, '.', '-', '_'; no leading dot, no folders, no
// links); each with its type, revalidated through an ETag, and gzipped when the client
// accepts it and a NAME.gz lies beside it. Register after the service's own routes.
void register_web_files(httplib::Server& server, const std::string& dir);

// The Content-Type of a file name; empty for a kind the page never has.
std::string web_content_type(const std::string& name);

}  // namespace leaderboard
