#include "base/cli/command_line.h"

#include <algorithm>
#include <cstdio>

#include "base/kit_version.h"

namespace kit::cli {
namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";
constexpr std::string_view kEndOfOptions = "--";

const std::vector<Argument>& ArgumentsOf(const Program& program, const Command* command)
{
    return command != nullptr ? command->arguments : program.arguments;
}

const std::vector<Option>& OptionsOf(const Program& program, const Command* command)
{
    return command != nullptr ? command->options : program.options;
}

bool Names(const Option& option, std::string_view name)
{
    return option.name == name || std::find(option.aliases.begin(), option.aliases.end(), name) != option.aliases.end();
}

std::string Joined(const std::vector<std::string_view>& words, std::string_view separator)
{
    std::string text;
    for (const std::string_view word : words) {
        text += (text.empty() ? "" : std::string(separator)) + std::string(word);
    }
    return text;
}

// The synopsis the table gives: "[--frames N] OUT.pgm".
std::string Synopsis(const std::vector<Option>& options, const std::vector<Argument>& arguments)
{
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    for (const Option& option : options) {
        std::string spelled(option.name);
        if (!option.value.empty()) {
            spelled += " " + (option.choices.empty() ? std::string(option.value) : Joined(option.choices, "|"));
        }
        add(option.required ? spelled : "[" + spelled + "]");
    }
    for (const Argument& argument : arguments) {
        const std::string name(argument.name);
        switch (argument.arity) {
            case Arity::One:
                add(name);
                break;
            case Arity::Optional:
                add("[" + name + "]");
                break;
            case Arity::OneOrMore:
                add(name + "...");
                break;
            case Arity::Any:
                add("[" + name + "...]");
                break;
        }
    }
    return text;
}

std::string UsageLine(std::string_view program, const Command* command, const std::vector<Option>& options,
                      const std::vector<Argument>& arguments, std::string_view usage)
{
    std::string line(program);
    if (command != nullptr) {
        line += " " + std::string(command->name);
    }
    const std::string synopsis = usage.empty() ? Synopsis(options, arguments) : std::string(usage);
    return synopsis.empty() ? line : line + " " + synopsis;
}

// Lines of "  NAME  help" with the help texts in one column.
void AddTable(std::string& text, std::string_view title, const std::vector<std::pair<std::string, std::string>>& rows)
{
    if (rows.empty()) {
        return;
    }
    size_t width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.first.size());
    }
    text += "\n" + std::string(title) + ":\n";
    for (const auto& [name, help] : rows) {
        text += "  " + name;
        if (!help.empty()) {
            text += std::string(width - name.size() + 2, ' ') + help;
        }
        text += "\n";
    }
}

// The usage lines of a program with commands: its own form first when a command is optional.
std::string CommandUsageLines(const Program& program)
{
    std::string text;
    const auto add = [&](const std::string& line) { text += (text.empty() ? "usage: " : "       ") + line + "\n"; };
    if (program.commandOptional) {
        add(UsageLine(program.name, nullptr, program.options, program.arguments, program.usage));
    }
    for (const Command& each : program.commands) {
        add(UsageLine(program.name, &each, each.options, each.arguments, each.usage));
    }
    return text;
}

std::vector<ExitCode> ExitCodesOf(const Program& program)
{
    std::vector<ExitCode> codes = program.exitCodes;
    if (!program.ownCommandLine &&
        std::none_of(codes.begin(), codes.end(), [](const ExitCode& c) { return c.code == kExitUsage; })) {
        codes.push_back({kExitUsage, "a usage mistake (the argument at fault is named on standard error)"});
    }
    std::sort(codes.begin(), codes.end(), [](const ExitCode& a, const ExitCode& b) { return a.code < b.code; });
    return codes;
}

void AddOptions(std::string& text, const std::vector<Option>& options)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Option& option : options) {
        std::string name(option.name);
        for (const std::string_view alias : option.aliases) {
            name += ", " + std::string(alias);
        }
        if (!option.value.empty()) {
            name += " " + std::string(option.value);
        }
        std::string help(option.help);
        if (!option.choices.empty()) {
            help += (help.empty() ? "" : " ") + std::string("(") + Joined(option.choices, ", ") + ")";
        }
        if (option.required) {
            help += help.empty() ? "required" : "; required";
        }
        rows.emplace_back(name, help);
    }
    rows.emplace_back(std::string(kHelp), "show this help and exit");
    rows.emplace_back(std::string(kVersion), "show the kit's version and exit");
    rows.emplace_back(std::string(kEndOfOptions),
                      "end of the options: what follows is an argument even if it begins with -");
    AddTable(text, "Options", rows);
}

}  // namespace

