/*
 * Checks two ways of handling a failing call: RunStepBody turns whatever escapes its body into a
 * false result and the step's message, while NotedFailures remembers the failure and lets later
 * calls run.
 */
#include "word/word_failures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "job/job_fixture.h"

namespace ormi::word {
namespace {

class StepBoundaryTest : public ::testing::Test, protected ormi::testing::JobFixture {};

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
    // Cleared for each case, so that a match below comes from this case and not the one before.
    // The display lines are left to add up, one per case.
    job.run.CurrentMessage.clear();
    EXPECT_FALSE(RunStepBody(job, u"Errore - Prova", c.body));
    EXPECT_EQ(job.run.CurrentMessage, u"Errore - Prova");
  }
  EXPECT_EQ(display.record.message_lines.size(), 3u);
}

TEST_F(StepBoundaryTest, BodyThatEndsReportsNothing) {
  EXPECT_TRUE(RunStepBody(job, u"Errore - Prova", [] {}));
  EXPECT_TRUE(job.run.CurrentMessage.empty());
  EXPECT_TRUE(display.record.message_lines.empty());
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
  // Runs after the throwing call; a count of 3 shows that Note kept the exception from leaving.
  failures.Note([&] { ++calls; });
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(failures.Any());
  failures.Clear();
  EXPECT_FALSE(failures.Any());
  // After Clear, a plain condition raises the flag again without any exception.
  failures.NoteIf(true);
  EXPECT_TRUE(failures.Any());
}

}  // namespace
}  // namespace ormi::word
