#include "launcher/components/launch_engine/engine_log.h"

#include "platform/program.h"

namespace launcher {

EngineLog::EngineLog(const std::string& program_folder) {
  std::string path = program_folder;
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += kEngineLogName;
  // Removing a link removes the link, and the new file is made only where
  // nothing is.
  platform::DeleteFile(path);
  platform::TextFileWriter::Failure failure{};
  file_ = platform::TextFileWriter::CreateNew(path, &failure);
  Field("Launch started", platform::LocalTimeText());
}

void EngineLog::Line(const std::string& text) {
  if (file_ && !file_->WriteLine(text)) file_.reset();
}

}  // namespace launcher
