// Self-registration in the kit's registry store and the class objects.

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "base/registry/registry_store.h"
#include "base/text/names.h"
#include "control/automation/live_objects.h"
#include "lxra101/lxra_registration.h"
#include "platform/loaded_module.h"

namespace {

constexpr const char* kControlProgId = "LXRA101.LxraCtrl.1";
constexpr const char* kPageProgId = "LXRA101.LxraPropPage.1";
constexpr const char* kControlTypeName = "Lexora Control";  // the control's type name (string 1)
// PSDispatch: dispatch interfaces are marshalled by the automation proxy.
constexpr const char* kDispatchProxy = "{00020420-0000-0000-C000-000000000046}";
// Activate when visible, set client site first, inside-out, can't link inside,
// recompose on resize.
constexpr long kMiscStatus = 0x20191;
constexpr const char* kTypeLibraryFlags = "2";  // a control's library

// The file the library was loaded from.
std::string LibraryPath()
{
    // Takes the address of a function in this library so that the path found is that of the module
    // containing DllRegisterServer.
    return lxra::platform::LoadedModulePath(reinterpret_cast<const void*>(&DllRegisterServer));
}

std::string Folder(const std::string& path)
{
    // Keeps everything before the last '/': "/opt/x/lib.so" gives "/opt/x", a bare "lib.so" gives
    // ".", and "/lib.so" gives an empty string.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Creates Software/Classes as needed for registration, while FindClasses only looks it up, so
// unregistration creates no keys.
kit::RegistryKey& Classes(kit::RegistryKey& root)
{
    return root.AddSubkey("Software").AddSubkey("Classes");
}

kit::RegistryKey* FindClasses(kit::RegistryKey& root)
{
    return root.Find({"Software", "Classes"});
}

void SetDefault(kit::RegistryKey& key, const std::string& value)
{
    // The empty value name stands for the key's default value.
    key.SetValue("", value, true);
}

void WriteTypeLibrary(kit::RegistryKey& classes, const std::string& library)
{
    const LxTypeLibrary& typeLibrary = LxraTypeLibrary();
    // Under TypeLib/<guid>/1.1 this writes the description as the default, the library path under
    // 0/linux, the flags, and the help folder taken from the library's path.
    kit::RegistryKey& version = classes.AddSubkey("TypeLib").AddSubkey(kLxraTypeLibraryGuid).AddSubkey("1.1");
    SetDefault(version, "Lexora 1.01 ActiveX Control module");
    SetDefault(version.AddSubkey("0").AddSubkey("linux"), library);
    SetDefault(version.AddSubkey("FLAGS"), kTypeLibraryFlags);
    SetDefault(version.AddSubkey("HELPDIR"), Folder(library));
    const struct {
        const char* guid;
        const char* name;
    } interfaces[] = {{kLxraDispatchGuid, typeLibrary.dispatchName}, {kLxraEventsGuid, typeLibrary.eventsName}};
    // The dispatch and event interfaces each get their name, the automation proxy under both
    // proxy-stub keys, and a link back to the type library at version 1.1.
    for (const auto& entry : interfaces) {
        kit::RegistryKey& key = classes.AddSubkey("Interface").AddSubkey(entry.guid);
        SetDefault(key, entry.name);
        SetDefault(key.AddSubkey("ProxyStubClsid"), kDispatchProxy);
        SetDefault(key.AddSubkey("ProxyStubClsid32"), kDispatchProxy);
        kit::RegistryKey& typeLib = key.AddSubkey("TypeLib");
        SetDefault(typeLib, kLxraTypeLibraryGuid);
        typeLib.SetValue("Version", "1.1", true);
    }
}

void RemoveTypeLibrary(kit::RegistryKey& classes)
{
    if (kit::RegistryKey* typeLibs = classes.Subkey("TypeLib")) {
        typeLibs->DeleteSubkey(kLxraTypeLibraryGuid);
    }
    if (kit::RegistryKey* interfaces = classes.Subkey("Interface")) {
        interfaces->DeleteSubkey(kLxraDispatchGuid);
        interfaces->DeleteSubkey(kLxraEventsGuid);
    }
}

void WriteClass(kit::RegistryKey& classes, const char* guid, const char* progId, const char* typeName,
                const std::string& library, bool control)
{
    // The ProgID key and the CLSID key point at each other, so the class can be found from either
    // one.
    kit::RegistryKey& prog = classes.AddSubkey(progId);
    SetDefault(prog, typeName);
    SetDefault(prog.AddSubkey("CLSID"), guid);

    kit::RegistryKey& clsid = classes.AddSubkey("CLSID").AddSubkey(guid);
    SetDefault(clsid, typeName);
    SetDefault(clsid.AddSubkey("ProgID"), progId);
    kit::RegistryKey& server = clsid.AddSubkey("InprocServer32");
    SetDefault(server, library);
    server.SetValue("ThreadingModel", "Apartment", true);
    // The property page stops here. Only the control gets the Control marker, toolbox bitmap, misc
    // status, type library and version.
    if (!control) {
        return;
    }
    clsid.AddSubkey("Control");
    SetDefault(clsid.AddSubkey("ToolboxBitmap32"), library + ", 1");
    kit::RegistryKey& misc = clsid.AddSubkey("MiscStatus");
    SetDefault(misc, "0");
    // kMiscStatus is written in decimal, 131473, under MiscStatus/1, while the default value stays
    // "0".
    SetDefault(misc.AddSubkey("1"), std::to_string(kMiscStatus));
    SetDefault(clsid.AddSubkey("TypeLib"), kLxraTypeLibraryGuid);
    SetDefault(clsid.AddSubkey("Version"), "1.1");
}

void RemoveClass(kit::RegistryKey& classes, const char* guid, const char* progId)
{
    // Removes the ProgID key and CLSID/<guid>, leaving any other classes under CLSID in place.
    classes.DeleteSubkey(progId);
    if (kit::RegistryKey* clsids = classes.Subkey("CLSID")) {
        clsids->DeleteSubkey(guid);
    }
}

// One change of the current user's store: edit applied to its classes, then committed.
template <typename Edit>
bool ChangeClasses(bool create, Edit edit)
{
    // Each call is its own change of the current user's store, so DllRegisterServer's two calls
    // commit separately, and a failing class write leaves the type library entries already
    // committed.
    kit::RegistryStoreChange change(kit::RegistryRoot::CurrentUser);
    if (!change.Ready()) {
        return false;
    }
    // With create false, a missing Software/Classes counts as success without any commit, since
    // there is nothing to remove.
    kit::RegistryKey* classes = create ? &Classes(change.Keys()) : FindClasses(change.Keys());
    if (classes == nullptr) {
        return true;  // nothing was registered
    }
    edit(*classes);
    // The edit is kept only if Commit succeeds, and Commit's result is the result of the whole
    // change.
    return change.Commit();
}

class Factory final : public LxClassFactory {
public:
    // Each factory counts as a live object until its last Release.
    explicit Factory(bool control) : control_(control) { lxra::automation::LiveObjects() += 1; }

    long AddRef() override { return ++references_; }
    long Release() override
    {
        // references_ starts at 1 for the pointer that DllGetClassObject hands out. Reaching zero
        // deletes the factory, and the private destructor prevents any other deletion.
        const long left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    LxResult CreateInstance(void** object) override
    {
        if (object == nullptr) {
            return kLxInvalidPointer;
        }
        // A failed allocation and a control whose parser could not be obtained both end here as
        // kLxOutOfMemory, with *object set to null.
        try {
            *object = control_ ? static_cast<void*>(new LxraControl()) : static_cast<void*>(new LxraPropertyPage());
            return kLxOk;
        } catch (const std::bad_alloc&) {
            *object = nullptr;
            return kLxOutOfMemory;
        }
    }
    LxResult LockServer(bool lock) override
    {
        std::atomic<long>& locks = lxra::automation::ServerLocks();
        if (lock) {
            ++locks;
            return kLxOk;
        }
        // Decrements only while the count is above zero. compare_exchange_weak reloads held on
        // failure and retries, so with one lock and two racing unlocks, one gets kLxOk and the
        // other sees 0 and gets kLxFalse.
        for (long held = locks.load(); held > 0;) {
            if (locks.compare_exchange_weak(held, held - 1)) {
                return kLxOk;
            }
        }
        return kLxFalse;  // nothing was locked
    }

private:
    ~Factory() override { lxra::automation::LiveObjects() -= 1; }

    bool control_;
    std::atomic<long> references_{1};
};

}  // namespace

LxClassFactory::~LxClassFactory() = default;

LxResult DllRegisterServer()
{
    const std::string library = LibraryPath();
    // An empty library path fails before the store is touched.
    if (library.empty() ||
        !ChangeClasses(true, [&](kit::RegistryKey& classes) { WriteTypeLibrary(classes, library); })) {
        return kLxRegisterTypeLibFailed;
    }
    if (!ChangeClasses(true, [&](kit::RegistryKey& classes) {
            WriteClass(classes, kLxraControlClassGuid, kControlProgId, kControlTypeName, library, true);
            WriteClass(classes, kLxraPropertyPageGuid, kPageProgId, LxraPropertyPage::TypeName(), library, false);
        })) {
        return kLxRegisterClassFailed;
    }
    return kLxOk;
}

LxResult DllUnregisterServer()
{
    // Removal mirrors registration in the same two steps and returns the same failure codes.
    if (!ChangeClasses(false, [](kit::RegistryKey& classes) { RemoveTypeLibrary(classes); })) {
        return kLxRegisterTypeLibFailed;
    }
    if (!ChangeClasses(false, [](kit::RegistryKey& classes) {
            RemoveClass(classes, kLxraControlClassGuid, kControlProgId);
            RemoveClass(classes, kLxraPropertyPageGuid, kPageProgId);
        })) {
        return kLxRegisterClassFailed;
    }
    return kLxOk;
}

LxResult DllGetClassObject(const char* clsid, const char* iid, void** object)
{
    if (object == nullptr) {
        return kLxInvalidPointer;
    }
    *object = nullptr;
    // *object is already cleared, so this and every later failure leave it null.
    if (clsid == nullptr || iid == nullptr) {
        return kLxInvalidPointer;
    }
    const bool control = kit::SameText(clsid, kLxraControlClassGuid);
    if (!control && !kit::SameText(clsid, kLxraPropertyPageGuid)) {
        return kLxClassNotAvailable;
    }
    // Only the class-factory interface and IUnknown are served, and the same factory pointer
    // answers both.
    if (!kit::SameText(iid, kLxIClassFactoryGuid) && !kit::SameText(iid, kLxIUnknownGuid)) {
        return kLxNoInterface;
    }
    // The nothrow form turns an allocation failure into a null check instead of an exception
    // leaving this exported function.
    auto* factory = new (std::nothrow) Factory(control);
    if (factory == nullptr) {
        return kLxOutOfMemory;
    }
    *object = static_cast<LxClassFactory*>(factory);
    return kLxOk;
}

LxResult DllCanUnloadNow()
{
    // Unloading is allowed only when no control, page or factory is alive and no server lock is
    // held.
    return lxra::automation::LiveObjects().load() == 0 && lxra::automation::ServerLocks().load() == 0 ? kLxOk
                                                                                                      : kLxFalse;
}
