#include "platform/automation.h"

#include <iterator>
#include <string>
#include <vector>

#include "platform/wide_text.h"
#include "platform/windows_api.h"
// After windows_api.h, which takes back the macros that rename our functions.
#include <ole2.h>

namespace platform {

namespace {

// COM for the whole process, apartment-threaded, entered with the first
// object and left when the process ends (after the launcher has released
// every object it made).
class Apartment {
 public:
  Apartment() : status_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~Apartment() {
    if (SUCCEEDED(status_)) CoUninitialize();
  }
  HRESULT status() const { return status_; }

 private:
  HRESULT status_;
};

HRESULT EnterApartment() {
  static Apartment apartment;
  return apartment.status();
}

BSTR NewText(const std::string& text) {
  const std::wstring wide = Wide(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string TextOf(BSTR text) { return text ? Utf8(text, SysStringLen(text)) : std::string(); }

bool ClassKeyExists(const CLSID& clsid) {
  wchar_t id[64];
  if (StringFromGUID2(clsid, id, static_cast<int>(std::size(id))) == 0) return false;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + id).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// The values the call's argument slots refer to: they must stay put while the
// object runs, and what they hold afterwards goes back to the caller.
struct ArgumentStore {
  explicit ArgumentStore(size_t n) : slots(n), referred(n), texts(n, nullptr), numbers(n, 0) {
    for (VARIANT& v : slots) VariantInit(&v);
    for (VARIANT& v : referred) VariantInit(&v);
  }
  ~ArgumentStore() {
    for (VARIANT& v : slots) VariantClear(&v);
    for (VARIANT& v : referred) VariantClear(&v);
    for (BSTR t : texts) SysFreeString(t);
  }
  ArgumentStore(const ArgumentStore&) = delete;
  ArgumentStore& operator=(const ArgumentStore&) = delete;

  std::vector<VARIANT> slots;     // DISPPARAMS's arguments: the last one first
  std::vector<VARIANT> referred;  // what a variant by reference refers to
  std::vector<BSTR> texts;        // what a text by reference refers to
  std::vector<LONG> numbers;      // what an integer by reference refers to
};

void Fill(ArgumentStore& store, size_t i, const AutomationArgument& argument) {
  using Kind = AutomationArgument::Kind;
  VARIANT& slot = store.slots[store.slots.size() - 1 - i];
  switch (argument.kind) {
    case Kind::kTruth:
      V_VT(&slot) = VT_BOOL;
      V_BOOL(&slot) = argument.number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case Kind::kInt32:
      V_VT(&slot) = VT_I4;
      V_I4(&slot) = argument.number;
      break;
    case Kind::kText:
      V_VT(&slot) = VT_BSTR;
      V_BSTR(&slot) = NewText(argument.text);
      break;
    case Kind::kInt32Ref:
      store.numbers[i] = *argument.number_ref;
      V_VT(&slot) = VT_BYREF | VT_I4;
      V_I4REF(&slot) = &store.numbers[i];
      break;
    case Kind::kTextRef:
      store.texts[i] = NewText(*argument.text_ref);
      V_VT(&slot) = VT_BYREF | VT_BSTR;
      V_BSTRREF(&slot) = &store.texts[i];
      break;
    case Kind::kVariantInt32Ref:
      V_VT(&store.referred[i]) = VT_I4;
      V_I4(&store.referred[i]) = *argument.number_ref;
      V_VT(&slot) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&slot) = &store.referred[i];
      break;
    case Kind::kVariantTextRef:
      V_VT(&store.referred[i]) = VT_BSTR;
      V_BSTR(&store.referred[i]) = NewText(*argument.text_ref);
      V_VT(&slot) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&slot) = &store.referred[i];
      break;
  }
}

// What the object left in a by-reference argument goes back to the caller;
// a variant it changed to something of another kind leaves the value as it was.
void GiveBack(ArgumentStore& store, size_t i, const AutomationArgument& argument) {
  using Kind = AutomationArgument::Kind;
  VARIANT& referred = store.referred[i];
  switch (argument.kind) {
    case Kind::kInt32Ref: *argument.number_ref = store.numbers[i]; break;
    case Kind::kTextRef: *argument.text_ref = TextOf(store.texts[i]); break;
    case Kind::kVariantInt32Ref:
      if (SUCCEEDED(VariantChangeType(&referred, &referred, 0, VT_I4))) *argument.number_ref = V_I4(&referred);
      break;
    case Kind::kVariantTextRef:
      if (SUCCEEDED(VariantChangeType(&referred, &referred, 0, VT_BSTR))) *argument.text_ref = TextOf(V_BSTR(&referred));
      break;
    default: break;
  }
}

// The result in the kind asked for.
void TakeResult(VARIANT& result, AutomationResult kind, AutomationOutcome& out) {
  if (kind == AutomationResult::kNone) return;
  if (V_VT(&result) == VT_NULL) {
    out.failure = AutomationOutcome::Failure::kNullResult;
    return;
  }
  const VARTYPE wanted = kind == AutomationResult::kText ? VT_BSTR : VT_BOOL;
  HRESULT hr = VariantChangeType(&result, &result, 0, wanted);
  if (FAILED(hr)) {
    out.failure = AutomationOutcome::Failure::kTypeMismatch;
    out.status = hr;
  } else if (kind == AutomationResult::kText) {
    out.text = TextOf(V_BSTR(&result));
  } else {
    out.truth = V_BOOL(&result) != 0 ? -1 : 0;
  }
}

class DispatchObject : public AutomationObject {
 public:
  explicit DispatchObject(IDispatch* dispatch) : dispatch_(dispatch) {}
  ~DispatchObject() override { dispatch_->Release(); }
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  AutomationOutcome Call(const std::string& operation, const std::vector<AutomationArgument>& arguments,
                         AutomationResult result_kind) override {
    AutomationOutcome out;
    std::wstring name = Wide(operation);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
      out.failure = AutomationOutcome::Failure::kUnknownName;
      out.status = hr;
      return out;
    }
    ArgumentStore store(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) Fill(store, i, arguments[i]);
    DISPPARAMS params = {store.slots.empty() ? nullptr : store.slots.data(), nullptr,
                         static_cast<UINT>(store.slots.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    UINT wrong_argument = 0;
    // A call that takes a result may also be a property's read.
    const WORD flags = result_kind == AutomationResult::kNone ? DISPATCH_METHOD : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, &exception, &wrong_argument);
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    const bool raised = exception.wCode != 0 || FAILED(exception.scode);
    if (FAILED(hr) || raised) {
      out.failure = AutomationOutcome::Failure::kCallFailed;
      out.status = FAILED(exception.scode) ? exception.scode : FAILED(hr) ? hr : E_FAIL;
      out.description = TextOf(exception.bstrDescription);
    } else {
      for (size_t i = 0; i < arguments.size(); ++i) GiveBack(store, i, arguments[i]);
      TakeResult(result, result_kind, out);
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    VariantClear(&result);
    return out;
  }

 private:
  IDispatch* dispatch_;
};

}  // namespace

AutomationCreation CreateAutomationObject(const std::string& class_id) {
  AutomationCreation creation;
  std::wstring id = Wide(class_id);
  CLSID clsid;
  if (FAILED(CLSIDFromString(id.data(), &clsid)) || !ClassKeyExists(clsid)) return creation;
  creation.registered = true;
  HRESULT hr = EnterApartment();
  IDispatch* dispatch = nullptr;
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&dispatch));
  }
  if (hr == REGDB_E_CLASSNOTREG) {
    // The key is there but names no server this process can start.
    creation.registered = false;
  } else if (FAILED(hr) || !dispatch) {
    creation.status = FAILED(hr) ? hr : E_NOINTERFACE;
  } else {
    creation.object = std::make_unique<DispatchObject>(dispatch);
  }
  return creation;
}

}  // namespace platform
