// libmdb reports what it finds odd in a file on standard error, where the
// console's message boxes go; while it reads, those reports go nowhere. The
// engine turns what libmdb cannot read into its own errors instead.
#pragma once

namespace launcher {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace launcher
