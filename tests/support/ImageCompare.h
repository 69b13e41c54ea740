// Compares two images and, when they differ, says where and how and leaves both as PNG files
// for a person to look at: `EXPECT_SAME_IMAGE(shown, expected) << "after the release";`.
//
// The files go to the folder named by the environment variable TEST_ARTIFACTS (CTest sets it to
// a folder of the build tree), or to the current folder; each is named after the test, a
// number counting the comparisons that failed in this program, and "actual" or "expected".
#pragma once

#include <gtest/gtest.h>

#include "core/PixelBuffer.h"
#include "support/Printers.h"

namespace support {

testing::AssertionResult sameImage(const char* actualExpression, const char* expectedExpression,
                                   const tb::PixelBuffer& actual, const tb::PixelBuffer& expected);

}  // namespace support

#define EXPECT_SAME_IMAGE(actual, expected) \
    EXPECT_PRED_FORMAT2(::support::sameImage, actual, expected)
#define ASSERT_SAME_IMAGE(actual, expected) \
    ASSERT_PRED_FORMAT2(::support::sameImage, actual, expected)
