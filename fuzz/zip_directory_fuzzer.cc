// Fuzzes reading a zip's central directory for the names as stored and the
// archive comment: the input is the file. Any bytes must end in a directory
// or none, never in a crash, a hang or a read outside the file; a comment is
// never longer than zip allows.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/components/archives/zip_directory.h"

namespace {

// One file, rewritten for each input: the reader opens files by path.
class ScratchFile {
 public:
  ScratchFile() {
    char name[] = "/tmp/zip-directory-fuzz-XXXXXX";
    fd_ = mkstemp(name);
    path_ = name;
  }
  ~ScratchFile() {
    if (fd_ >= 0) {
      close(fd_);
      unlink(path_.c_str());
    }
  }
  bool Hold(const uint8_t* data, size_t size) {
    if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile file;
  if (!file.Hold(data, size)) return 0;
  std::optional<launcher::ZipDirectory> directory = launcher::ReadZipDirectory(file.path());
  if (directory && directory->comment.size() > 0xFFFF) abort();
  return 0;
}
