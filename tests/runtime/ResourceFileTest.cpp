// Which dialog template file the toolbox reads: the one a caller names, else the one the
// environment names, else the program's own, beside it in a build tree before the installed one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/ResourceFile.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// The file found, or the reason there is none in its place.
fs::path found(const tb::Result<fs::path>& r) {
    return r ? *r : fs::path("none: " + r.error());
}

class ResourceFileTest : public testing::Test {
  protected:
    support::ScratchFolder scratch_{"resource-file"};
    // A program installed under the scratch folder as its prefix.
    const fs::path program_ = scratch_ / INSTALLED_PROGRAM_FOLDER / "elastrack";
    const fs::path beside_ = program_.parent_path() / RESOURCE_NAME;
    const fs::path installed_ = scratch_ / INSTALLED_RESOURCE_FOLDER / RESOURCE_NAME;

    void SetUp() override {
        for (const fs::path& file : {program_, installed_}) {
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "{}";
        }
    }
};

TEST_F(ResourceFileTest, TheCallersFileWinsThenTheEnvironments) {
    std::ofstream(beside_) << "{}";
    EXPECT_EQ(found(tb::findResourceFile("mine.json", "theirs.json", program_)), "mine.json");
    EXPECT_EQ(found(tb::findResourceFile("", "theirs.json", program_)), "theirs.json");
    EXPECT_EQ(found(tb::findResourceFile("", "", program_)), beside_)
        << "an empty TOOLBOX_RESOURCES is unset";
    EXPECT_EQ(found(tb::findResourceFile("", nullptr, program_)), beside_);
}

TEST_F(ResourceFileTest, TheFileBesideTheProgramComesBeforeTheInstalledOne) {
    if (fs::path(INSTALLED_PROGRAM_FOLDER) == fs::path(INSTALLED_RESOURCE_FOLDER))
        GTEST_SKIP() << "installed beside the program (as on Windows): the two places are one";
    EXPECT_EQ(found(tb::findResourceFile("", nullptr, program_)), installed_.lexically_normal());
    std::ofstream(beside_) << "{}";
    EXPECT_EQ(found(tb::findResourceFile("", nullptr, program_)), beside_);
}

TEST_F(ResourceFileTest, WithoutEitherItSaysWhereItLooked) {
    fs::remove(installed_);
    const tb::Result<fs::path> none = tb::findResourceFile("", nullptr, program_);
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().find(installed_.lexically_normal().string()), std::string::npos)
        << none.error();
    EXPECT_FALSE(tb::findResourceFile("", nullptr, "").ok());
}

}  // namespace
