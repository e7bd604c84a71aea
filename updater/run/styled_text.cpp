#include "run/styled_text.h"

namespace torvik {

void StyledText::AddLine(std::string_view text, TextStyle style, TextColor color)
{
    pieces_.push_back({(pieces_.empty() ? "" : "\r\n") + std::string(text), style, color});
}

void StyledText::Append(std::string_view text, TextStyle style, TextColor color)
{
    pieces_.push_back({std::string(text), style, color});
}

std::string StyledText::PlainText() const
{
    std::string plain;
    for (const TextPiece& piece : pieces_) {
        plain += piece.text;
    }
    return plain;
}

}  // namespace torvik
