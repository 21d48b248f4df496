#include "launcher/failure_notice.h"

namespace launcher {

bool FailureNoticeWanted(const platform::DesktopSession& session, const std::string& setting) {
  // At a terminal the failure line on standard error is seen already.
  if (session.input_terminal || session.error_terminal) return false;
  return session.display && setting != "0";
}

}  // namespace launcher
