/*
 * Turns the command line into a checked BoardOptions, or into the exit code the program should end
 * with. The arguments are parsed first, the user is settled next, and the game program is resolved
 * and tested last, so the first problem met is the one reported. Defaults that depend on the
 * machine, the game's path and the number of workers, are filled in after parsing. An absent
 * database stays empty in the options, because finding its default also creates a folder, which
 * must wait until the board runs as its final user.
 */
#include "board/board_options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "board/client_address.h"

namespace board {

namespace {

namespace fs = std::filesystem;

fs::path defaultDatabasePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative or empty variable counts as unset: with XDG_DATA_HOME=data and HOME=/home/u the
    // base is /home/u/.local/share. With neither usable, /nonexistent keeps the path absolute, so
    // that the database never lands in whatever folder the board was started from.
    fs::path base = data && *data == '/'   ? fs::path(data)
                    : home && *home == '/' ? fs::path(home) / ".local" / "share"
                                           : fs::path("/nonexistent");
    return base / "skordavane-board" / "board.sqlite";
}

// The game beside this program (a build folder, an installation), else where Debian puts it.
std::string defaultGameProgram() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    std::vector<fs::path> places;
    // Without the link there is no folder to look beside, and only the system paths are tried. For
    // /opt/b/board/skordavane-board the first two candidates are /opt/b/board/skordavane and
    // /opt/b/skordavane.
    if (!error) {
        places.push_back(self.parent_path() / "skordavane");
        places.push_back(self.parent_path().parent_path() / "skordavane");
    }
    places.push_back("/usr/games/skordavane");
    places.push_back("/usr/bin/skordavane");
    for (const fs::path& place : places) {
        if (access(place.c_str(), X_OK) == 0) return place.string();
    }
    // Nothing was executable: a path is still returned, so that the check in parseBoardOptions
    // fails and its message names a concrete program.
    return "/usr/games/skordavane";
}

void splitListen(const std::string& text, BoardOptions& options) {
    // The last colon separates the port, since an IPv6 address has colons of its own: [::1]:8080
    // splits into [::1] and 8080.
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw CLI::ValidationError("--listen", "expected ADDRESS:PORT, such as 127.0.0.1:8080");
    }
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    try {
        std::size_t used = 0;
        int port = std::stoi(text.substr(colon + 1), &used);
        // stoi stops quietly at the first character that is no digit, so the count it used must
        // cover the whole port text: in [::1]:80x that text has 9 - 5 - 1 = 3 characters but only
        // 2 are used. The throw joins stoi's own invalid_argument and out_of_range, all of them
        // logic_error, in one message.
        if (used != text.size() - colon - 1 || port < 0 || port > 65535)
            throw std::out_of_range("");
        options.host = host;
        options.port = port;
    } catch (const std::logic_error&) {
        throw CLI::ValidationError("--listen", "the port must be 0 to 65535");
    }
}

// The user given to --user, checked: started as root the board must have one, never root.
std::variant<std::optional<BoardUser>, int> userToBecome(const std::string& name) {
    // Three outcomes: a user to change to, nullopt when the process stays who it is, or the exit
    // code 2 after a message.
    bool root = geteuid() == 0;
    if (name.empty()) {
        if (!root) return std::nullopt;
        std::cerr << "skordavane-board: started as root, the board needs the user to run as "
                     "(--user NAME): a user of its own, never root; it becomes that user once "
                     "its port is open, and its replays run as that user\n";
        return 2;
    }
    std::optional<BoardUser> user = findUser(name);
    if (!user) {
        std::cerr << "skordavane-board: no user is named " << name << " (--user)\n";
        return 2;
    }
    // Compares the number and not the name, because another account name can also have uid 0.
    if (user->uid == 0) {
        std::cerr << "skordavane-board: --user must name a user other than root\n";
        return 2;
    }
    if (root) return user;
    if (user->uid == geteuid()) return std::nullopt;  // the board is that user already
    std::cerr << "skordavane-board: only a board started as root can run as another user (--user "
              << name << ")\n";
    return 2;
}

}  // namespace

