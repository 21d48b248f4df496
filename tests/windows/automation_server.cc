// An automation server stand-in for the launcher's tests on Windows: one
// in-process server for both of the product's classes (the support component
// and the launch engine), reached through IDispatch alone. Registering it
// (regsvr32 calls DllRegisterServer) enters it under both class identifiers;
// unregistering removes them again.
//
// Each call is appended as one line to the file that STANDIN_RECORD names:
// the operation's name, then each argument in declared order as its VARTYPE
// and value ("VT_BYREF|VT_VARIANT>VT_BSTR=Demo" for a variant by reference
// that refers to text), tab-separated, in UTF-8. It answers as the test says:
//   STANDIN_RESULT           RunGame's result text (default empty)
//   STANDIN_FAIL             the operation that fails: with STANDIN_FAIL_TEXT
//                            as an exception with that description, else with
//                            the plain status E_FAIL
//   STANDIN_TEXT_<key>       GetText's text for <key> (default: the default)
//   STANDIN_INI_<section>_<key>  ReadIniValue's answer (default: the file's)
//   STANDIN_MISSING          FileExists says false for paths ending in it
// Without an answer, file and ini operations work on the real files.
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>

#include "platform/windows_api.h"
// After windows_api.h, which takes back the macros that rename our functions.
#include <ole2.h>

namespace {

// Serves two COM classes from one IDispatch implementation; the classes differ only in the
// operation table each is given. DllGetClassObject picks one of two static factories, the factory
// creates a StandIn over the matching table, and Invoke finds the operation by the identifier that
// GetIDsOfNames gave out. Invoke records the call first and then fails or answers as the
// environment variables say, reading them afresh on each call. The module handle kept here is set
// by DllMain and read by DllRegisterServer to learn the DLL's own path.
HMODULE self = nullptr;

// DllGetClassObject compares against these values and ClassKey turns them into registry keys, so
// after a change the server has to be registered again.
const CLSID kSupportClass = {0x1C1FD8E6, 0xE1A5, 0x4C41, {0xBA, 0x25, 0x61, 0xC1, 0x14, 0xC2, 0xDF, 0x06}};
const CLSID kEngineClass = {0xDCC2E4D0, 0x0741, 0x4E0C, {0xA1, 0xCE, 0x52, 0x16, 0xA0, 0x18, 0x11, 0x5F}};

// The name has three uses: Find matches it without regard to case, Record writes it as spelled
// here, and STANDIN_FAIL must equal it exactly.
struct Operation {
  const wchar_t* name;
  DISPID id;
};
// As the product's interfaces number them, gaps standing for operations the
// launcher never calls.
const Operation kSupportOperations[] = {
    {L"GetText", 1}, {L"ReadIniValue", 3}, {L"DeleteFile", 4}, {L"FileExists", 7}, {L"FolderExists", 8}};
// Of these only RunGame has an answer of its own; the others succeed with an empty variant.
const Operation kEngineOperations[] = {{L"SetDatabaseName", 2}, {L"RunGame", 4},         {L"SetReZipOptions", 5},
                                       {L"SetReZipNotify", 6},  {L"SetWaitForExit", 9},  {L"SetReZipLegacy", 10},
                                       {L"SetInitialSwitch", 12}};

// Unset, empty and too long all come back as empty text. For a value that does not fit, the call
// returns the size needed, which is more than 4096 and fails the second check; 4095 characters
// still fit.
std::wstring Env(const std::wstring& name) {
  wchar_t value[4096];
  DWORD n = GetEnvironmentVariableW(name.c_str(), value, static_cast<DWORD>(std::size(value)));
  return n > 0 && n < std::size(value) ? std::wstring(value, n) : std::wstring();
}
// Without a buffer the call returns the size including the terminator, so a variable set to empty
// text gives 1 and counts as set. That lets a test ask for an empty answer, which Env cannot tell
// from no answer.
bool EnvSet(const std::wstring& name) { return GetEnvironmentVariableW(name.c_str(), nullptr, 0) > 0; }

// The first conversion measures and the second fills. Passing the length keeps the terminator out
// of the result, and empty text returns early because a length of zero is an error to the call.
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A null BSTR means empty text by convention. Taking the length from SysStringLen keeps embedded
// zeros.
std::wstring TextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// Used for comparisons only; the record and the file calls get the text as it was passed.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Recording is best effort: without a path, or when the file cannot be opened, the line is dropped
// and the caller's answer stays the same.
void Record(const std::wstring& line) {
  const std::wstring path = Env(L"STANDIN_RECORD");
  if (path.empty()) return;
  // Append access puts each write at the end of the file, and OPEN_ALWAYS creates it on the first
  // call, so lines from successive launcher runs collect until a test removes the file.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string bytes = Utf8(line + L"\n");
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Kinds without a name here are written as their number, so VT_R8, which is 5, becomes "VT_5".
// Describe comes here for kinds it prints without a value.
std::wstring KindName(VARTYPE type) {
  std::wstring name = (type & VT_BYREF) ? L"VT_BYREF|" : L"";
  switch (type & ~VT_BYREF) {
    case VT_EMPTY: return name + L"VT_EMPTY";
    case VT_I2: return name + L"VT_I2";
    case VT_I4: return name + L"VT_I4";
    case VT_BSTR: return name + L"VT_BSTR";
    case VT_BOOL: return name + L"VT_BOOL";
    case VT_VARIANT: return name + L"VT_VARIANT";
    default: return name + L"VT_" + std::to_wstring(type & ~VT_BYREF);
  }
}

// "kind=value" of one argument; a variant by reference names what it refers to.
std::wstring Describe(const VARIANT& v) {
  const VARTYPE type = V_VT(&v);
  switch (type) {
    case VT_I4: return L"VT_I4=" + std::to_wstring(V_I4(&v));
    // The raw 16-bit value is printed, so true reads "VT_BOOL=-1".
    case VT_BOOL: return L"VT_BOOL=" + std::to_wstring(V_BOOL(&v));
    case VT_BSTR: return L"VT_BSTR=" + TextOf(V_BSTR(&v));
    case VT_BYREF | VT_I4: return L"VT_BYREF|VT_I4=" + std::to_wstring(*V_I4REF(&v));
    case VT_BYREF | VT_BSTR: return L"VT_BYREF|VT_BSTR=" + TextOf(*V_BSTRREF(&v));
    // The recursion describes the inner variant in full, kind and value, after the ">".
    case VT_BYREF | VT_VARIANT: return L"VT_BYREF|VT_VARIANT>" + Describe(*V_VARIANTREF(&v));
    default: return KindName(type);
  }
}

// The text an argument holds, however it is passed.
std::wstring Text(const VARIANT& v) {
  VARIANT copy;
  VariantInit(&copy);
  std::wstring text;
  // Converting into a separate variant leaves the caller's argument as it was and follows
  // references. A number 3 gives "3"; an argument that cannot become text gives empty text.
  if (SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, VT_BSTR))) text = TextOf(V_BSTR(&copy));
  VariantClear(&copy);
  return text;
}

