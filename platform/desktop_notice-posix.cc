// The desktop notice, sent by a module beside the program that is loaded
// only when a notice is sent: the bus library and what it needs would
// otherwise load at every start, and most runs send none.
#include "platform/desktop_notice.h"

#include <memory>

#include "platform/desktop_notice_module.h"
#include "platform/dynamic_library.h"
#include "platform/program.h"

namespace platform {

namespace {

// Long enough for a bus on the same machine, short enough that a frontend
// waiting for the program does not notice.
constexpr int kNoticeTimeoutMs = 1000;

}  // namespace

void SendDesktopNotice(const std::string& summary, const std::string& body) {
#ifdef DESKTOP_NOTICE_MODULE
  // Only from the program's own folder. Never unloaded: the library it
  // brings keeps threads and types for the life of the process.
  std::string error;
  std::unique_ptr<DynamicLibrary> module = DynamicLibrary::Open(ProgramHostFolder() + "/" DESKTOP_NOTICE_MODULE, &error);
  if (!module) return;
  auto send = reinterpret_cast<SendDesktopNoticeFunction>(module->Symbol(DESKTOP_NOTICE_ENTRY));
  module->Keep();
  if (!send) return;
  // The program speaks under its own name, which the summary is.
  const DesktopNoticeRequest request{summary.c_str(), summary.c_str(), body.c_str(), kNoticeTimeoutMs};
  send(&request);
#else
  // Built without the bus library: no notices.
  (void)summary;
  (void)body;
#endif
}

}  // namespace platform
