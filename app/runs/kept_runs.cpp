#include "app/runs/kept_runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "app/runs/run_recording.h"
#include "runs/run_file.h"
#include "services/regular_file.h"

namespace sk {

namespace {

constexpr std::string_view kRunSuffix = ".keys";
// Enough for every game a player could start within one second.
constexpr int kMostInOneSecond = 1000;

// A kept run's name, split into what orders it: its date and time, and its number in the second.
struct KeptName {
    std::string dateTime;
    int sameSecond = 1;
    auto operator<=>(const KeptName&) const = default;
};

std::optional<KeptName> keptNameOf(const std::string& name) {
    constexpr std::string_view kPattern = "9999-99-99T99-99-99";
    if (name.size() < kPattern.size() + kRunSuffix.size() || !name.ends_with(kRunSuffix))
        return std::nullopt;
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kPattern[i] == '9' ? !digit : name[i] != kPattern[i]) return std::nullopt;
    }
    KeptName kept{name.substr(0, kPattern.size())};
    const std::string rest =
        name.substr(kPattern.size(), name.size() - kPattern.size() - kRunSuffix.size());
    if (rest.empty()) return kept;
    if (rest.size() < 2 || rest.size() > 5 || rest[0] != '-' || rest[1] == '0' ||
        !std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    kept.sameSecond = std::stoi(rest.substr(1));
    return kept;
}

// Whether the run set a best score; nothing when it cannot be read.
std::optional<bool> setABest(const std::filesystem::path& path) {
    std::string text;
    try {
        text = readRegularFile(path.string(), kLargestKeyScript);
    } catch (const FileReadError&) {
        return std::nullopt;
    }
    for (std::size_t at = text.find("\n# round "); at != std::string::npos;
         at = text.find("\n# round ", at + 1)) {
        const auto end = text.find('\n', at + 1);
        if (text.substr(at, end - at).find(" best yes ") != std::string::npos) return true;
    }
    return false;
}

// Makes the folder and an empty file of this run's own there. Throws std::runtime_error.
std::string newRunFile(const std::filesystem::path& folder, const std::tm& local) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("cannot make the folder " + folder.string() + ": " +
                                 error.message());
    for (int sameSecond = 1; sameSecond <= kMostInOneSecond; ++sameSecond) {
        const std::string path = (folder / keptRunName(local, sameSecond)).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) throw std::runtime_error(cannotWrite(path, errno));
        ::close(fd);
        return path;
    }
    throw std::runtime_error("too many runs began in the same second in " + folder.string());
}

}  // namespace

std::string keptRunName(const std::tm& local, int sameSecond) {
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &local);
    const std::string number = sameSecond > 1 ? "-" + std::to_string(sameSecond) : "";
    return text + number + std::string(kRunSuffix);
}

std::vector<std::filesystem::path> runsToRemove(const std::filesystem::path& folder) {
    std::vector<std::pair<KeptName, std::filesystem::path>> others;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto name = keptNameOf(entry.path().filename().string());
        if (!name || !entry.is_regular_file(error)) continue;
        if (setABest(entry.path()) == false) others.emplace_back(*name, entry.path());
    }
    std::sort(others.begin(), others.end());
    std::vector<std::filesystem::path> remove;
    for (std::size_t i = 0; i + kOtherRunsKept < others.size(); ++i)
        remove.push_back(others[i].second);
    return remove;
}

KeptRunText::KeptRunText(const std::filesystem::path& folder, const std::tm& local) {
    try {
        file_.emplace(newRunFile(folder, local));
    } catch (const std::runtime_error& failure) {
        giveUp(failure.what());
    }
}

void KeptRunText::append(std::string_view text) {
    if (!file_) return;
    try {
        file_->write(text);
        file_->flush();
    } catch (const OutputError& failure) {
        giveUp(failure.what());
    }
}

std::optional<std::string> KeptRunText::path() const {
    if (!file_) return std::nullopt;
    return file_->path();
}

KeptRun::KeptRun(std::filesystem::path folder, const std::tm& local)
    : folder_(std::move(folder)), text_(folder_, local), recorder_(text_, localDateTime(local)) {}

void KeptRun::close(const GameEnd& end) {
    recorder_.close(runEndOf(end));
    if (!text_.path()) return;
    std::error_code ignored;
    for (const auto& path : runsToRemove(folder_)) std::filesystem::remove(path, ignored);
}

void KeptRunText::giveUp(const std::string& reason) {
    file_.reset();
    std::cerr << "skordavane: this game is not kept as a run: " << reason << "\n";
}

}  // namespace sk