bool isPostgresUrl(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::string defaultDatabase() {
    fs::path path = defaultDatabasePath();
    std::error_code error;
    // A failure is not thrown: the path is returned either way, and a missing folder shows when
    // the database is opened.
    fs::create_directories(path.parent_path(), error);
    return path.string();
}

std::variant<BoardOptions, int> parseBoardOptions(int argc, char** argv) {
    BoardOptions options;
    CLI::App app(
        "skordavane-board: a board of best scores that proves every entry by replaying its run "
        "with skordavane --verify. See also man 6 skordavane-board.",
        "skordavane-board");
    // Kept as text during parsing because it fills two options, host and port.
    std::string listen;
    app.add_option("--listen", listen,
                   "the address and port to serve (default 127.0.0.1:8080; "
                   "port 0 takes a free one and prints it)")
        ->type_name("ADDRESS:PORT");
    app.add_option("--database", options.database,
                   "an SQLite file (default $XDG_DATA_HOME/skordavane-board/board.sqlite) or "
                   "postgresql://...")
        ->type_name("FILE|URL");
    app.add_option("--game", options.gameProgram,
                   "the game program that verifies runs (default: skordavane beside this program, "
                   "else /usr/games/skordavane)")
        ->type_name("PROGRAM");
    app.add_option("--game-url", options.gameUrl,
                   "the game's page (index.html) that the board page's watch links open")
        ->type_name("URL");
    app.add_option("--rate", options.ratePerMinute,
                   "runs a minute from one address (default 10; 0: no limit)")
        ->check(CLI::Range(0.0, 1e6));
    app.add_option("--machine-hours", options.machineHoursPerMinute,
                   "hours of machine time that the runs of one address may claim a minute, charged "
                   "before each replay (default 6; 0: no limit)")
        ->check(CLI::Range(0.0, 1e6));
    app.add_option("--trust-proxy", options.trustedProxies,
                   "a reverse proxy's address: the last hop of its X-Forwarded-For is the "
                   "client's (may be repeated; anyone else's X-Forwarded-For is ignored)")
        ->type_name("ADDRESS")
        ->check(CLI::Validator(
            [](std::string& address) {
                // CLI11 takes an empty string as acceptance and any other as the error to show.
                return canonicalAddress(address) ? "" : "'" + address + "' is no IP address";
            },
            "", ""));
    // The range applies only to a value that was given, so the default 0 survives parsing and
    // still means one for each core.
    app.add_option("--workers", options.workers,
                   "verifications at once (default: one for each core)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--queue", options.queueLength,
                   "runs waiting for a verification before the board answers 503 (default 64)")
        ->check(CLI::Range(1, 100000));
    app.add_option("--connections", options.connections, "connections served at once (default 64)")
        ->check(CLI::Range(1, 10000));
    app.add_option("--connections-per-address", options.connectionsPerClient,
                   "connections served at once from one address, an IPv6 /64 (default 8; 0: no "
                   "limit; a --trust-proxy is never capped)")
        ->check(CLI::Range(0, 10000));
    app.add_option("--verify-seconds", options.verifySeconds,
                   "the wall time one verification may take (default 60)")
        ->check(CLI::Range(1, 3600));
    app.add_option("--verify-memory", options.verifyMemoryMb,
                   "the memory one verification may take, in MB (default 512)")
        ->check(CLI::Range(64, 65536));
    app.add_option("--read-timeout", options.readTimeoutSeconds,
                   "seconds a connection may stay silent (default 5)")
        ->check(CLI::Range(1, 300));
    app.add_option("--request-timeout", options.requestTimeoutSeconds,
                   "seconds a request may take to arrive, from its first byte to its last "
                   "(default 30)")
        ->check(CLI::Range(1, 3600));
    std::string userName;
    app.add_option("--user", userName,
                   "the user to run as, required when started as root: the board becomes it once "
                   "its port is open, and its replays run as that user")
        ->type_name("NAME");
    try {
        app.parse(argc, argv);
        // Split inside the try, so that a bad address is reported just like CLI11's own errors.
        // Without --listen the defaults of BoardOptions stand.
        if (!listen.empty()) splitListen(listen, options);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as well: CLI11 throws for it, and exit prints the help and returns
        // 0.
        return app.exit(e);
    }
    auto user = userToBecome(userName);
    if (auto* code = std::get_if<int>(&user)) return *code;
    options.user = std::get<std::optional<BoardUser>>(user);
    if (options.gameProgram.empty()) options.gameProgram = defaultGameProgram();
    std::error_code error;
    // A relative path is fixed against the folder the board starts in. A bare name is taken from
    // that folder too, not searched for in PATH.
    fs::path game = fs::absolute(options.gameProgram, error);
    if (error || access(game.c_str(), X_OK) != 0) {
        std::cerr << "skordavane-board: cannot run the game program " << options.gameProgram
                  << " (--game)\n";
        return 2;
    }
    options.gameProgram = game.string();
    // hardware_concurrency may return 0 when the number of cores is unknown; at least one worker
    // is needed to verify anything.
    if (options.workers == 0) options.workers = std::max(1u, std::thread::hardware_concurrency());
    return options;
}

}  // namespace board
