#include "ui/common/ErrorBoxRules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The window tests cover the messages of std::exception; these are the
// paths a window cannot easily provoke.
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

TEST(RunGuarded, AnErrorBoxThatFailsDoesNotLeaveTheHandler) {
  EXPECT_NO_THROW(ui::RunGuarded([] { throw std::runtime_error("first"); },
                                 [](const std::string&) { throw std::runtime_error("the box failed"); }));
}

}  // namespace
