// Long work (unpacking a game, writing it back) run on a thread of its own
// while the thread that shows boxes watches it: after a short while a
// progress box shows how far it got and lets the user cancel. The working
// thread only bumps counters, so watching costs it nothing measurable.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace platform {

class Dialog;

class WorkProgress {
 public:
  // From the working thread, per piece of work.
  void Add(uint64_t bytes) {
    done_.fetch_add(bytes, std::memory_order_relaxed);
    if (Pace pace = pace_.load(std::memory_order_relaxed)) pace(*this);
  }
  void Expect(uint64_t bytes) { expected_.store(bytes, std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  // From the watching side.
  uint64_t done() const { return done_.load(std::memory_order_relaxed); }
  // 0 while not known.
  uint64_t expected() const { return expected_.load(std::memory_order_relaxed); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  void Cancel();

  void Finish();
  void WaitFinished();
  // Whether the work finished within `timeout`.
  bool WaitFinished(std::chrono::milliseconds timeout);
  // Whether it was cancelled (or finished) within `timeout`.
  bool WaitCancelled(std::chrono::milliseconds timeout);

  // For tests: called on the working thread with every Add, to slow the work
  // down until the test has seen what it waits for. nullptr to stop.
  using Pace = void (*)(WorkProgress& work);
  static void SetPaceForTests(Pace pace) { pace_.store(pace); }

 private:
  std::atomic<uint64_t> done_{0};
  std::atomic<uint64_t> expected_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  static inline std::atomic<Pace> pace_{nullptr};
};

// What a progress box says: the archive and what is done to it.
struct ProgressBox {
  std::string title;   // the window's
  std::string action;  // "Unpacking C:\Games\Game.zip"
};

// Runs `work` on a thread of its own and waits for it. Should it take longer
// than the dialog's ProgressDelay(), the dialog shows the progress box until
// it ends; `estimate`, when given, then runs beside it to learn the bytes
// expected. Without a dialog the work runs on this thread, unwatched.
void RunWithProgress(Dialog* dialog, const ProgressBox& box, WorkProgress& progress, const std::function<void()>& work,
                     const std::function<void(WorkProgress&)>& estimate = {});

}  // namespace platform
