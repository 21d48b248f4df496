// The progress box on Windows, from the system's own window classes: the
// action, a bar drawn in place, the amount and a Cancel button. The work runs
// on another thread and only bumps counters; this window, on the thread that
// shows the boxes, reads them a few times a second. It stays above other
// windows and has no minimise button, so a launch in progress is never
// hidden behind the frontend that started it.
#include "platform/progress_window-win32.h"

#include <string>

#include "platform/desktop_dialog_layout.h"
#include "platform/progress_text.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

constexpr UINT kPollMs = 150;
constexpr UINT_PTR kTimer = 1;
constexpr wchar_t kClassName[] = L"ProgressBox";

// Layout of the client area, in pixels at 96 dots per inch; scaled to the
// window's own, since the programs tell Windows they draw sharp at any scale.
constexpr int kBaseDpi = 96;
constexpr int kFontPoints = 9;
constexpr int kMargin = 12;
constexpr int kWidth = 440;
constexpr int kLine = 20;
constexpr int kBarTop = kMargin + kLine + 8;
constexpr int kBarHeight = 18;
constexpr int kAmountTop = kBarTop + kBarHeight + 8;
constexpr int kButtonTop = kAmountTop + kLine + 8;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kHeight = kButtonTop + kButtonHeight + kMargin;
// The block that runs along the bar while the total is unknown.
constexpr int kPulseSteps = 20;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later

