// The built program started as a user starts it, on the headless host.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;  // the exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ElastrackProcessTest : public testing::Test {
  protected:
    void SetUp() override {
        scratch_ = std::filesystem::temp_directory_path() /
                   ("elastrack_process_" + std::to_string(::getpid()));
        std::filesystem::create_directories(scratch_);
    }
    void TearDown() override { std::filesystem::remove_all(scratch_); }

    // Runs `program` with `arguments` in `folder`, in this environment without the toolbox's
    // own variables, plus `extra` and the headless host.
    Outcome run(const std::string& program, std::vector<std::string> arguments,
                std::vector<std::string> extra = {}, const std::filesystem::path& folder = "/") {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("TOOLBOX_", 0) != 0 && entry.rfind("FONTCONFIG_FILE=", 0) != 0) {
                environment.push_back(entry);
            }
        }
        environment.push_back("TOOLBOX_HOST=headless");
        environment.insert(environment.end(), extra.begin(), extra.end());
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

        const pid_t child = ::fork();
        if (child == 0) {
            const bool ready = ::freopen(out.c_str(), "w", stdout) != nullptr &&
                               ::freopen(err.c_str(), "w", stderr) != nullptr &&
                               ::chdir(folder.c_str()) == 0;
            if (ready)
                ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        Outcome outcome;
        int status = 0;
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            outcome.status = WEXITSTATUS(status);
        }
        outcome.out = contents(out);
        outcome.err = contents(err);
        return outcome;
    }

    std::filesystem::path scratch_;
};

TEST_F(ElastrackProcessTest, AbsentTemplateShowsNothingSaysNothingAndFails) {
    const Outcome o =
        run(ELASTRACK_PROGRAM, {}, {"TOOLBOX_RESOURCES=" TEST_DATA "/without-1234.json"});
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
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
    const std::filesystem::path config = scratch_ / "no-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const Outcome o = run(ELASTRACK_PROGRAM, {}, {"FONTCONFIG_FILE=" + config.string()});
    EXPECT_EQ(o.err, "elastrack: no sans font found through fontconfig; dialog text is left out\n");
    EXPECT_EQ(o.status, 0);
}

}  // namespace
