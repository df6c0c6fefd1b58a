#include "app/help_layout.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <memory>

namespace sk {

namespace {

constexpr std::size_t kWidth = 79;  // and so never the 80th column, where some terminals wrap
constexpr std::size_t kDescriptionColumn = 24;
constexpr std::size_t kIndent = 2;

// The words of `text` in lines of at most `width` characters (a longer word on a line alone).
std::vector<std::string> wrappedLines(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        at = end;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string helpRow(const std::string& name, std::string_view description) {
    std::string out = std::string(kIndent, ' ') + name;
    // A name too long for its column has its description below it.
    if (out.size() + kIndent > kDescriptionColumn) out += '\n';
    const std::size_t used = out.back() == '\n' ? 0 : out.size();
    const auto lines = wrappedLines(description, kWidth - kDescriptionColumn);
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += std::string(kDescriptionColumn - (i == 0 ? used : 0), ' ') + lines[i] + '\n';
    if (lines.empty()) out += '\n';
    return out;
}

// CLI11's layout with the descriptions wrapped in their column, only the value's name after an
// option's, and what an option needs said in its description rather than beside its name.
class HelpFormatter final : public CLI::Formatter {
  public:
    std::string make_option(const CLI::Option* option, bool positional) const override {
        return helpRow(make_option_name(option, positional) + make_option_opts(option),
                       make_option_desc(option));
    }
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, positional);
        for (std::size_t comma = name.find(','); comma != std::string::npos;
             comma = name.find(',', comma + 2))
            name.insert(comma + 1, " ");
        return name;
    }
    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_type_size() == 0 || option->get_type_name().empty()) return "";
        return " " + option->get_type_name();
    }
    // An option that needs another says so, unless its description names it already.
    std::string make_option_desc(const CLI::Option* option) const override {
        std::string description = option->get_description();
        for (const CLI::Option* needed : option->get_needs()) {
            if (description.find(needed->get_name()) == std::string::npos)
                description += " (needs " + needed->get_name() + ")";
        }
        return description;
    }
    std::string make_description(const CLI::App* app) const override {
        return helpParagraphs(app->get_description()) + "\n";
    }
    std::string make_footer(const CLI::App* app) const override { return app->get_footer(); }
};

// CLI11's reasons begin as sentences do; after "skordavane: " they go on in lower case.
std::string reasonOf(const CLI::Error& error) {
    std::string reason = error.what();
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
        std::islower(static_cast<unsigned char>(reason[1])))
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

}  // namespace

void layOutCommandLine(CLI::App& app) {
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_help_flag("-h,--help", "print this help and exit");
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return "skordavane: " + reasonOf(error) + " (see skordavane --help)\n";
    });
}

std::string helpRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string out;
    for (const auto& [name, description] : rows) out += helpRow(name, description);
    return out;
}

std::string helpParagraphs(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const auto lines = wrappedLines(text.substr(at, end - at), kWidth);
        for (const std::string& line : lines) out += line + '\n';
        if (lines.empty()) out += '\n';
        at = end + 1;
    }
    return out;
}

}  // namespace sk
