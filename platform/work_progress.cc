/*
 * Lets one thread work while another waits on its flags, which change under the mutex and are
 * announced through one condition variable. RunWithProgress ties them together: start the worker,
 * wait out the delay, show the box if still needed, then join and pass on a failure.
 */
#include "platform/work_progress.h"

#include <exception>
#include <thread>

#include "platform/dialog.h"

namespace platform {

void WorkProgress::Cancel() {
  {
    // Without the lock, a waiter that had just found the flag unset could miss the notification
    // and sleep on.
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_.store(true, std::memory_order_relaxed);
  }
  changed_.notify_all();
}

void WorkProgress::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

bool WorkProgress::WaitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return finished(); });
}

void WorkProgress::WaitFinished() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return finished(); });
}

bool WorkProgress::WaitCancelled(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Finishing ends this wait too, so true alone does not mean cancelled.
  return changed_.wait_for(lock, timeout, [this] { return cancelled() || finished(); });
}

void Dialog::ShowProgress(const ProgressBox&, WorkProgress& work) { work.WaitFinished(); }

void RunWithProgress(Dialog* dialog, const ProgressBox& box, WorkProgress& progress, const std::function<void()>& work,
                     const std::function<void(WorkProgress&)>& estimate) {
  if (!dialog) {
    work();
    progress.Finish();
    return;
  }
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Reached after an exception as well; otherwise the watching side would wait forever.
    progress.Finish();
  });
  if (!progress.WaitFinished(dialog->ProgressDelay())) {
    // Only work long enough to be watched is worth a second look at the archive.
    std::thread estimator;
    if (estimate) estimator = std::thread([&] { estimate(progress); });
    dialog->ShowProgress(box, progress);
    // The estimator uses the caller's references, so it must end before this returns.
    if (estimator.joinable()) estimator.join();
  }
  worker.join();
  // Read only after the join, when the worker can no longer write it.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace platform
