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
};

// The answer (a platform::DialogAnswer), or 0 when the box could not be shown
// on the desktop and belongs on the console.
typedef int (*ShowDesktopBoxFunction)(const DesktopBoxRequest* request);
}

// The entry point's name in the module.
#define DESKTOP_BOX_ENTRY "ShowDesktopBox"
