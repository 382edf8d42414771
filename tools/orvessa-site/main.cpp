// The suite's main job on an embedded default: makes a site folder with its settings file and
// an initialised database (table files, engine mode) and says where they are, and how many
// operators can log on. Running it again keeps what is there and adds only what is missing.
//
//   orvessa-site [--operator USERID [--password-fd N]] [site folder]
//
// The site folder defaults to $ORVESSA_SITE_ROOT, else ~/.local/share/orvessa/site.
// --operator adds an operator with every privilege; the password is typed at the terminal
// (not shown) or read as the first line of the open file descriptor N.
#include "common/schema/cards.h"
#include "operators.h"
#include "orvessa_version.h"
#include "password_input.h"
#include "site.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace {

struct Options {
    std::optional<std::string> siteFolder;
    std::optional<std::string> newOperator;
    std::optional<int> passwordFd;
};

std::optional<int> ParseFd(const char *text) {
    int fd = -1;
    const char *end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, fd);
    if (error != std::errc() || rest != end || fd < 0)
        return std::nullopt;
    return fd;
}

// The options, or nothing when the command line is not understood.
std::optional<Options> ParseOptions(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--operator" && hasValue) {
            options.newOperator = argv[++i];
        } else if (argument == "--password-fd" && hasValue) {
            options.passwordFd = ParseFd(argv[++i]);
            if (!options.passwordFd)
                return std::nullopt;
        } else if (argument.empty() || argument[0] == '-' || options.siteFolder) {
            return std::nullopt;
        } else {
            options.siteFolder = argument;
        }
    }
    if (options.passwordFd && !options.newOperator)
        return std::nullopt;
    return options;
}

void PrintOperatorCount(long count, const SiteOperators &operators) {
    if (count > 0) {
        std::printf("Operators:   %ld in %s\n", count, operators.Where().c_str());
        return;
    }
    std::printf("Operators:   none in %s, so the logon box lets nobody in.\n", operators.Where().c_str());
    std::printf("             Add the first with --operator USERID (scripts/run --operator USERID).\n");
}

// Adds the operator asked for; false (and why, on stderr) when it was not added. A user id that
// is taken is refused before the password is asked, so nobody types one for nothing.
bool AddOperator(SiteOperators &operators, const Options &options) {
    const std::string &userId = *options.newOperator;
    bool added = !operators.Exists(userId);
    if (added) {
        const std::string password =
            options.passwordFd ? ReadPasswordFromFd(*options.passwordFd) : ReadPasswordFromTerminal(userId);
        CheckNewPassword(password);
        added = operators.Add(userId, password);
    }
    if (!added) {
        std::fprintf(stderr, "orvessa-site: operator \"%s\" exists already and is kept as it was\n", userId.c_str());
        return false;
    }
    std::printf("Operator:    \"%s\" added, with every privilege (Privilege Mask %u)\n", userId.c_str(),
                orvessa::schema::operatorAllPrivileges);
    return true;
}

int Run(const Options &options) {
    if (options.newOperator)
        CheckNewUserId(*options.newOperator);
    if (options.siteFolder)
        UseSiteFolder(std::filesystem::absolute(*options.siteFolder));
    const SiteReport report = MakeSite();
    PrintSiteReport(report);
    SiteOperators operators(report.settingsAskSql);
    const bool added = !options.newOperator || AddOperator(operators, options);
    PrintOperatorCount(operators.Count(), operators);
    return report.missingTables.empty() && added ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    std::printf("Orvessa access-control suite, version %s\n", ORVESSA_VERSION);
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s [--operator USERID [--password-fd N]] [site folder]\n", argv[0]);
        return 2;
    }
    try {
        return Run(*options);
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "orvessa-site: %s\n", e.what());
        return 1;
    }
}
