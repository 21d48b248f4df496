// A request to end the program (SIGTERM, SIGINT, or SIGHUP when the terminal
// closes) held back while work runs that must either finish or undo itself,
// such as replacing a game's archive: the work sees the request, stops at a
// safe point, cleans up, and the program then ends in its orderly way.
#pragma once

namespace platform {

class HeldTermination {
 public:
  HeldTermination();
  // Puts the earlier handling back; a request that came stays noted.
  ~HeldTermination();
  HeldTermination(const HeldTermination&) = delete;
  HeldTermination& operator=(const HeldTermination&) = delete;
};

// Whether a request to end came while one was held.
bool TerminationRequested();
// Its name ("SIGTERM"), "" when none came.
const char* TerminationSignalName();

}  // namespace platform