class StandIn final : public IDispatch {
 public:
  // The table is kept by pointer, so it must outlive the object; the two constant arrays above do.
  StandIn(const Operation* operations, size_t count) : operations_(operations), count_(count) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      // Each pointer handed out carries its own reference, which the receiver releases.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // Zero tells callers that there is no type information, in line with GetTypeInfo's E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      const Operation* op = Find(names[i]);
      // Only the first name is an operation; any after it name arguments, which the tables do not
      // hold. Asking the engine for "RunGame" and "x" gives the identifiers 4 and DISPID_UNKNOWN,
      // with DISP_E_UNKNOWNNAME as the result.
      if (op && i == 0) {
        ids[i] = op->id;
      } else {
        result = DISP_E_UNKNOWNNAME;
      }
    }
    return result;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT*) override {
    const Operation* op = nullptr;
    for (size_t i = 0; i < count_; ++i) {
      if (operations_[i].id == id) op = &operations_[i];
    }
    if (!op) return DISP_E_MEMBERNOTFOUND;
    // DISPPARAMS holds the last argument first.
    std::vector<const VARIANT*> args;
    // Walking backwards restores declared order: of three arguments, rgvarg[2] becomes args[0].
    // The record and the answers below rely on this.
    for (UINT i = params->cArgs; i > 0; --i) args.push_back(&params->rgvarg[i - 1]);
    std::wstring line = op->name;
    for (const VARIANT* a : args) line += L"\t" + Describe(*a);
    // This comes before the failure check so that a call told to fail still shows in the record.
    Record(line);

    if (Env(L"STANDIN_FAIL") == op->name) {
      const std::wstring description = Env(L"STANDIN_FAIL_TEXT");
      // The description needs the caller's EXCEPINFO to travel in; without one, only the plain
      // status can be returned.
      if (description.empty() || !exception) return E_FAIL;
      *exception = {};
      exception->scode = E_FAIL;
      // The caller takes over both strings and frees them.
      exception->bstrSource = SysAllocString(L"StandIn");
      exception->bstrDescription = SysAllocString(description.c_str());
      return DISP_E_EXCEPTION;
    }
    VARIANT answer;
    // The variant starts as VT_EMPTY. That is what a caller gets from an operation without an
    // answer, or from one called with an argument count its branch does not accept.
    VariantInit(&answer);
    const std::wstring name = op->name;
    if (name == L"RunGame") {
      Answer(answer, Env(L"STANDIN_RESULT"));
    } else if (name == L"GetText" && args.size() == 3) {
      // The second argument is the key and the third the default; the first takes no part. Key
      // Error_FileNotFound is looked up as STANDIN_TEXT_Error_FileNotFound.
      const std::wstring key = L"STANDIN_TEXT_" + Text(*args[1]);
      Answer(answer, EnvSet(key) ? Env(key) : Text(*args[2]));
    } else if (name == L"ReadIniValue" && args.size() == 4) {
      Answer(answer, IniValue(Text(*args[0]), Text(*args[1]), Text(*args[2]), Text(*args[3])));
    } else if (name == L"FileExists" && !args.empty()) {
      const std::wstring path = Text(*args[0]);
      const std::wstring missing = Lower(Env(L"STANDIN_MISSING"));
      // The emptiness check is needed because every path ends with the empty text, which would
      // hide all files.
      const bool hidden = !missing.empty() && Lower(path).ends_with(missing);
      const DWORD attributes = GetFileAttributesW(path.c_str());
      Answer(answer, !hidden && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY));
    } else if (name == L"FolderExists" && !args.empty()) {
      const DWORD attributes = GetFileAttributesW(Text(*args[0]).c_str());
      // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it must be ruled out
      // first or a missing path would pass for a folder.
      Answer(answer, attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    } else if (name == L"DeleteFile" && !args.empty()) {
      DeleteFileW(Text(*args[0]).c_str());
    }
    // The plain copy hands any text in the answer to the caller; with nowhere to put it, it is
    // freed here.
    if (result) {
      *result = answer;
    } else {
      VariantClear(&answer);
    }
    return S_OK;
  }

 private:
  ~StandIn() = default;

  const Operation* Find(const wchar_t* name) const {
    for (size_t i = 0; i < count_; ++i) {
      if (Lower(operations_[i].name) == Lower(name)) return &operations_[i];
    }
    return nullptr;
  }
  // Expects an empty variant, since earlier content is not released. The new string belongs to the
  // variant.
  static void Answer(VARIANT& v, const std::wstring& text) {
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  // A bare wchar_t pointer would choose this overload, as pointers convert to bool ahead of
  // std::wstring, so text has to be passed as a std::wstring.
  static void Answer(VARIANT& v, bool truth) {
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = truth ? VARIANT_TRUE : VARIANT_FALSE;
  }
  static std::wstring IniValue(const std::wstring& section, const std::wstring& key, const std::wstring& fallback,
                               const std::wstring& file) {
    const std::wstring name = L"STANDIN_INI_" + section + L"_" + key;
    if (EnvSet(name)) return Env(name);
    wchar_t value[4096];
    // The fallback comes back when the file, section or key is missing. The count leaves out the
    // terminator.
    DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback.c_str(), value,
                                       static_cast<DWORD>(std::size(value)), file.c_str());
    return std::wstring(value, n);
  }

  const Operation* operations_;
  size_t count_;
  // Starts at one for the creator, which must call Release when done, as CreateInstance does.
  LONG references_ = 1;
};

