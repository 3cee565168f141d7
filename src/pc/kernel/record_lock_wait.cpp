#include "pc/kernel/record_lock_wait.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace quillbex::pc {
namespace {

using Clock = std::chrono::steady_clock;

// Waking only interrupts the wait; the waiter looks at the clock itself.
void Wake(int) {}

// A real-time signal that nothing else in the program uses, with the handler installed once
// and kept: a signal still on its way after its timer is deleted finds it and does nothing.
int WakeSignal() {
  static const int number = [] {
    const int chosen = SIGRTMIN + 2;
    struct sigaction action {};
    action.sa_handler = Wake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the blocking fcntl returns EINTR
    return sigaction(chosen, &action, nullptr) == 0 ? chosen : -1;
  }();
  return number;
}

timespec ToTimespec(std::chrono::nanoseconds span) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>((span - seconds).count())};
}

bool Busy(int error) { return error == EACCES || error == EAGAIN; }

// Without a timer: tries again after short sleeps, up to the limit.
LockWaitOutcome PollWithin(int fd, struct flock& lock, Clock::time_point give_up) {
  std::chrono::microseconds pause{200};
  while (fcntl(fd, F_SETLK, &lock) != 0) {
    if (errno != EINTR && !Busy(errno)) return LockWaitOutcome::kFailed;
    if (Clock::now() >= give_up) return LockWaitOutcome::kTimedOut;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds{5000});
  }
  return LockWaitOutcome::kTaken;
}

// An armed timer for this thread, deleted when it goes out of scope.
class WakeTimer {
 public:
  WakeTimer(int signal_number, std::chrono::nanoseconds first) {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal_number;
    event._sigev_un._tid = gettid();
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    // After the first expiry it keeps firing: a signal that came just before the wait began
    // (and so woke nothing) is followed by another.
    itimerspec when{};
    when.it_value = ToTimespec(std::max(first, std::chrono::nanoseconds{1}));
    when.it_interval = ToTimespec(std::chrono::milliseconds{20});
    if (timer_settime(timer_, 0, &when, nullptr) != 0) {
      timer_delete(timer_);
      return;
    }
    armed_ = true;
  }
  ~WakeTimer() {
    if (armed_) timer_delete(timer_);
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;
  bool armed() const { return armed_; }

 private:
  timer_t timer_{};
  bool armed_ = false;
};

// Lets the wake signal through for as long as it lives.
class SignalLetThrough {
 public:
  explicit SignalLetThrough(int signal_number) {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &wake, &before_);
  }
  ~SignalLetThrough() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalLetThrough(const SignalLetThrough&) = delete;
  SignalLetThrough& operator=(const SignalLetThrough&) = delete;

 private:
  sigset_t before_{};
};

// The blocking wait, with the timer armed and its signal let through; `error` keeps fcntl's
// errno from what putting them back does to it.
LockWaitOutcome WaitBlocking(int fd, struct flock& lock, int signal_number,
                             std::chrono::milliseconds limit, int& error) {
  const auto give_up = Clock::now() + limit;
  const SignalLetThrough let_through(signal_number);
  const WakeTimer timer(signal_number, limit);
  const auto poll = [&] {
    const LockWaitOutcome polled = PollWithin(fd, lock, give_up);
    error = errno;
    return polled;
  };
  if (!timer.armed()) return poll();
  while (fcntl(fd, F_SETLKW, &lock) != 0) {
    error = errno;
    if (error == EDEADLK) {
      // The host sees this process and the holder each waiting for the other: no blocking
      // wait can end, so it polls out the rest of the limit (the holder may yet give up).
      return poll();
    }
    if (error != EINTR) return LockWaitOutcome::kFailed;
    if (Clock::now() >= give_up) return LockWaitOutcome::kTimedOut;
  }
  return LockWaitOutcome::kTaken;
}

}  // namespace

LockWaitOutcome LockWithin(int fd, struct flock& lock, std::chrono::milliseconds limit) {
  while (fcntl(fd, F_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    if (!Busy(errno)) return LockWaitOutcome::kFailed;
    const int signal_number = WakeSignal();
    if (signal_number < 0) return PollWithin(fd, lock, Clock::now() + limit);
    int error = 0;
    const LockWaitOutcome outcome = WaitBlocking(fd, lock, signal_number, limit, error);
    if (outcome == LockWaitOutcome::kFailed && error != 0) errno = error;
    return outcome;
  }
  return LockWaitOutcome::kTaken;
}

}  // namespace quillbex::pc