std::string HelpText(const Program& program, const Command* command)
{
    std::string text;
    if (command == nullptr && !program.commands.empty()) {
        text = CommandUsageLines(program);
    } else {
        text = "usage: " +
               UsageLine(program.name, command, OptionsOf(program, command), ArgumentsOf(program, command),
                         command != nullptr ? command->usage : program.usage) +
               "\n";
    }
    const std::string_view summary = command != nullptr ? command->summary : program.summary;
    if (!summary.empty()) {
        text += "\n" + std::string(summary) + "\n";
    }
    if (command == nullptr && !program.commands.empty()) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const Command& each : program.commands) {
            const std::string_view first = each.summary.substr(0, each.summary.find('\n'));
            rows.emplace_back(std::string(each.name), std::string(first));
        }
        AddTable(text, "Commands (\"" + std::string(program.name) + " COMMAND --help\" explains one)", rows);
    }
    std::vector<std::pair<std::string, std::string>> arguments;
    for (const Argument& argument : ArgumentsOf(program, command)) {
        arguments.emplace_back(std::string(argument.name), std::string(argument.help));
    }
    AddTable(text, "Arguments", arguments);
    AddOptions(text, OptionsOf(program, command));
    const std::string_view notes = command != nullptr ? command->notes : program.notes;
    if (!notes.empty()) {
        text += "\n" + std::string(notes) + "\n";
    }
    std::vector<std::pair<std::string, std::string>> codes;
    for (const ExitCode& code : ExitCodesOf(program)) {
        codes.emplace_back(std::to_string(code.code), std::string(code.meaning));
    }
    AddTable(text, "Exit codes", codes);
    return text;
}

std::string VersionText(const Program& program)
{
    return std::string(program.name) + " (Torvik kit) " + kKitVersion + "\n";
}

std::optional<int> AnswerHelpOrVersion(const Program& program, int argc, const char* const* argv)
{
    if (argc != 2 || (argv[1] != kHelp && argv[1] != kVersion)) {
        return std::nullopt;
    }
    const std::string text = argv[1] == kHelp ? HelpText(program) : VersionText(program);
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : kExitFailure;
}

CommandLine::CommandLine(const Program& program, int argc, const char* const* argv) : program_(program)
{
    Scan(argc, argv);
}

void CommandLine::Answer(std::string_view text)
{
    finished_ = true;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    exitCode_ = written ? 0 : kExitFailure;
}

const Option* CommandLine::Declared(std::string_view name) const
{
    for (const Option& option : OptionsOf(program_, command_)) {
        if (Names(option, name)) {
            return &option;
        }
    }
    return nullptr;
}

const Option* CommandLine::FindOption(std::string_view argument) const
{
    const size_t equals = argument.find('=');
    return Declared(argument.starts_with("--") ? argument.substr(0, equals) : argument);
}

