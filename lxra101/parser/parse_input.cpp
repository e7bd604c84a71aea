/*
 * Fills a space set's character list and membership table, and opens the input through a reader,
 * keeping the stream's buffer for direct byte access.
 */
#include "parser/parse_input.h"

#include <algorithm>

namespace lxra {

void SpaceSet::Assign(std::string_view chars)
{
    // The kept run ends at the first NUL, after 63 characters, or at the end.
    chars = chars.substr(0, std::min({chars.size(), kMaxChars, chars.find('\0')}));
    chars_.fill('\0');
    member_.fill(false);
    std::copy(chars.begin(), chars.end(), chars_.begin());
    for (const char c : chars) {
        member_[static_cast<unsigned char>(c)] = true;
    }
}

bool ParseInput::Open(LXInputStream* stream)
{
    reader_ = CreateInputReader(stream);
    if (reader_ == nullptr) {
        return false;
    }
    length_ = reader_->GetLength();
    buffer_ = stream->GetBuffer();
    return true;
}

}  // namespace lxra
