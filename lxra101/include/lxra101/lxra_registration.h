// The library's class objects and its self-registration in the kit's registry store.
//
// DllRegisterServer writes, in the current user's store (HKEY_CURRENT_USER\Software\Classes),
// the type library (TypeLib\{...}\1.1 and the Interface keys of _DLxra and _DLxraEvents)
// and then the control and property-page classes (their ProgIDs and CLSID keys);
// DllUnregisterServer removes the same keys. DllGetClassObject hands out a factory for the
// control (kLxraControlClassGuid) or the property page (kLxraPropertyPageGuid);
// DllCanUnloadNow tells whether any object, factory or lock is still alive.
#pragma once

#include "lxra101/lxra_control.h"

constexpr const char* kLxIClassFactoryGuid = "{00000001-0000-0000-C000-000000000046}";
constexpr const char* kLxIUnknownGuid = "{00000000-0000-0000-C000-000000000046}";

// A class object. CreateInstance gives a new LxraControl* or LxraPropertyPage*, which the
// caller deletes. A factory lives until its last Release.
class LXRA101_API LxClassFactory {
public:
    virtual long AddRef() = 0;
    virtual long Release() = 0;
    virtual LxResult CreateInstance(void** object) = 0;
    // While locked, DllCanUnloadNow answers that the library is in use.
    virtual LxResult LockServer(bool lock) = 0;

protected:
    virtual ~LxClassFactory();
};

extern "C" {
// kLxOk, or SELFREG_E_TYPELIB (the type library's keys could not be written) or
// SELFREG_E_CLASS (the classes' keys could not be written).
LXRA101_API LxResult DllRegisterServer();
LXRA101_API LxResult DllUnregisterServer();
// clsid and iid as registry text ("{...}", any letter case). kLxClassNotAvailable for
// another class, kLxNoInterface for another interface than IClassFactory or IUnknown,
// kLxInvalidPointer for a null out pointer.
LXRA101_API LxResult DllGetClassObject(const char* clsid, const char* iid, void** object);
// kLxOk when nothing of the library is in use, else kLxFalse.
LXRA101_API LxResult DllCanUnloadNow();
}
