/*
 * Compares two images and turns a mismatch into a failed assertion that explains itself.
 * sameImage() returns at once when they are equal; otherwise it gathers both printed images, the
 * number and first place of the differing pixels, and the lines writeBoth() returns. writeBoth()
 * builds each file name from artifactFolder(), testFileName() and a running count, and leaves the
 * encoding to writeImage(), which TEST_IMAGES_AS_PNG selects.
 */
#include "support/ImageCompare.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#ifdef TEST_IMAGES_AS_PNG
#include "Png.h"
#endif

namespace support {

namespace {

// An empty TEST_ARTIFACTS counts as unset, so the current folder is used.
std::filesystem::path artifactFolder() {
    const char* folder = std::getenv("TEST_ARTIFACTS");
    return folder != nullptr && *folder != '\0' ? std::filesystem::path(folder)
                                                : std::filesystem::current_path();
}

// The running test's full name, as a file name: parameterised names hold slashes.
std::string testFileName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
    // A slash left in would name a subfolder: "Sizes/Oval.Fills/0" becomes "Sizes-Oval.Fills-0".
    for (char& c : name) {
        if (c == '/')
            c = '-';
    }
    return name;
}

#ifdef TEST_IMAGES_AS_PNG
constexpr const char* kImageSuffix = ".png";

std::string writeImage(const std::filesystem::path& file, const tb::PixelBuffer& image) {
    return tools::writePng(file, image);
}
#else
constexpr const char* kImageSuffix = ".ppm";

// A binary PPM file: every pixel's red, green and blue, exactly.
std::string writeImage(const std::filesystem::path& file, const tb::PixelBuffer& image) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << image.width() << " " << image.height() << "\n255\n";
    for (const tb::Pixel p : image.pixels()) {
        // Each cast keeps the low byte of the shifted pixel, so 0x00C08040 is written as C0, 80,
        // 40 and the top byte is dropped.
        const char rgb[] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                            static_cast<char>(p)};
        out.write(rgb, sizeof rgb);
    }
    // Closing before the state is tested makes a failure of the last flush count as well.
    out.close();
    return out ? std::string() : file.string() + ": cannot be written";
}
#endif

// Writes both images; returns the lines that say where they went, or why they did not.
std::string writeBoth(const tb::PixelBuffer& actual, const tb::PixelBuffer& expected) {
    // Being static, the count runs on through the whole program, so a second mismatch in the same
    // test does not overwrite the first one's files.
    static int failures = 0;
    ++failures;
    const std::filesystem::path folder = artifactFolder();
    // With an error code the call does not throw, so a folder that cannot be made still leaves the
    // mismatch reported.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const std::string stem = testFileName() + "-" + std::to_string(failures);
    std::string said;
    for (const auto& [image, part] :
         {std::pair{&actual, "actual"}, std::pair{&expected, "expected"}}) {
        const std::filesystem::path file = folder / (stem + "-" + part + kImageSuffix);
        const std::string error = writeImage(file, *image);
        said += "\n  " + std::string(part) + ": " + (error.empty() ? file.string() : error);
    }
    return said;
}

// Always eight digits, so that the two pixels line up digit for digit: 0x00C08040 reads 00c08040.
std::string hex(tb::Pixel p) {
    std::ostringstream s;
    s << std::hex << std::setfill('0') << std::setw(8) << p;
    return s.str();
}

}  // namespace

testing::AssertionResult sameImage(const char* actualExpression, const char* expectedExpression,
                                   const tb::PixelBuffer& actual, const tb::PixelBuffer& expected) {
    if (actual == expected)
        return testing::AssertionSuccess();

    std::ostringstream why;
    why << actualExpression << " and " << expectedExpression << " differ:\n  " << actualExpression
        << ": " << actual << "\n  " << expectedExpression << ": " << expected;
    if (actual.width() != expected.width() || actual.height() != expected.height()) {
        why << "\n  the sizes differ";
    } else {
        // The sizes are equal here, so one pair of loops covers both images. The scan goes row by
        // row, which makes the first difference the topmost one, and the leftmost in its row.
        long long differing = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                if (actual.at(x, y) == expected.at(x, y))
                    continue;
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        why << "\n  " << differing << " of " << actual.pixels().size()
            << " pixels differ; the first at (" << firstX << ", " << firstY
            << "): " << hex(actual.at(firstX, firstY)) << " where "
            << hex(expected.at(firstX, firstY)) << " was expected";
    }
    why << writeBoth(actual, expected);
    return testing::AssertionFailure() << why.str();
}

}  // namespace support
