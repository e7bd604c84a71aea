// The type library LXRA101Lib 1.1: the enumerations, the dispatch and event interfaces
// and the coclass, as data and as their source text.

#include <string>

#include "control/automation/dispatch_table.h"
#include "lxra101/lxra_control.h"

namespace {

constexpr LxEnumMember kStatus[] = {
    {"lxStatusUnknown", 0}, {"lxStatusComplete", 1}, {"lxStatusError", 2},
    {"lxStatusBreak", 3},   {"lxStatusExternal", 4},
};
// Event values are bit flags; lxEventStackAll is 7, the union 1 | 2 | 4 of Push, Parse and Fail.
constexpr LxEnumMember kEvent[] = {
    {"lxEventUnknown", 0},    {"lxEventPush", 1},   {"lxEventParse", 2},      {"lxEventFail", 4},
    {"lxEventInputPos", 256}, {"lxEventStep", 512}, {"lxEventStepInc", 1024}, {"lxEventStackAll", 7},
};
// Each attribute is a separate bit, so attributes combine with OR.
constexpr LxEnumMember kAttr[] = {
    {"lxAttrTerminal", 1},          {"lxAttrHidden", 2},
    {"lxAttrMatchCase", 4},         {"lxAttrShowLiterals", 256},
    {"lxAttrShowDelimiters", 1024}, {"lxAttrShowRepeaters", 4096},
    {"lxAttrBacktrack", 8192},
};
constexpr LxEnumeration kEnumerations[] = {
    {"LXStatus", kStatus},
    {"LXEvent", kEvent},
    {"LXAttr", kAttr},
};

// The fields are positional, in LxTypeLibrary's declared order. WriteTypeLibrary reads the
// interface names from here and DescribeLxraTypeLibrary reads the GUID and help strings; the
// version 1, 1 and locale 0x409 match the text it writes.
const LxTypeLibrary kLibrary = {
    "LXRA101Lib",
    1,
    1,
    0x409,
    "Lxra101.hlp",
    kLxraTypeLibraryGuid,
    kEnumerations,
    "_DLxra",
    "Dispatch interface for Lexora 1.01 ActiveX Control",
    "_DLxraEvents",
    "Event interface for Lexora 1.01 ActiveX Control",
    "Lxra",
    "Lexora 1.01 ActiveX Control",
};

// The enumeration a member's result or argument is declared with, where it has one.
const char* EnumResult(long dispid)
{
    // The source text shows these enumeration names in place of the plain result type; 57 is
    // Parse, whose long result Invoke caches as the status.
    switch (dispid) {
        case 10:
            return "LXEvent";
        case 12:
        case 57:
        case 71:
            return "LXStatus";
        default:
            return nullptr;
    }
}

const char* EnumArgument(long dispid, int index)
{
    // Only the first argument of these two members is declared with an enumeration; every other
    // argument keeps its automation type.
    if (dispid == 45 && index == 0) {
        return "LXAttr";
    }
    if (dispid == 62 && index == 0) {
        return "LXEvent";
    }
    return nullptr;
}

const char* TypeName(AutomationType type)
{
    switch (type) {
        case AutomationType::kLong:
            return "long";
        case AutomationType::kShort:
            return "short";
        case AutomationType::kBool:
            return "BOOL";
        case AutomationType::kString:
            return "BSTR";
        // kEmpty is the result type of a method that returns nothing, so it prints as void.
        case AutomationType::kEmpty:
            break;
    }
    return "void";
}

std::string Uuid(const char* guid)
{
    // Registry text has braces; the source text does not.
    std::string text(guid);
    // Strips the first and last characters, so "{1234}" becomes "1234".
    return text.substr(1, text.size() - 2);
}

}  // namespace

const LxTypeLibrary& LxraTypeLibrary()
{
    return kLibrary;
}

std::string DescribeLxraTypeLibrary()
{
    std::string text;
    text += "[ uuid(" + Uuid(kLibrary.guid) + "), version(1.1), lcid(0x409), helpfile(\"Lxra101.hlp\"),\n";
    text += "  helpstring(\"Lexora 1.01 ActiveX Control module\"), control ]\n";
    text += "library LXRA101Lib\n{\n";
    for (const LxEnumeration& enumeration : kEnumerations) {
        text += "    typedef enum {\n";
        for (const LxEnumMember& member : enumeration.members) {
            text += "        " + std::string(member.name) + " = " + std::to_string(member.value) + ",\n";
        }
        text += "    } " + std::string(enumeration.name) + ";\n\n";
    }
    text += "    [ uuid(" + Uuid(kLxraDispatchGuid) + "), helpstring(\"" + kLibrary.dispatchHelp + "\") ]\n";
    text += "    dispinterface _DLxra\n    {\n    properties:\n";
    // Properties go straight into text while method lines collect in methods, so every property
    // lands under "properties:" and every method under "methods:", whatever order the table lists
    // them in.
    std::string methods;
    for (const DispatchMember& member : LxraDispatchMembers()) {
        const std::string id = "[id(" + std::to_string(member.dispid) + ")] ";
        if (member.property) {
            text += "        " + id + TypeName(member.result) + " " + member.name + ";\n";
            continue;
        }
        const char* result = EnumResult(member.dispid);
        std::string line =
            "        " + id + (result != nullptr ? result : TypeName(member.result)) + " " + member.name + "(";
        for (int i = 0; i < member.argCount; ++i) {
            const char* type = EnumArgument(member.dispid, i);
            // This applies to every argument of member 55, which prints as, for example, "BSTR*
            // name".
            const bool byReference = member.dispid == 55;  // the image travels as BSTR*
            // An enumeration named by EnumArgument replaces the argument's automation type.
            line += (i > 0 ? ", " : "") + std::string(type != nullptr ? type : TypeName(member.args[i])) +
                    (byReference ? "* " : " ") + member.argNames[i];
        }
        methods += line + ");\n";
    }
    text += "    methods:\n" + methods + "    };\n\n";
    text += "    [ uuid(" + Uuid(kLxraEventsGuid) + "), helpstring(\"" + kLibrary.eventsHelp + "\") ]\n";
    // The event interface is written with no members.
    text += "    dispinterface _DLxraEvents\n    {\n    properties:\n    methods:\n    };\n\n";
    text +=
        "    [ uuid(" + Uuid(kLxraControlClassGuid) + "), helpstring(\"" + kLibrary.coclassHelp + "\"), control ]\n";
    text += "    coclass Lxra\n    {\n        [default] dispinterface _DLxra;\n";
    text += "        [default, source] dispinterface _DLxraEvents;\n    };\n};\n";
    return text;
}
