// One command-line convention for every program of the kit, from a declarative table:
//
//   --help       what the program does, its arguments, options and exit codes, on standard
//                output; exit 0. With commands, "PROGRAM COMMAND --help" explains one.
//   --version    the kit's version; exit 0.
//   --           ends the options, so a file name may begin with "-".
//   --name VALUE or --name=VALUE for options with values; options may come anywhere.
//   A usage mistake names the argument at fault on standard error and exits 2; a failure
//   names the file or device concerned and exits 1 (Failure).
//
// A program declares itself once and scans its arguments:
//
//   const kit::cli::Program program{
//       .name = "kestrix-capture",
//       .summary = "Captures an image with the reader and writes it as a PGM file.",
//       .arguments = {{"OUT.pgm", "file that receives the image"}},
//       .options = {{"--frames", "N", "captures to try before giving up (default 100)"}},
//       .exitCodes = {{0, "image written"}, {1, "no reader, no usable image or a file error"}},
//   };
//   kit::cli::CommandLine line(program, argc, argv);
//   if (line.Finished()) {
//       return line.ExitCode();
//   }
//   const auto frames = line.Number<int>("--frames", 1, 100000);
//
// Exit code 2 ("a usage mistake") is added to every program's list.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::cli {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Option {
    std::string_view name;                       // "--level", or a switch of the system's own such as "/s"
    std::string_view value = {};                 // what the value is called ("LEVEL"); empty for a switch
    std::string_view help = {};                  // one line
    std::vector<std::string_view> choices = {};  // the values it takes, when it takes a fixed list
    std::vector<std::string_view> aliases = {};  // other spellings ("/S")
    bool required = false;
    bool repeatable = false;  // given more than once, every value counts (Values)
};

enum class Arity { One, Optional, OneOrMore, Any };

struct Argument {
    std::string_view name;  // "PACKAGE"
    std::string_view help = {};
    Arity arity = Arity::One;
};

// What a program, or one command of a program, takes.
struct Command {
    std::string_view name;
    std::string_view summary = {};  // what it does
    std::vector<Argument> arguments = {};
    std::vector<Option> options = {};
    std::string_view usage = {};  // the synopsis after the name, when the table cannot say it
    std::string_view notes = {};  // more text after the options
};

struct ExitCode {
    int code;
    std::string_view meaning;
};

struct Program {
    std::string_view name;
    std::string_view summary = {};
    std::vector<Argument> arguments = {};
    std::vector<Option> options = {};
    std::string_view usage = {};
    std::string_view notes = {};
    // When given, the first argument names one of them; each has its own arguments and options.
    std::vector<Command> commands = {};
    // With commands: the program also runs without one ("lxra FILE" beside "lxra parse ..."),
    // taking its own arguments and options when the first argument names no command.
    bool commandOptional = false;
    std::vector<ExitCode> exitCodes = {};
    // The command line is the system's own (see AnswerHelpOrVersion): a wrong one is not
    // a usage error with exit code 2, so the help does not list that code.
    bool ownCommandLine = false;
};

// The full help of the program, or of one of its commands.
std::string HelpText(const Program& program, const Command* command = nullptr);

// "<program> (Torvik kit) <version>".
std::string VersionText(const Program& program);

// For programs whose command line is the system's own (ExecTorvik): when the one argument
// is --help or --version, prints the answer and gives the exit code; otherwise nothing.
std::optional<int> AnswerHelpOrVersion(const Program& program, int argc, const char* const* argv);

class CommandLine {
public:
    // Scans the arguments. After --help or --version, or a usage mistake, everything is
    // already printed: Finished() is true and ExitCode() is what main returns.
    CommandLine(const Program& program, int argc, const char* const* argv);

    bool Finished() const { return finished_; }
    int ExitCode() const { return exitCode_; }

    // The command named by the first argument; "" for a program without commands.
    std::string_view CommandName() const { return command_ != nullptr ? command_->name : std::string_view(); }

    bool Has(std::string_view option) const;
    // The option's value (the last one given); none when it is absent.
    std::optional<std::string> Value(std::string_view option) const;
    std::string ValueOr(std::string_view option, std::string_view fallback) const;
    // Every value of a repeatable option, in order.
    std::vector<std::string> Values(std::string_view option) const;
    // The arguments that are not options, in order (without the command's name).
    const std::vector<std::string>& Operands() const { return operands_; }

    // The option's value as a whole number from min to max: fallback when the option is
    // absent; none after a usage error (then Finished() is true).
    template <std::integral T>
    std::optional<T> Number(std::string_view option, T min, T max, T fallback);
    // The same for a text that is not an option's value (an operand); what names it in
    // the message is `what` (its name, or "ADDR 3").
    template <std::integral T>
    std::optional<T> NumberOf(std::string_view what, std::string_view text, T min, T max);

    // Prints "<program>: <problem>", the usage lines and a pointer to --help on standard
    // error; returns 2 and marks the line finished.
    int UsageError(std::string_view problem);
    // Prints "<program>: <message>" on standard error; returns 1.
    int Failure(std::string_view message) const;
    // Prints "<program>: <message>" on standard error.
    void Warning(std::string_view message) const;

private:
    struct Given {
        const Option* option;
        std::string value;
    };

    void Scan(int argc, const char* const* argv);
    const Option* FindOption(std::string_view argument) const;
    const Option* Declared(std::string_view name) const;
    bool CheckOperands();
    void Answer(std::string_view text);
    std::string UsageLines() const;

    const Program& program_;
    const Command* command_ = nullptr;
    std::vector<Given> given_;
    std::vector<std::string> operands_;
    bool finished_ = false;
    int exitCode_ = 0;
};

// A whole decimal number (an optional minus sign, digits and nothing else).
template <std::integral T>
std::optional<T> ParseNumber(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

template <std::integral T>
std::optional<T> CommandLine::NumberOf(std::string_view what, std::string_view text, T min, T max)
{
    const std::optional<T> value = ParseNumber<T>(text);
    if (!value || *value < min || *value > max) {
        UsageError(std::string(what) + ": '" + std::string(text) + "' is not a whole number from " +
                   std::to_string(min) + " to " + std::to_string(max));
        return std::nullopt;
    }
    return value;
}

template <std::integral T>
std::optional<T> CommandLine::Number(std::string_view option, T min, T max, T fallback)
{
    const std::optional<std::string> text = Value(option);
    if (!text) {
        return fallback;
    }
    return NumberOf<T>(option, *text, min, max);
}

}  // namespace kit::cli
