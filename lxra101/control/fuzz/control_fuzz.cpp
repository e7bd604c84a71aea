// Arbitrary bytes as a script driving the automation control over the JSON grammar and
// the grammar of edge cases (an external symbol among them): each operation is a DISPID
// with arguments taken from the bytes that follow, numbers small or extreme, texts cut
// from the input. Files are left alone (the members that name files get texts as input
// instead). Every invocation must answer, every status be one of LXStatus, and the tree's
// values lie in the input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/grammar_builder.h"
#include "grammars/sample_grammars.h"
#include "lxra101/lxra_control.h"

namespace {

class Script {
public:
    Script(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

    bool More() const { return at_ < bytes_.size(); }
    uint8_t Byte() { return More() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
    long Number()
    {
        const uint8_t kind = Byte();
        switch (kind % 8) {
            case 0:
                return -1;
            case 1:
                return static_cast<long>(Byte()) * 1000003L;  // large
            case 2:
                return -static_cast<long>(Byte()) - 2;
            case 3:
                return 0x2000;
            default:
                return Byte() % 40;
        }
    }
    std::string Text()
    {
        const size_t n = std::min<size_t>(Byte() % 24, bytes_.size() - at_);
        std::string text(bytes_.substr(at_, n));
        at_ += n;
        return text;
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

std::string Image(void (*build)(lxra::GrammarBuilder&))
{
    lxra::GrammarBuilder builder;
    build(builder);
    const std::vector<char> image = builder.Image();
    return std::string(image.begin(), image.end());
}

bool NamesAFile(long dispid)
{
    return dispid == 56 || dispid == 61 || dispid == 63 || dispid == 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string json = Image(lxra::grammars::BuildJson);
    static const std::string edges = Image(lxra::grammars::BuildEdgeCases);
    Script script(data, size);
    LxraControl control;
    AutomationValue result;
    const AutomationValue image[] = {AutomationValue::String(script.Byte() % 2 == 0 ? json : edges)};
    if (control.Invoke(55, InvokeKind::kMethod, image, result) != kLxOk || result.number != 1) {
        __builtin_trap();
    }
    std::string input;
    for (int operation = 0; operation < 64 && script.More(); ++operation) {
        long dispid = script.Byte() % 72;
        if (dispid == 0 || dispid == 55) {
            dispid = 57;  // parse more often than anything else
        }
        if (NamesAFile(dispid) || dispid == 65) {
            input = script.Text();
            const AutomationValue text[] = {AutomationValue::String(input)};
            control.Invoke(65, InvokeKind::kMethod, text, result);
            continue;
        }
        const DispatchMember& member = LxraDispatchMembers()[static_cast<size_t>(dispid - 1)];
        std::vector<AutomationValue> args;
        for (int i = 0; i < member.argCount; ++i) {
            if (member.args[i] == AutomationType::kString) {
                args.push_back(AutomationValue::String(script.Text()));
            } else if (member.args[i] == AutomationType::kShort) {
                args.push_back(AutomationValue::Short(static_cast<short>(script.Number() % 32768)));
            } else {
                args.push_back(AutomationValue::Long(script.Number()));
            }
        }
        const InvokeKind kind = member.property
                                    ? (script.Byte() % 2 == 0 ? InvokeKind::kPropertyGet : InvokeKind::kPropertyPut)
                                    : InvokeKind::kMethod;
        if (kind == InvokeKind::kPropertyPut) {
            args.assign(1, AutomationValue::Long(script.Number()));
        }
        if (control.Invoke(dispid, kind, args, result) != kLxOk) {
            __builtin_trap();  // arguments of the member's own types are always taken
        }
        if ((dispid == 57 || dispid == 71 || dispid == 12) && (result.number < 0 || result.number > 4)) {
            __builtin_trap();
        }
        if (dispid == 57 && result.number == 4 && script.More()) {
            // An external symbol: matched (maybe beyond the input) or refused.
            const long matched = script.Number();
            const AutomationValue answer[] = {AutomationValue::Long(matched)};
            control.Invoke(matched % 3 == 0 ? 4 : 58, InvokeKind::kMethod,
                           matched % 3 == 0 ? std::span<const AutomationValue>() : answer, result);
        }
    }
    // Every node's text lies in the input.
    ParserInterface& parser = control.Parser();
    const long length = input.size();
    for (long node = 1; node <= parser.GetNumNodes(); ++node) {
        const long pos = parser.GetValuePos(node);
        const long n = parser.GetValueSize(node);
        if (pos >= 0 && (pos > length || n < 0 || pos + n > length)) {
            __builtin_trap();
        }
    }
    return 0;
}
