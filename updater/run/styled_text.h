// Text in pieces, each with its own style and colour: what the versions dialog shows,
// built by the version check and drawn by whichever user interface runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torvik {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class TextColor { Black, Blue, Navy };

struct TextPiece {
    std::string text;  // "\r\n" separates lines
    TextStyle style;
    TextColor color = TextColor::Black;
};

class StyledText {
public:
    // The text as a new line after the last one (the first line of an empty text).
    void AddLine(std::string_view text, TextStyle style, TextColor color);
    // The text at the end of the last line.
    void Append(std::string_view text, TextStyle style, TextColor color);

    const std::vector<TextPiece>& Pieces() const { return pieces_; }
    bool Empty() const { return pieces_.empty(); }
    // The whole text without its styles, lines separated by "\r\n".
    std::string PlainText() const;

private:
    std::vector<TextPiece> pieces_;
};

}  // namespace torvik
