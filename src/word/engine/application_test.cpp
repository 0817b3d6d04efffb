/*
 * Pins the exact version string, which opening a document stores in the run's WordVersion.
 */
#include <gtest/gtest.h>

#include "word/word_model.h"

namespace ormi::word {
namespace {

TEST(ApplicationTest, ReportsItsOwnVersion) {
  Application app;
  EXPECT_EQ(app.Version(), u"ORMI docx 1.0");
}

}  // namespace
}  // namespace ormi::word
