// What passes between the programs and the desktop notice module, which
// talks to the session's notification service and is loaded beside the
// program only when a notice is sent. Plain C, so that neither side depends
// on how the other was built.
#pragma once

extern "C" {

struct DesktopNoticeRequest {
  const char* app_name;  // UTF-8 (bytes that are not are replaced), NUL-terminated
  const char* summary;
  const char* body;
  // The whole hand-over (reaching the bus, sending, flushing) takes at most
  // this long; the notice is never waited on beyond it.
  int timeout_ms;
};

// 1 once the notice was handed to the session bus; 0 when there is no
// session bus to reach in time.
typedef int (*SendDesktopNoticeFunction)(const DesktopNoticeRequest* request);
}

// The entry point's name in the module.
#define DESKTOP_NOTICE_ENTRY "SendDesktopNotice"
