#include "accessible_name.h"

#include <oleacc.h>

#include <new>

// Interface identifiers come from the headers (__uuidof): oleacc's import
// library resolves IID_IAccessible to an import thunk, not to the identifier.

namespace ui::win32 {

namespace {

bool is_self(const VARIANT& child) noexcept { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The accessibility library and the COM libraries it needs, loaded at the
// first request of a screen reader: a program that nobody reads loads none
// of them. Kept for the rest of the process, as imports would be, since
// clients may hold objects made by them until the process ends.
struct OleAccessibility {
    decltype(&CoInitializeEx) enter_apartment = nullptr;
    decltype(&CoUninitialize) leave_apartment = nullptr;
    decltype(&SysAllocStringLen) allocate_string = nullptr;
    decltype(&CreateStdAccessibleObject) create_standard_object = nullptr;
    decltype(&LresultFromObject) result_from_object = nullptr;
    decltype(&WindowFromAccessibleObject) window_from_object = nullptr;

    bool loaded() const noexcept {
        return enter_apartment && leave_apartment && allocate_string && create_standard_object &&
               result_from_object && window_from_object;
    }
};

template <typename Function>
void find_function(HMODULE module, const char* name, Function& function) noexcept {
    function = module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                      : nullptr;
}

const OleAccessibility& ole_accessibility() noexcept {
    static const OleAccessibility library = [] {
        // From the system folder only: no library of that name beside the
        // program is taken instead.
        const auto load = [](const wchar_t* name) {
            return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        };
        HMODULE ole32 = load(L"ole32.dll");
        HMODULE oleaut32 = load(L"oleaut32.dll");
        HMODULE oleacc = load(L"oleacc.dll");
        OleAccessibility found;
        find_function(ole32, "CoInitializeEx", found.enter_apartment);
        find_function(ole32, "CoUninitialize", found.leave_apartment);
        find_function(oleaut32, "SysAllocStringLen", found.allocate_string);
        find_function(oleacc, "CreateStdAccessibleObject", found.create_standard_object);
        find_function(oleacc, "LresultFromObject", found.result_from_object);
        find_function(oleacc, "WindowFromAccessibleObject", found.window_from_object);
        return found;
    }();
    return library;
}

}  // namespace

// The system's accessible object of a control, passed through, but for its
// own name. Windows asks for the window of an object through IOleWindow,
// so that is ours too, to keep one identity.
class NamedAccessible final : public IAccessible, public IOleWindow {
public:
    // Takes over the reference to `standard`.
    NamedAccessible(IAccessible* standard, std::wstring name) : standard_(standard), name_(std::move(name)) {}
    NamedAccessible(const NamedAccessible&) = delete;
    NamedAccessible& operator=(const NamedAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
        } else if (iid == __uuidof(IOleWindow)) {
            *object = static_cast<IOleWindow*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IAccessible: the name is ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!is_self(child)) return standard_->get_accName(child, name);
        if (!name) return E_POINTER;
        *name = ole_accessibility().allocate_string(name_.data(), static_cast<UINT>(name_.size()));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }

    // IAccessible: the rest as the system answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
        return standard_->get_accChild(child, dispatch);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

    // IDispatch, as the system's object offers it.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override {
        return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argument_error);
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
        return ole_accessibility().window_from_object(standard_, hwnd);
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL /*enter*/) override { return E_NOTIMPL; }

private:
    ~NamedAccessible() { standard_->Release(); }

    IAccessible* standard_;
    std::wstring name_;
    LONG references_ = 1;
};

AccessibleName::~AccessibleName() {
    if (object_) object_->Release();
    if (apartment_entered_) ole_accessibility().leave_apartment();
}

std::optional<LRESULT> AccessibleName::answer(HWND hwnd, WPARAM flags, LPARAM object_id) {
    // The object identifier is 32 bits wide, whatever the width of LPARAM.
    if (static_cast<DWORD>(object_id) != static_cast<DWORD>(OBJID_CLIENT)) return std::nullopt;
    const OleAccessibility& library = ole_accessibility();
    if (!library.loaded()) return std::nullopt;
    if (!object_) {
        // The object is handed out through COM, which needs an apartment on
        // this thread, the window's own.
        if (!apartment_entered_)
            apartment_entered_ = SUCCEEDED(library.enter_apartment(nullptr, COINIT_APARTMENTTHREADED));
        IAccessible* standard = nullptr;
        if (FAILED(library.create_standard_object(hwnd, static_cast<LONG>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&standard))))
            return std::nullopt;
        object_ = new (std::nothrow) NamedAccessible(standard, name_);
        if (!object_) {
            standard->Release();
            return std::nullopt;
        }
    }
    return library.result_from_object(__uuidof(IAccessible), flags, static_cast<IAccessible*>(object_));
}

}  // namespace ui::win32
