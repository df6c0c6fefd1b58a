/*
 * Registers a GET route for each page file, index.html a second time at /, and one for a small
 * JSON configuration. The bodies are built once at installation and captured by the handlers.
 */
#include "board/board_page.h"

#include <nlohmann/json.hpp>

namespace board {

namespace {

// With nosniff set below, browsers refuse a script or style sheet of the wrong type, so a new kind
// of file needs its own line here.
std::string typeOf(const std::string& name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    return "application/octet-stream";
}

void serve(httplib::Server& server, const std::string& path, const PageFile& file) {
    std::string content = file.content;
    std::string type = typeOf(file.name);
    // The captures are copies because the handler outlives this call and its locals.
    server.Get(path, [content, type](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Security-Policy",
                            "default-src 'self'; img-src 'self' data:; object-src 'none'");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_content(content, type);
    });
}

}  // namespace

void installBoardPage(httplib::Server& server, const std::string& gameUrl) {
    for (const PageFile& file : pageFiles()) {
        std::string name = file.name;
        serve(server, "/" + name, file);
        if (name == "index.html") serve(server, "/", file);
    }
    std::string config = nlohmann::json{{"gameUrl", gameUrl}}.dump();
    server.Get("/config.json", [config](const httplib::Request&, httplib::Response& response) {
        response.set_content(config, "application/json; charset=utf-8");
    });
}

}  // namespace board
