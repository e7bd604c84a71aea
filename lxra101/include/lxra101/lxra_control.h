// The automation control: an object with a dispatch table over ParserInterface, invoked
// by DISPID or by name with a small variant type, the way scripts drive it; its type
// library description (enumerations, interfaces, coclass, GUIDs), its property page, the
// class factories DllGetClassObject hands out, and self-registration in the kit's
// registry store (DllRegisterServer / DllUnregisterServer).
//
//   LxraControl control;
//   std::vector<AutomationValue> args = {AutomationValue::String("json.GMR")};
//   AutomationValue result;
//   control.InvokeByName("SetGrammar", args, result);   // result: BOOL 1
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lxra101/lxra101_export.h"
#include "lxra101/parser_interface.h"

// Results of invocation and registration, with their Windows values.
using LxResult = int32_t;
constexpr LxResult kLxOk = 0;
constexpr LxResult kLxFalse = 1;
constexpr LxResult kLxNoInterface = static_cast<int32_t>(0x80004002);
constexpr LxResult kLxInvalidPointer = static_cast<int32_t>(0x80004003);
constexpr LxResult kLxOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr LxResult kLxUnknownName = static_cast<int32_t>(0x80020006);            // DISP_E_UNKNOWNNAME
constexpr LxResult kLxMemberNotFound = static_cast<int32_t>(0x80020003);         // DISP_E_MEMBERNOTFOUND
constexpr LxResult kLxTypeMismatch = static_cast<int32_t>(0x80020005);           // DISP_E_TYPEMISMATCH
constexpr LxResult kLxOverflow = static_cast<int32_t>(0x8002000A);               // DISP_E_OVERFLOW
constexpr LxResult kLxBadParamCount = static_cast<int32_t>(0x8002000E);          // DISP_E_BADPARAMCOUNT
constexpr LxResult kLxClassNotAvailable = static_cast<int32_t>(0x80040111);      // CLASS_E_CLASSNOTAVAILABLE
constexpr LxResult kLxRegisterTypeLibFailed = static_cast<int32_t>(0x80040200);  // SELFREG_E_TYPELIB
constexpr LxResult kLxRegisterClassFailed = static_cast<int32_t>(0x80040201);    // SELFREG_E_CLASS

// The value types of arguments and results.
enum class AutomationType { kEmpty, kLong, kShort, kBool, kString };

// A small variant: a number (long, short, BOOL) or a single-byte string (which may hold
// any bytes, as a grammar image does).
struct LXRA101_API AutomationValue {
    AutomationType type = AutomationType::kEmpty;
    long number = 0;
    std::string text;

    static AutomationValue Long(long value) { return {AutomationType::kLong, value, {}}; }
    static AutomationValue Short(short value) { return {AutomationType::kShort, value, {}}; }
    static AutomationValue Bool(bool value) { return {AutomationType::kBool, value ? 1 : 0, {}}; }
    static AutomationValue String(std::string_view value) { return {AutomationType::kString, 0, std::string(value)}; }
};

// How a member is invoked.
enum class InvokeKind { kMethod, kPropertyGet, kPropertyPut };

// One member of the dispatch interface _DLxra.
struct DispatchMember {
    long dispid;
    const char* name;
    bool property;  // a property (get and put) rather than a method
    AutomationType result;
    int argCount;
    AutomationType args[2];
    const char* argNames[2];
    int slot;  // the ParserInterface slot it forwards to; -1 for none
};

// Every member of _DLxra in DISPID order (1 .. 71), then AboutBox (-552).
LXRA101_API std::span<const DispatchMember> LxraDispatchMembers();

// The type library LXRA101Lib 1.1: its enumerations, interfaces and coclass.
struct LxEnumMember {
    const char* name;
    long value;
};
struct LxEnumeration {
    const char* name;
    std::span<const LxEnumMember> members;
};
struct LxTypeLibrary {
    const char* name;  // "LXRA101Lib"
    int majorVersion;
    int minorVersion;
    long lcid;
    const char* helpFile;
    const char* guid;
    std::span<const LxEnumeration> enumerations;
    const char* dispatchName;  // "_DLxra"
    const char* dispatchHelp;
    const char* eventsName;  // "_DLxraEvents", no events
    const char* eventsHelp;
    const char* coclassName;  // "Lxra"
    const char* coclassHelp;
};
LXRA101_API const LxTypeLibrary& LxraTypeLibrary();
// The type library as its source text (ODL): enumerations, the dispatch interface with
// every member's DISPID, name, argument and result types, the event interface and the
// coclass.
LXRA101_API std::string DescribeLxraTypeLibrary();

// The GUIDs of the type library, its interfaces and classes, as registry text.
constexpr const char* kLxraTypeLibraryGuid = "{C70C0901-9FE3-4341-851E-903A3D5C4148}";
constexpr const char* kLxraDispatchGuid = "{B8F1FDBE-D93F-4E48-9CC1-38B8B3869B5E}";
constexpr const char* kLxraEventsGuid = "{C1D53376-B33E-496E-B99C-C4CD40C5B790}";
constexpr const char* kLxraControlClassGuid = "{A319E21D-8502-4F97-B104-BCBB532102A6}";
constexpr const char* kLxraPropertyPageGuid = "{BEA1AA09-8C91-4709-902A-33E6BD2F71AD}";

// The control class CLxraCtrl (ProgID "LXRA101.LxraCtrl.1").
class LXRA101_API LxraControl {
public:
    LxraControl();
    ~LxraControl();
    LxraControl(const LxraControl&) = delete;
    LxraControl& operator=(const LxraControl&) = delete;

    // The member named (without letter case); kLxUnknownName when there is none.
    static LxResult GetIDOfName(std::string_view name, long& dispid);
    // Invokes a member: arguments are converted to the member's types (numbers among
    // themselves, a short checked for range; a string only from a string).
    LxResult Invoke(long dispid, InvokeKind kind, std::span<const AutomationValue> args, AutomationValue& result);
    // The same by name; a property is read without arguments and written with one.
    LxResult InvokeByName(std::string_view name, std::span<const AutomationValue> args, AutomationValue& result);

    // The facade every method forwards to.
    ParserInterface& Parser() { return *parser_; }
    // What AboutBox shows; the host decides how (a window, a message): by default nothing.
    static const char* AboutText();
    void SetAboutHandler(std::function<void(const char*)> handler) { aboutHandler_ = std::move(handler); }
    // The text the control draws at the top-left corner of its bounds.
    static const char* DisplayText() { return "Lxra1.01"; }

private:
    ParserInterface* parser_;
    long status_ = 0;
    bool parseEntireInput_ = false;
    std::function<void(const char*)> aboutHandler_;
};

// The property page CLxraPropPage (ProgID "LXRA101.LxraPropPage.1").
class LXRA101_API LxraPropertyPage {
public:
    LxraPropertyPage();
    ~LxraPropertyPage();
    LxraPropertyPage(const LxraPropertyPage&) = delete;
    LxraPropertyPage& operator=(const LxraPropertyPage&) = delete;

    static const char* Caption() { return "General"; }
    static const char* TypeName() { return "Lexora Property Page"; }
    static const char* Text() { return "No Properties are currently available"; }
};
