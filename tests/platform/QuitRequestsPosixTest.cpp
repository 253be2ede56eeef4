// The quit requests as the window's loop sees them: a signal makes the
// handle readable, Clear() takes it, and the handling found at the start is
// put back at the end. POSIX: signals raised in this process.

#include <poll.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Process.h"

namespace platform {
namespace {

// Whether the handle has a request waiting; asks without waiting.
bool Pending(const QuitRequests& requests) {
  pollfd fd{static_cast<int>(requests.Handle()), POLLIN, 0};
  return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN) != 0;
}

// The handling of `signal` as it is now.
struct sigaction HandlingOf(int signal) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now;
}

// Sets `signal`'s handling for the test's lifetime, then puts back what was.
class Handling {
 public:
  Handling(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal_, &action, &previous_);
  }
  ~Handling() { ::sigaction(signal_, &previous_, nullptr); }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

TEST(QuitRequests, EachQuitSignalMakesTheHandleReadableUntilCleared) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const Handling defaults(signal, SIG_DFL);
    QuitRequests requests;
    EXPECT_FALSE(Pending(requests));
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(Pending(requests)) << signal;
    // Two before the loop looks are taken as one.
    ASSERT_EQ(::raise(signal), 0);
    requests.Clear();
    EXPECT_FALSE(Pending(requests)) << signal;
  }
}

TEST(QuitRequests, ASignalInheritedAsIgnoredStaysIgnored) {
  const Handling ignored(SIGHUP, SIG_IGN);
  const Handling defaults(SIGTERM, SIG_DFL);
  {
    const QuitRequests requests;
    EXPECT_EQ(HandlingOf(SIGHUP).sa_handler, SIG_IGN);
    EXPECT_NE(HandlingOf(SIGTERM).sa_handler, SIG_DFL);
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_FALSE(Pending(requests));
  }
  EXPECT_EQ(HandlingOf(SIGHUP).sa_handler, SIG_IGN);
}

TEST(QuitRequests, TheHandlingFoundAtTheStartComesBackAtTheEnd) {
  const Handling defaults(SIGTERM, SIG_DFL);
  { const QuitRequests requests; }
  EXPECT_EQ(HandlingOf(SIGTERM).sa_handler, SIG_DFL);
}

TEST(QuitRequests, OneAtATime) {
  const Handling defaults(SIGTERM, SIG_DFL);
  const QuitRequests first;
  EXPECT_THROW(QuitRequests second, std::logic_error);
  // The first still works after the second was refused.
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_TRUE(Pending(first));
}

}  // namespace
}  // namespace platform
