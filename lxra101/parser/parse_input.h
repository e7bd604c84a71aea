// The input as the engine matches it: the reader of the stream (scan/input_reader.h), with
// the operations a parse makes most often (a byte, a run of space characters, a literal)
// done in place on the stream's buffer when it has one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "scan/input_reader.h"
#include "scan/reader_common.h"

namespace lxra {

// A set of space characters (at most 63, NUL-terminated as the reader and the external
// symbol handlers take them) with a table for membership.
class SpaceSet {
public:
    static constexpr size_t kMaxChars = 63;

    SpaceSet() { Assign(std::string_view()); }
    // Keeps the first kMaxChars characters up to a NUL.
    void Assign(std::string_view chars);
    bool Empty() const { return chars_[0] == '\0'; }
    bool Contains(char c) const { return member_[static_cast<unsigned char>(c)]; }
    const char* Chars() const { return chars_.data(); }
    bool operator==(const SpaceSet& other) const { return member_ == other.member_; }

private:
    std::array<char, kMaxChars + 1> chars_{};
    std::array<bool, 256> member_{};
};

class ParseInput {
public:
    // False when no reader can be made (memory).
    bool Open(LXInputStream* stream);
    void Close()
    {
        reader_.reset();
        buffer_ = nullptr;
        length_ = 0;
    }

    long Length() const { return length_; }
    InputReader& Reader() { return *reader_; }
    LXInputStream* Stream() { return reader_ != nullptr ? reader_->GetStream() : nullptr; }

    // The byte at pos; 0 outside the input.
    char CharAt(long pos)
    {
        if (buffer_ != nullptr) {
            return pos >= 0 && pos < length_ ? buffer_[pos] : 0;
        }
        return reader_->CharAt(pos);
    }

    // How many bytes from pos on are space characters.
    long SpanSpaces(const SpaceSet& spaces, long pos)
    {
        if (spaces.Empty() || pos < 0) {
            return 0;
        }
        if (buffer_ == nullptr) {
            return reader_->Span(spaces.Chars(), pos);
        }
        long end = pos;
        while (end < length_ && spaces.Contains(buffer_[end])) {
            ++end;
        }
        return end - pos;
    }

    // len when the literal matches at pos (Reader().MatchLiteral).
    long MatchLiteral(const char* chars, long len, long pos, bool matchCase, bool delimiterCheck, bool& refused)
    {
        refused = false;
        if (buffer_ == nullptr) {
            int wasRefused = 0;
            const long matched =
                reader_->MatchLiteral(chars, len, pos, matchCase ? 1 : 0, delimiterCheck ? 1 : 0, &wasRefused);
            refused = wasRefused != 0;
            return matched;
        }
        if (len <= 0 || pos < 0 || pos > length_ || len > length_ - pos) {
            return 0;
        }
        const char next = pos + len < length_ ? buffer_[pos + len] : 0;
        return MatchBytes(buffer_ + pos, chars, len, matchCase, delimiterCheck, next, refused);
    }

private:
    std::unique_ptr<InputReader> reader_;
    const char* buffer_ = nullptr;
    long length_ = 0;
};

}  // namespace lxra
