// A COM server stand-in for the job runner's tests on Windows: registering
// it (regsvr32 calls DllRegisterServer) writes a value named after the DLL's
// own path under HKEY_CURRENT_USER\Software\VantorraTests\ComServer, and
// unregistering removes it, so a test can read back what really ran.
#include <string>

#include "platform/windows_api.h"

namespace {

constexpr wchar_t kKey[] = L"Software\\VantorraTests\\ComServer";
HMODULE self = nullptr;

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    DWORD n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return E_FAIL;
  }
  const wchar_t data[] = L"registered";
  LSTATUS rc = RegSetValueExW(key, OwnPath().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return S_OK;
  LSTATUS rc = RegDeleteValueW(key, OwnPath().c_str());
  RegCloseKey(key);
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}
