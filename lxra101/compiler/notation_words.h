// The words of the notation that stand for fixed values: attribute words and their
// flags, variable words and their numbers. The parser reads them and the printer writes
// them from the same tables.
#pragma once

#include <strings.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace lxra::compiler {

// Flags of a SymbolAttrs instruction.
inline constexpr uint32_t kAttrTerminal = 0x1;
inline constexpr uint32_t kAttrHidden = 0x2;
inline constexpr uint32_t kAttrMatchCase = 0x4;
inline constexpr uint32_t kAttrNoMatchCase = 0x8;
inline constexpr uint32_t kAttrExternal = 0x20;
inline constexpr uint32_t kAttrNoLiterals = 0x80;
inline constexpr uint32_t kAttrLiterals = 0x100;
inline constexpr uint32_t kAttrNoDelimiters = 0x200;
inline constexpr uint32_t kAttrDelimiters = 0x400;
inline constexpr uint32_t kAttrNoRepeaters = 0x800;
inline constexpr uint32_t kAttrRepeaters = 0x1000;
inline constexpr uint32_t kAttrBacktrack = 0x2000;
inline constexpr uint32_t kAttrNoBacktrack = 0x4000;
inline constexpr uint32_t kAttrExpectWarnings = 0x10000;
inline constexpr uint32_t kAttrNoExpectWarnings = 0x20000;
inline constexpr uint32_t kAttrCollapse = 0x40000;
inline constexpr uint32_t kAttrNoCollapse = 0x80000;

struct AttributeWord {
    std::string_view word;  // without the '@'
    uint32_t flag;
    uint32_t opposite;  // the flag that contradicts it, 0 for none
};

// In the order the printer writes them.
inline constexpr AttributeWord kAttributeWords[] = {
    {"terminal", kAttrTerminal, 0},
    {"hidden", kAttrHidden, 0},
    {"external", kAttrExternal, 0},
    {"case", kAttrMatchCase, kAttrNoMatchCase},
    {"nocase", kAttrNoMatchCase, kAttrMatchCase},
    {"literals", kAttrLiterals, kAttrNoLiterals},
    {"noliterals", kAttrNoLiterals, kAttrLiterals},
    {"delimiters", kAttrDelimiters, kAttrNoDelimiters},
    {"nodelimiters", kAttrNoDelimiters, kAttrDelimiters},
    {"repeaters", kAttrRepeaters, kAttrNoRepeaters},
    {"norepeaters", kAttrNoRepeaters, kAttrRepeaters},
    {"backtrack", kAttrBacktrack, kAttrNoBacktrack},
    {"nobacktrack", kAttrNoBacktrack, kAttrBacktrack},
    {"expect", kAttrExpectWarnings, kAttrNoExpectWarnings},
    {"noexpect", kAttrNoExpectWarnings, kAttrExpectWarnings},
    {"collapse", kAttrCollapse, kAttrNoCollapse},
    {"nocollapse", kAttrNoCollapse, kAttrCollapse},
};

inline const AttributeWord* FindAttributeWord(std::string_view word)
{
    for (const AttributeWord& a : kAttributeWords) {
        if (a.word == word) {
            return &a;
        }
    }
    return nullptr;
}

struct VariableWord {
    std::string_view word;
    int32_t number;
};

inline constexpr VariableWord kVariableWords[] = {
    {"recover", 16},  // marks the sequence it is an item of for recovery
    {"bol", 32},      // start of line
    {"eol", 33},      // end of line
    {"end", 34},      // end of input
};

inline std::optional<int32_t> FindVariableWord(std::string_view word)
{
    for (const VariableWord& v : kVariableWords) {
        if (v.word == word) {
            return v.number;
        }
    }
    return std::nullopt;
}

inline std::string_view VariableWordOf(long number)
{
    for (const VariableWord& v : kVariableWords) {
        if (v.number == number) {
            return v.word;
        }
    }
    return {};
}

// The rules the runtime enters only for the settings they make (space characters,
// token symbol, attributes); what their instructions wrap never runs.
inline bool IsSettingsRuleName(const char* name)
{
    return strcasecmp(name, "<SPACE>") == 0 || strcasecmp(name, "<TOKEN>") == 0 || strcasecmp(name, "<ATTRS>") == 0;
}

}  // namespace lxra::compiler
