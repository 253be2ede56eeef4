#include "ui/common/ErrorBoxRules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "control/RunCommands.h"

namespace {

// What a handler's exception shows in the error box: the box is a recorder.
TEST(RunGuarded, ShowsTheMessageOfAnEscapingExceptionEndingInAFullStop) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Can't acquire 9 channels.", "Can't acquire 9 channels."},
      {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
      {"Invalid log format #7", "Invalid log format #7."},
      {"ends in a slash/", "ends in a slash/."},
      // "-", "(" and ")" have codes below that of ".".
      {"ends in a dash-", "ends in a dash-"},
      {"(parenthesised)", "(parenthesised)"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> shown;
    ui::RunGuarded([&c] { throw control::SettingsError(c.message); },
                   [&shown](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << c.message;
  }
}

TEST(RunGuarded, ShowsEveryKindOfEscapingExceptionAndNothingElse) {
  struct Case {
    const char* name;
    void (*handler)();
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"returns", [] {}, {}},
      {"std::exception", [] { throw std::invalid_argument("bad value"); }, {"bad value."}},
      {"not a std::exception", [] { throw 42; }, {"Unknown exception."}},
      // The last byte of a multi-byte character is above ".".
      {"ends in a non-ASCII letter", [] { throw std::runtime_error("Gr\xC3\xB6\xC3\x9F" "e"); }, {"Gr\xC3\xB6\xC3\x9F" "e."}},
      {"ends in an ellipsis", [] { throw std::runtime_error("wait\xE2\x80\xA6"); }, {"wait\xE2\x80\xA6."}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    ui::RunGuarded(c.handler, [&shown](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

// Nothing leaves RunGuarded (it is noexcept: an escape would end the
// program, not fail here), so what is checked is what happened on the way:
// the handler ran up to its throw, the box was tried with its text, and
// the caller carried on after it.
TEST(RunGuarded, AnErrorBoxThatFailsDoesNotLeaveTheHandler) {
  static_assert(noexcept(ui::RunGuarded([] {}, [](const std::string&) {})));
  std::vector<std::string> steps;
  ui::RunGuarded(
      [&steps] {
        steps.push_back("handler");
        throw std::runtime_error("first");
      },
      [&steps](const std::string& text) {
        steps.push_back("box: " + text);
        throw std::runtime_error("the box failed");
      });
  steps.push_back("returned");
  EXPECT_EQ(steps, (std::vector<std::string>{"handler", "box: first.", "returned"}));
}

TEST(ApplicationTitle, IsTheFileNameWithoutFolderAndExtension) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/usr/bin/logger", "logger"},
      {"/opt/logger-1.0/bin/logger", "logger"},
      {"/home/op/build/src/ui/Logger 2", "Logger 2"},
      {"C:/Program Files/logger/logger.exe", "logger"},
      {"C:/tools/logger.v2.exe", "logger.v2"},
      {"logger", "logger"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::ApplicationTitle(c.path), c.title) << c.path;
}

}  // namespace
