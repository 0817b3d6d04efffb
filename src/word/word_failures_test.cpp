#include "word/word_failures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "job/job.h"
#include "job/reporter.h"
#include "platform/fakes.h"

namespace ormi::word {
namespace {

class StepBoundaryTest : public ::testing::Test {
 protected:
  ormi::testing::FakeDisplay display_;
  ormi::testing::MemoryFileSystem files_;
  Reporter reporter_{display_};
  Job job_{reporter_, display_, files_};
};

TEST_F(StepBoundaryTest, WhateverLeavesTheBodyBecomesTheStepMessage) {
  struct {
    const char* what;
    std::function<void()> body;
  } cases[] = {
      {"document call", [] { throw WordError("deleted range"); }},
      {"standard library", [] { throw std::length_error("too long"); }},
      {"anything else", [] { throw 42; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    job_.run.CurrentMessage.clear();
    EXPECT_FALSE(RunStepBody(job_, u"Errore - Prova", c.body));
    EXPECT_EQ(job_.run.CurrentMessage, u"Errore - Prova");
  }
  EXPECT_EQ(display_.record.message_lines.size(), 3u);
}

TEST_F(StepBoundaryTest, BodyThatEndsReportsNothing) {
  EXPECT_TRUE(RunStepBody(job_, u"Errore - Prova", [] {}));
  EXPECT_TRUE(job_.run.CurrentMessage.empty());
  EXPECT_TRUE(display_.record.message_lines.empty());
}

TEST(NotedFailuresTest, AFailingCallIsNotedAndTheStepGoesOn) {
  NotedFailures failures;
  int calls = 0;
  failures.Note([&] { ++calls; });
  EXPECT_FALSE(failures.Any());
  failures.Note([&] {
    ++calls;
    throw WordError("no printer");
  });
  failures.Note([&] { ++calls; });
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(failures.Any());
  failures.Clear();
  EXPECT_FALSE(failures.Any());
  failures.NoteIf(true);
  EXPECT_TRUE(failures.Any());
}

}  // namespace
}  // namespace ormi::word