class Factory : public IClassFactory {
 public:
  explicit Factory(bool engine) : engine_(engine) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // One factory per class for the whole life of the DLL.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    StandIn* object = engine_ ? new StandIn(kEngineOperations, std::size(kEngineOperations))
                              : new StandIn(kSupportOperations, std::size(kSupportOperations));
    // On success this raises the count to 2 and the Release below brings it to 1, the caller's.
    // For an unsupported interface the count goes from 1 to 0 and the object is deleted.
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  bool engine_;
};

Factory support_factory(false);
Factory engine_factory(true);

// The identifier is written with braces, 38 characters and a terminator, so the buffer has room to
// spare.
std::wstring ClassKey(const CLSID& clsid) {
  wchar_t id[64];
  StringFromGUID2(clsid, id, static_cast<int>(std::size(id)));
  return std::wstring(L"CLSID\\") + id;
}

// The size is in bytes and counts the terminator: "Apartment" gives (9 + 1) * 2 = 20. A null name
// sets the key's default value.
LSTATUS SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (IsEqualCLSID(clsid, kSupportClass)) return support_factory.QueryInterface(iid, out);
  if (IsEqualCLSID(clsid, kEngineClass)) return engine_factory.QueryInterface(iid, out);
  if (out) *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Live objects are not counted, so the DLL always asks to stay loaded; unloading would take the
// code from under them.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(self, path, static_cast<DWORD>(std::size(path)));
  for (const CLSID* clsid : {&kSupportClass, &kEngineClass}) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, (ClassKey(*clsid) + L"\\InprocServer32").c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return E_FAIL;
    }
    LSTATUS rc = SetText(key, nullptr, std::wstring(path, n));
    // Tried only if the path was written, so rc keeps the first failure; the key is closed either
    // way before rc is judged.
    if (rc == ERROR_SUCCESS) rc = SetText(key, L"ThreadingModel", L"Apartment");
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return E_FAIL;
  }
  return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  for (const CLSID* clsid : {&kSupportClass, &kEngineClass}) {
    const LSTATUS rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(*clsid).c_str());
    // A key that is already gone counts as removed, so unregistering can be repeated or follow a
    // partial registration.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return E_FAIL;
  }
  return S_OK;
}