void CommandLine::Scan(int argc, const char* const* argv)
{
    int i = 1;
    if (!program_.commands.empty()) {
        // Before the command only --help and --version have a meaning.
        if (i < argc && (argv[i] == kHelp || argv[i] == kVersion)) {
            Answer(argv[i] == kHelp ? HelpText(program_) : VersionText(program_));
            return;
        }
        const std::string_view name = i < argc ? argv[i] : "";
        for (const Command& command : program_.commands) {
            if (i < argc && command.name == name) {
                command_ = &command;
            }
        }
        if (command_ != nullptr) {
            ++i;
        } else if (!program_.commandOptional) {
            UsageError(i >= argc               ? std::string("no command")
                       : name.starts_with("-") ? "unknown option " + std::string(name)
                                               : "unknown command " + std::string(name));
            return;
        }
    }
    bool optionsEnded = false;
    for (; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded) {
            operands_.emplace_back(argument);
            continue;
        }
        if (argument == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (argument == kHelp) {
            Answer(HelpText(program_, command_));
            return;
        }
        if (argument == kVersion) {
            Answer(VersionText(program_));
            return;
        }
        const Option* option = FindOption(argument);
        if (option == nullptr) {
            if (argument.size() > 1 && argument.front() == '-') {
                UsageError("unknown option " + std::string(argument.substr(0, argument.find('='))));
                return;
            }
            operands_.emplace_back(argument);
            continue;
        }
        const size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        std::string value;
        if (option->value.empty()) {
            if (equals != std::string_view::npos) {
                UsageError(std::string(option->name) + " takes no value");
                return;
            }
        } else if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            UsageError(std::string(option->name) + " needs a value (" + std::string(option->value) + ")");
            return;
        }
        if (!option->choices.empty() &&
            std::find(option->choices.begin(), option->choices.end(), value) == option->choices.end()) {
            UsageError(std::string(option->name) + ": '" + value + "' is not one of " + Joined(option->choices, ", "));
            return;
        }
        const bool again =
            std::any_of(given_.begin(), given_.end(), [&](const Given& g) { return g.option == option; });
        if (again && !option->repeatable) {
            UsageError(std::string(option->name) + " is given twice");
            return;
        }
        given_.push_back({option, std::move(value)});
    }
    for (const Option& option : OptionsOf(program_, command_)) {
        if (option.required && !Has(option.name)) {
            UsageError(std::string(option.name) + " is required");
            return;
        }
    }
    CheckOperands();
}

bool CommandLine::CheckOperands()
{
    std::vector<std::string_view> required;
    size_t most = 0;
    bool unbounded = false;
    for (const Argument& argument : ArgumentsOf(program_, command_)) {
        if (argument.arity == Arity::One || argument.arity == Arity::OneOrMore) {
            required.push_back(argument.name);
        }
        unbounded = unbounded || argument.arity == Arity::OneOrMore || argument.arity == Arity::Any;
        ++most;
    }
    // Too few: the arguments given fill the required ones in order, so the first one left
    // without a value is the one missing.
    if (operands_.size() < required.size()) {
        UsageError("missing " + std::string(required[operands_.size()]));
        return false;
    }
    if (!unbounded && operands_.size() > most) {
        UsageError("unexpected argument '" + operands_[most] + "'");
        return false;
    }
    return true;
}

bool CommandLine::Has(std::string_view option) const
{
    return std::any_of(given_.begin(), given_.end(), [&](const Given& g) { return Names(*g.option, option); });
}

std::optional<std::string> CommandLine::Value(std::string_view option) const
{
    for (auto it = given_.rbegin(); it != given_.rend(); ++it) {
        if (Names(*it->option, option)) {
            return it->value;
        }
    }
    return std::nullopt;
}

std::string CommandLine::ValueOr(std::string_view option, std::string_view fallback) const
{
    return Value(option).value_or(std::string(fallback));
}

std::vector<std::string> CommandLine::Values(std::string_view option) const
{
    std::vector<std::string> values;
    for (const Given& given : given_) {
        if (Names(*given.option, option)) {
            values.push_back(given.value);
        }
    }
    return values;
}

std::string CommandLine::UsageLines() const
{
    if (command_ == nullptr && !program_.commands.empty()) {
        return CommandUsageLines(program_);
    }
    return "usage: " +
           UsageLine(program_.name, command_, OptionsOf(program_, command_), ArgumentsOf(program_, command_),
                     command_ != nullptr ? command_->usage : program_.usage) +
           "\n";
}

int CommandLine::UsageError(std::string_view problem)
{
    finished_ = true;
    exitCode_ = kExitUsage;
    const std::string help =
        std::string(program_.name) + (command_ != nullptr ? " " + std::string(command_->name) : "");
    std::fprintf(stderr, "%.*s: %.*s\n%sTry '%s --help' for more.\n", static_cast<int>(program_.name.size()),
                 program_.name.data(), static_cast<int>(problem.size()), problem.data(), UsageLines().c_str(),
                 help.c_str());
    return exitCode_;
}

int CommandLine::Failure(std::string_view message) const
{
    Warning(message);
    return kExitFailure;
}

void CommandLine::Warning(std::string_view message) const
{
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program_.name.size()), program_.name.data(),
                 static_cast<int>(message.size()), message.data());
}

}  // namespace kit::cli