// The window's dots per inch: its monitor's where Windows scales each
// monitor on its own (Windows 10), else the system's.
int WindowDpi(HWND window) {
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi != nullptr && window != nullptr) {
    const UINT dpi = get_dpi(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

class ProgressWindow {
 public:
  ProgressWindow(const ProgressBox& box, WorkProgress& work) : box_(box), work_(work) {}

  // False when no window can be made (no desktop).
  ~ProgressWindow() {
    if (font_ != nullptr) DeleteObject(font_);
  }

  bool Run() {
    if (!Register()) return false;
    const std::wstring title = Wide(DisplayTitle(box_.title));
    window_ = CreateWindowExW(kExStyle, kClassName, title.c_str(), kStyle, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return false;
    // Sized once it exists: only then is its monitor's scale known.
    dpi_ = WindowDpi(window_);
    RECT frame = {0, 0, Scaled(kWidth), Scaled(kHeight)};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    if (Update()) {
      DestroyWindow(window_);
      return true;
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    SetFocus(cancel_);
    SetTimer(window_, kTimer, kPollMs, nullptr);
    MSG message;
    while (window_ != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
      // Escape, Enter and Tab as in any dialog.
      if (window_ != nullptr && IsDialogMessageW(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return true;
  }

 private:
  static constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  static constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;

  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, kBaseDpi); }

  static bool Register() {
    static const ATOM atom = [] {
      WNDCLASSEXW klass{};
      klass.cbSize = sizeof klass;
      klass.lpfnWndProc = &ProgressWindow::Procedure;
      klass.hInstance = GetModuleHandleW(nullptr);
      klass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      klass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      klass.lpszClassName = kClassName;
      return RegisterClassExW(&klass);
    }();
    return atom != 0;
  }

  void MakeControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring action = Wide(DisplayTitle(box_.action));
    // A long archive path loses its middle, not its name.
    action_ = CreateWindowExW(0, L"STATIC", action.c_str(), WS_CHILD | WS_VISIBLE | SS_PATHELLIPSIS | SS_NOPREFIX,
                              0, 0, 0, 0, window_, nullptr, instance, nullptr);
    amount_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0, window_, nullptr,
                              instance, nullptr);
    cancel_ = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
                              0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance,
                              nullptr);
  }

  // Places the controls and picks their font at the window's scale.
  void Layout() {
    MoveWindow(action_, Scaled(kMargin), Scaled(kMargin), Scaled(kWidth - 2 * kMargin), Scaled(kLine), TRUE);
    MoveWindow(amount_, Scaled(kMargin), Scaled(kAmountTop), Scaled(kWidth - 2 * kMargin), Scaled(kLine), TRUE);
    MoveWindow(cancel_, Scaled(kWidth - kMargin - kButtonWidth), Scaled(kButtonTop), Scaled(kButtonWidth),
               Scaled(kButtonHeight), TRUE);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) face = metrics.lfMessageFont;
    face.lfHeight = -MulDiv(kFontPoints, dpi_, 72);
    face.lfWidth = 0;
    HFONT font = CreateFontIndirectW(&face);
    if (font == nullptr) return;
    for (HWND control : {action_, amount_, cancel_}) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
  }

  // Shows the counters; true once the work has finished.
  bool Update() {
    const uint64_t done = work_.done();
    const uint64_t expected = work_.expected();
    const bool finished = work_.finished();
    fraction_ = ProgressFraction(done, expected);
    if (fraction_ < 0) pulse_ = (pulse_ + 1) % kPulseSteps;
    std::string text = ProgressAmount(done, expected);
    if (cancelling_) text += " - cancelling";
    SetWindowTextW(amount_, Wide(text).c_str());
    const RECT bar = BarRect();
    InvalidateRect(window_, &bar, FALSE);
    return finished;
  }

  RECT BarRect() const {
    return {Scaled(kMargin), Scaled(kBarTop), Scaled(kWidth - kMargin), Scaled(kBarTop + kBarHeight)};
  }

  void PaintBar(HDC dc) const {
    RECT bar = BarRect();
    FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&bar, -Scaled(2), -Scaled(2));
    const int inner = bar.right - bar.left;
    RECT filled = bar;
    if (fraction_ >= 0) {
      filled.right = bar.left + static_cast<int>(inner * fraction_);
    } else {
      const int block = inner / 5;
      filled.left = bar.left + (inner - block) * pulse_ / (kPulseSteps - 1);
      filled.right = filled.left + block;
    }
    if (filled.right > filled.left) FillRect(dc, &filled, GetSysColorBrush(COLOR_HIGHLIGHT));
  }

  // Cancel, Escape and the close button all ask the work to stop; the window
  // stays until it has.
  void Cancel() {
    if (cancelling_) return;
    cancelling_ = true;
    work_.Cancel();
    EnableWindow(cancel_, FALSE);
    Update();
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<ProgressWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window_ = window;
    }
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    switch (message) {
      case WM_CREATE:
        self->MakeControls();
        return 0;
      case kDpiChanged: {
        // Moved to a monitor of another scale: Windows suggests the new frame.
        self->dpi_ = HIWORD(w);
        const RECT* frame = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window, nullptr, frame->left, frame->top, frame->right - frame->left, frame->bottom - frame->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        self->Layout();
        InvalidateRect(window, nullptr, TRUE);
        return 0;
      }
      case WM_TIMER:
        if (self->Update()) DestroyWindow(window);
        return 0;
      case WM_COMMAND:
        if (LOWORD(w) == IDCANCEL || LOWORD(w) == IDOK) self->Cancel();
        return 0;
      case WM_CLOSE:
        self->Cancel();
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        self->PaintBar(dc);
        EndPaint(window, &paint);
        return 0;
      }
      case WM_DESTROY:
        KillTimer(window, kTimer);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return 0;
      default:
        return DefWindowProcW(window, message, w, l);
    }
  }

  const ProgressBox& box_;
  WorkProgress& work_;
  HWND window_ = nullptr;
  HWND action_ = nullptr;
  HWND amount_ = nullptr;
  HWND cancel_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = kBaseDpi;
  double fraction_ = -1;
  int pulse_ = 0;
  bool cancelling_ = false;
};

}  // namespace

bool ShowProgressWindow(const ProgressBox& box, WorkProgress& work) {
  ProgressWindow window(box, work);
  return window.Run();
}

}  // namespace platform
