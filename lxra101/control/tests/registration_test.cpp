// Self-registration of the shared library in a scratch registry store, and its class
// objects, through the library as a host loads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/registry/registry_store.h"
#include "lxra101/lxra_registration.h"
#include "scoped_environment.h"
#include "scratch_folder.h"

namespace {

using kit::RegistryKey;
using kit::testing::ScopedEnvironment;
using kit::testing::ScratchFolder;

RegistryKey ReadUserStore()
{
    RegistryKey keys;
    std::string error;
    EXPECT_TRUE(kit::ReadRegistryStore(kit::RegistryRoot::CurrentUser, keys, error)) << error;
    return keys;
}

// The default value of the key at path (each element a key name), or "<missing>".
std::string DefaultValue(const RegistryKey& root, const std::vector<std::string>& path, const char* name = "")
{
    const RegistryKey* key = root.Find(path);
    const kit::RegistryValue* value = key != nullptr ? key->Value(name) : nullptr;
    return value != nullptr ? value->data : "<missing>";
}

std::vector<std::string> Path(std::initializer_list<std::string> below)
{
    std::vector<std::string> path = {"Software", "Classes"};
    path.insert(path.end(), below);
    return path;
}

class Registration : public ::testing::Test {
protected:
    ScratchFolder scratch_;
    ScopedEnvironment store_{"TORVIK_REGISTRY_DIR", scratch_.Path("registry")};
};

TEST_F(Registration, RegisteringWritesTheDocumentedEntriesAndUnregisteringRemovesThem)
{
    // What else the store holds stays.
    scratch_.Write("registry/user.reg",
                   "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Classes\\.lxg]\r\n"
                   "@=\"LexoraGrammar\"\r\n\r\n");
    ASSERT_EQ(DllRegisterServer(), kLxOk);
    const RegistryKey keys = ReadUserStore();
    const std::string library = DefaultValue(keys, Path({"CLSID", kLxraControlClassGuid, "InprocServer32"}));
    EXPECT_TRUE(std::filesystem::equivalent(library, LXRA101_LIBRARY_PATH)) << library;
    struct Entry {
        std::vector<std::string> path;
        const char* name;
        std::string value;
    } entries[] = {
        {Path({"LXRA101.LxraCtrl.1"}), "", "Lexora Control"},
        {Path({"LXRA101.LxraCtrl.1", "CLSID"}), "", kLxraControlClassGuid},
        {Path({"CLSID", kLxraControlClassGuid}), "", "Lexora Control"},
        {Path({"CLSID", kLxraControlClassGuid, "ProgID"}), "", "LXRA101.LxraCtrl.1"},
        {Path({"CLSID", kLxraControlClassGuid, "InprocServer32"}), "ThreadingModel", "Apartment"},
        {Path({"CLSID", kLxraControlClassGuid, "MiscStatus", "1"}), "", "131473"},
        {Path({"CLSID", kLxraControlClassGuid, "ToolboxBitmap32"}), "", library + ", 1"},
        {Path({"CLSID", kLxraControlClassGuid, "TypeLib"}), "", kLxraTypeLibraryGuid},
        {Path({"CLSID", kLxraControlClassGuid, "Version"}), "", "1.1"},
        {Path({"LXRA101.LxraPropPage.1"}), "", "Lexora Property Page"},
        {Path({"LXRA101.LxraPropPage.1", "CLSID"}), "", kLxraPropertyPageGuid},
        {Path({"CLSID", kLxraPropertyPageGuid, "InprocServer32"}), "", library},
        {Path({"CLSID", kLxraPropertyPageGuid, "InprocServer32"}), "ThreadingModel", "Apartment"},
        {Path({"TypeLib", kLxraTypeLibraryGuid, "1.1"}), "", "Lexora 1.01 ActiveX Control module"},
        {Path({"TypeLib", kLxraTypeLibraryGuid, "1.1", "0", "linux"}), "", library},
        {Path({"TypeLib", kLxraTypeLibraryGuid, "1.1", "FLAGS"}), "", "2"},
        {Path({"Interface", kLxraDispatchGuid}), "", "_DLxra"},
        {Path({"Interface", kLxraDispatchGuid, "TypeLib"}), "", kLxraTypeLibraryGuid},
        {Path({"Interface", kLxraDispatchGuid, "TypeLib"}), "Version", "1.1"},
        {Path({"Interface", kLxraEventsGuid}), "", "_DLxraEvents"},
        {Path({"Interface", kLxraEventsGuid, "ProxyStubClsid32"}), "", "{00020420-0000-0000-C000-000000000046}"},
        {Path({".lxg"}), "", "LexoraGrammar"},
    };
    for (const Entry& entry : entries) {
        EXPECT_EQ(DefaultValue(keys, entry.path, entry.name), entry.value) << entry.path.back() << " " << entry.name;
    }
    EXPECT_NE(keys.Find(Path({"CLSID", kLxraControlClassGuid, "Control"})), nullptr);

    ASSERT_EQ(DllRegisterServer(), kLxOk);
    EXPECT_TRUE(ReadUserStore() == keys) << "registering again changes nothing";

    ASSERT_EQ(DllUnregisterServer(), kLxOk);
    const RegistryKey after = ReadUserStore();
    for (const auto& path :
         {Path({"LXRA101.LxraCtrl.1"}), Path({"LXRA101.LxraPropPage.1"}), Path({"CLSID", kLxraControlClassGuid}),
          Path({"CLSID", kLxraPropertyPageGuid}), Path({"TypeLib", kLxraTypeLibraryGuid}),
          Path({"Interface", kLxraDispatchGuid}), Path({"Interface", kLxraEventsGuid})}) {
        EXPECT_EQ(after.Find(path), nullptr) << path.back();
    }
    EXPECT_EQ(DefaultValue(after, Path({".lxg"})), "LexoraGrammar");
    EXPECT_EQ(DllUnregisterServer(), kLxOk) << "nothing left to remove";
}

TEST_F(Registration, AStoreThatCannotBeWrittenFailsAtTheTypeLibrary)
{
    // The store's folder would have to be made where a file stands.
    const ScopedEnvironment blocked("TORVIK_REGISTRY_DIR", scratch_.Write("file", "x") + "/registry");
    EXPECT_EQ(DllRegisterServer(), kLxRegisterTypeLibFailed);
    EXPECT_EQ(DllUnregisterServer(), kLxRegisterTypeLibFailed);
}

TEST(ClassObjects, FactoriesMakeControlsAndPropertyPages)
{
    EXPECT_EQ(DllCanUnloadNow(), kLxOk);
    void* object = nullptr;
    ASSERT_EQ(DllGetClassObject(kLxraControlClassGuid, kLxIClassFactoryGuid, &object), kLxOk);
    auto* factory = static_cast<LxClassFactory*>(object);
    EXPECT_EQ(DllCanUnloadNow(), kLxFalse) << "a factory is alive";
    void* made = nullptr;
    ASSERT_EQ(factory->CreateInstance(&made), kLxOk);
    EXPECT_EQ(factory->CreateInstance(nullptr), kLxInvalidPointer);
    EXPECT_EQ(factory->Release(), 0);
    auto* control = static_cast<LxraControl*>(made);
    AutomationValue version;
    ASSERT_EQ(control->InvokeByName("GetAPIVersion", {}, version), kLxOk);
    EXPECT_EQ(version.text, "1.01");
    EXPECT_EQ(DllCanUnloadNow(), kLxFalse) << "a control is alive";
    delete control;
    EXPECT_EQ(DllCanUnloadNow(), kLxOk);

    ASSERT_EQ(DllGetClassObject("{bea1aa09-8c91-4709-902a-33e6bd2f71ad}", kLxIUnknownGuid, &object), kLxOk);
    factory = static_cast<LxClassFactory*>(object);
    ASSERT_EQ(factory->CreateInstance(&made), kLxOk);
    auto* page = static_cast<LxraPropertyPage*>(made);
    EXPECT_STREQ(page->Text(), "No Properties are currently available");
    delete page;
    EXPECT_EQ(factory->LockServer(true), kLxOk);
    EXPECT_EQ(factory->AddRef(), 2);
    EXPECT_EQ(factory->Release(), 1);
    EXPECT_EQ(factory->Release(), 0);
    EXPECT_EQ(DllCanUnloadNow(), kLxFalse) << "the server is locked";
    ASSERT_EQ(DllGetClassObject(kLxraControlClassGuid, kLxIClassFactoryGuid, &object), kLxOk);
    factory = static_cast<LxClassFactory*>(object);
    EXPECT_EQ(factory->LockServer(false), kLxOk);
    EXPECT_EQ(factory->LockServer(false), kLxFalse) << "nothing left to unlock";
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), kLxOk);

    struct Case {
        const char* clsid;
        const char* iid;
        void** out;
        LxResult expected;
    } refused[] = {
        {"{00000000-0000-0000-0000-000000000000}", kLxIClassFactoryGuid, &object, kLxClassNotAvailable},
        {kLxraTypeLibraryGuid, kLxIClassFactoryGuid, &object, kLxClassNotAvailable},
        {kLxraControlClassGuid, kLxraDispatchGuid, &object, kLxNoInterface},
        {kLxraControlClassGuid, kLxIClassFactoryGuid, nullptr, kLxInvalidPointer},
        {nullptr, kLxIClassFactoryGuid, &object, kLxInvalidPointer},
    };
    for (const Case& c : refused) {
        object = &object;
        EXPECT_EQ(DllGetClassObject(c.clsid, c.iid, c.out), c.expected);
        if (c.out != nullptr) {
            EXPECT_EQ(object, nullptr) << "nothing handed out";
        }
    }
    EXPECT_EQ(DllCanUnloadNow(), kLxOk);
}

}  // namespace
