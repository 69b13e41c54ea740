// The built program started as a user starts it, on the headless host.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/ScratchFolder.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1;  // the exit status, or -1 when the program did not exit
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// How the program's standard streams are set up.
enum class Streams {
    Files,        // output and error each into a file the test reads
    ErrorClosed,  // error closed, output into its file: `2>&-`
    AllClosed,    // input, output and error closed: `<&- >&- 2>&-`
    NoReader,     // output and error into a pipe nobody reads: `2>&1 | true`, once true has ended
};

// Longer than any run takes; a program still running by then is taken to hang, and killed.
constexpr int kPatienceMilliseconds = 20'000;

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ElastrackProcessTest : public testing::Test {
  protected:
    // Runs `program` with `arguments` in `folder`, in this environment without the toolbox's
    // own variables, plus `extra` and the headless host (unless `extra` names another), with
    // its streams set up as `streams` says.
    Outcome run(const std::string& program, std::vector<std::string> arguments,
                std::vector<std::string> extra = {}, const std::filesystem::path& folder = "/",
                Streams streams = Streams::Files) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("TOOLBOX_", 0) != 0 && entry.rfind("FONTCONFIG_FILE=", 0) != 0) {
                environment.push_back(entry);
            }
        }
        // The first of two entries of a name is the one the program sees.
        environment.insert(environment.end(), extra.begin(), extra.end());
        environment.push_back("TOOLBOX_HOST=headless");
        arguments.insert(arguments.begin(), program);

        const auto pointers = [](std::vector<std::string>& strings) {
            std::vector<char*> p;
            for (std::string& s : strings)
                p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        std::vector<char*> argv = pointers(arguments);
        std::vector<char*> envp = pointers(environment);
        const std::filesystem::path out = scratch_ / "out";
        const std::filesystem::path err = scratch_ / "err";

        std::filesystem::remove(out);
        std::filesystem::remove(err);
        // The pipe's reading end is closed before the program starts.
        int noReader[2] = {-1, -1};
        if (streams == Streams::NoReader) {
            if (::pipe(noReader) != 0)
                return {};
            ::close(noReader[0]);
        }
        const pid_t child = ::fork();
        if (child == 0) {
            bool ready = ::chdir(folder.c_str()) == 0;
            switch (streams) {
                case Streams::Files:
                    ready = ready && ::freopen(out.c_str(), "w", stdout) != nullptr &&
                            ::freopen(err.c_str(), "w", stderr) != nullptr;
                    break;
                case Streams::ErrorClosed:
                    ready = ready && ::freopen(out.c_str(), "w", stdout) != nullptr;
                    ::close(STDERR_FILENO);
                    break;
                case Streams::AllClosed:
                    ::close(STDIN_FILENO);
                    ::close(STDOUT_FILENO);
                    ::close(STDERR_FILENO);
                    break;
                case Streams::NoReader:
                    ready = ready && ::dup2(noReader[1], STDOUT_FILENO) == STDOUT_FILENO &&
                            ::dup2(noReader[1], STDERR_FILENO) == STDERR_FILENO;
                    ::close(noReader[1]);
                    break;
            }
            if (ready)
                ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        if (noReader[1] != -1)
            ::close(noReader[1]);
        Outcome outcome;
        int status = 0;
        if (child > 0 && waitBounded(child, status)) {
            if (WIFEXITED(status))
                outcome.status = WEXITSTATUS(status);
            if (WIFSIGNALED(status))
                outcome.signal = WTERMSIG(status);
        }
        outcome.out = contents(out);
        outcome.err = contents(err);
        return outcome;
    }

    // Waits for `child` to end; kills it if it runs out of patience. True when it ended of
    // itself.
    static bool waitBounded(pid_t child, int& status) {
        for (int waited = 0; waited < kPatienceMilliseconds; waited += 10) {
            const pid_t ended = ::waitpid(child, &status, WNOHANG);
            if (ended == child)
                return true;
            if (ended == -1)
                return false;
            ::usleep(10'000);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }

    std::filesystem::path noFontsConfig() {
        const std::filesystem::path config = scratch_ / "no-fonts.conf";
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        return config;
    }

    support::ScratchFolder scratch_{"elastrack-process"};
};

TEST_F(ElastrackProcessTest, AbsentTemplateShowsNothingSaysNothingAndFails) {
    const Outcome o =
        run(ELASTRACK_PROGRAM, {}, {"TOOLBOX_RESOURCES=" TEST_DATA "/without-1234.json"});
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 1);
}

TEST_F(ElastrackProcessTest, AHostNameThatNamesNoHostIsRefusedInOneLine) {
    const Outcome o = run(ELASTRACK_PROGRAM, {}, {"TOOLBOX_HOST=windowless"});
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(
        o.err.rfind("elastrack: TOOLBOX_HOST is \"windowless\", which names no host here (", 0), 0u)
        << o.err;
    EXPECT_NE(o.err.find("headless)\n"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.status, 1);
}

// With no scripted user the headless window is asked to close, which activates item 1.
TEST_F(ElastrackProcessTest, FindsItsResourcesFromAnyFolder) {
    const Outcome o = run(ELASTRACK_PROGRAM, {});
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
}

TEST_F(ElastrackProcessTest, InstalledCopyFindsItsResources) {
    const std::filesystem::path prefix = scratch_ / "prefix";
    const Outcome install =
        run(CMAKE_PROGRAM, {"--install", BUILD_TREE, "--prefix", prefix.string()});
    ASSERT_EQ(install.status, 0) << install.err;
    ASSERT_FALSE(std::filesystem::exists(prefix / "bin" / "dialogs.json"));

    const Outcome o = run((prefix / "bin" / "elastrack").string(), {});
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
}

// The width and height a PNG file's header gives, or {0, 0} when it is no PNG file.
std::pair<unsigned, unsigned> pngSize(const std::filesystem::path& file) {
    const std::string bytes = contents(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    const auto number = [&](std::size_t at) {
        unsigned n = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            n = n << 8 | static_cast<unsigned char>(bytes[i]);
        return n;
    };
    return {number(16), number(20)};
}

// An install is a desktop program's: a menu entry that the desktop's validator takes without a
// remark, starting the installed program, and the icon it names in each size drawn.
TEST_F(ElastrackProcessTest, InstallAddsAValidDesktopEntryAndItsIcon) {
    const std::filesystem::path prefix = scratch_ / "prefix";
    const Outcome install =
        run(CMAKE_PROGRAM, {"--install", BUILD_TREE, "--prefix", prefix.string()});
    ASSERT_EQ(install.status, 0) << install.err;

    const std::filesystem::path entry = prefix / "share/applications/elastrack.desktop";
    const Outcome validation = run(DESKTOP_FILE_VALIDATE_PROGRAM, {entry.string()});
    EXPECT_EQ(validation.out + validation.err, "");
    EXPECT_EQ(validation.status, 0);

    const std::string text = contents(entry);
    EXPECT_NE(text.find("\nExec=elastrack\n"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(prefix / "bin/elastrack"));
    EXPECT_NE(text.find("\nIcon=elastrack\n"), std::string::npos) << text;
    for (const unsigned size : {48u, 64u, 128u}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const auto icon = prefix / "share/icons/hicolor" / folder / "apps/elastrack.png";
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }
}

// The superuser reads files whatever their permissions; run as root, the program is started
// without the capabilities that let it, so the file's permissions count as for anyone else.
TEST_F(ElastrackProcessTest, UnreadableResourcesShowNothingAndSayWhy) {
    const std::filesystem::path file = scratch_ / "locked.json";
    std::ofstream(file) << contents(TEST_DATA "/without-1234.json");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    const std::vector<std::string> extra = {"TOOLBOX_RESOURCES=" + file.string()};
    const Outcome o =
        ::geteuid() != 0
            ? run(ELASTRACK_PROGRAM, {}, extra)
            : run(SETPRIV_PROGRAM,
                  {"--bounding-set", "-dac_override,-dac_read_search", "--", ELASTRACK_PROGRAM},
                  extra);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "elastrack: " + file.string() + ": cannot be read: Permission denied\n");
    EXPECT_EQ(o.status, 1);
}

TEST_F(ElastrackProcessTest, WithoutFontsTheDialogStillWorksAndSaysSo) {
    const Outcome o = run(ELASTRACK_PROGRAM, {}, {"FONTCONFIG_FILE=" + noFontsConfig().string()});
    EXPECT_EQ(o.err, "elastrack: no sans font found through fontconfig; dialog text is left out\n");
    EXPECT_EQ(o.status, 0);
}

// A FIFO with no writer would be waited on for ever, a device read for ever.
TEST_F(ElastrackProcessTest, ResourceFileThatIsNotARegularFileIsRefusedAtOnce) {
    const std::filesystem::path fifo = scratch_ / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& file : {fifo, std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(file);
        const Outcome o = run(ELASTRACK_PROGRAM, {}, {"TOOLBOX_RESOURCES=" + file.string()});
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "elastrack: " + file.string() + ": cannot be read: not a regular file\n");
        EXPECT_EQ(o.status, 1) << "signal " << o.signal;
    }
}

// Whatever its standard streams are, the program ends as it would with them open: a message
// it cannot write is dropped, and a pipe nobody reads does not end it with SIGPIPE.
TEST_F(ElastrackProcessTest, ClosedOrUnreadStreamsChangeNothingButWhatIsSeen) {
    const std::filesystem::path malformed = scratch_ / "malformed.json";
    std::ofstream(malformed) << "{";
    const std::string badResources = "TOOLBOX_RESOURCES=" + malformed.string();
    const std::string noFonts = "FONTCONFIG_FILE=" + noFontsConfig().string();
    const struct {
        const char* name;
        Streams streams;
        std::string setting;
        int status;
    } cases[] = {
        {"error closed, bad resources", Streams::ErrorClosed, badResources, 1},
        {"error closed, no fonts", Streams::ErrorClosed, noFonts, 0},
        {"all closed, bad resources", Streams::AllClosed, badResources, 1},
        {"all closed, no fonts", Streams::AllClosed, noFonts, 0},
        {"no reader, bad resources", Streams::NoReader, badResources, 1},
        {"no reader, no fonts", Streams::NoReader, noFonts, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(ELASTRACK_PROGRAM, {}, {c.setting}, "/", c.streams);
        EXPECT_EQ(o.status, c.status) << "signal " << o.signal;
        EXPECT_EQ(o.out, "");
    }
}

}  // namespace
