// What passes between the programs and the desktop dialog module, which holds
// the toolkit and is loaded beside the program with the first box. Plain C,
// so that neither side depends on how the other was built.
#pragma once

#include <cstddef>

extern "C" {

struct DesktopBoxRequest {
  const char* text;  // may hold NUL bytes
  size_t text_size;
  const char* title;
  size_t title_size;
  int icon;            // platform::DialogIcon
  int buttons;         // platform::DialogButtons
  int default_answer;  // platform::DialogAnswer
  // Nonzero once the program has been told to stop while it held that off
  // (termination_signals.h): the box then closes with its default answer.
  int (*stop_requested)(void);
};

// The answer (a platform::DialogAnswer), or 0 when the box could not be shown
// on the desktop and belongs on the console.
typedef int (*ShowDesktopBoxFunction)(const DesktopBoxRequest* request);

struct DesktopProgressRequest {
  const char* title;
  size_t title_size;
  const char* action;  // what is done to which archive
  size_t action_size;
  void* work;
  // How far the work got; nonzero once it has finished. Called a few times a
  // second from the thread that shows the box.
  int (*poll)(void* work, unsigned long long* done, unsigned long long* expected);
  void (*cancel)(void* work);
};

// Shows the progress box until poll says the work finished, then 1; 0 at
// once when the box cannot be shown on the desktop and belongs on the console.
typedef int (*ShowDesktopProgressFunction)(const DesktopProgressRequest* request);
}

// The entry point's name in the module.
#define DESKTOP_BOX_ENTRY "ShowDesktopBox"
#define DESKTOP_PROGRESS_ENTRY "ShowDesktopProgress"
