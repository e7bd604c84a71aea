#include "tree/serialized_tree.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/bytes/byte_order.h"

namespace lxra {

namespace {

constexpr size_t kRecordSize = 24;
// Records are encoded and decoded this many at a time.
constexpr size_t kRecordsPerChunk = 4096;

void EncodeRecord(const NodeEntry& e, char* out)
{
    const int32_t fields[] = {e.parent, e.kind, e.symbol, e.position, e.length, e.nextSibling};
    for (size_t i = 0; i < 6; ++i) {
        kit::unchecked::StoreLe<int32_t>(out + 4 * i, fields[i]);
    }
}

NodeEntry DecodeRecord(const char* in)
{
    return NodeEntry{kit::unchecked::LoadLe<int32_t>(in),      kit::unchecked::LoadLe<int32_t>(in + 4),
                     kit::unchecked::LoadLe<int32_t>(in + 8),  kit::unchecked::LoadLe<int32_t>(in + 12),
                     kit::unchecked::LoadLe<int32_t>(in + 16), kit::unchecked::LoadLe<int32_t>(in + 20)};
}

// Where a serialised tree is read from; it always knows how many bytes remain.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies n bytes and moves past them; false when they are not there.
    virtual bool Read(char* dst, size_t n) = 0;
    virtual size_t Remaining() const = 0;

    bool Word(int32_t& value)
    {
        char bytes[4];
        if (!Read(bytes, sizeof bytes)) {
            return false;
        }
        value = kit::unchecked::LoadLe<int32_t>(bytes);
        return true;
    }
};

class FileSource final : public ByteSource {
public:
    FileSource(std::FILE* file, size_t available) : file_(file), remaining_(available) {}
    bool Read(char* dst, size_t n) override
    {
        if (n > remaining_ || std::fread(dst, 1, n, file_) != n) {
            return false;
        }
        remaining_ -= n;
        return true;
    }
    size_t Remaining() const override { return remaining_; }

private:
    std::FILE* file_;
    size_t remaining_;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool Read(char* dst, size_t n) override
    {
        if (n > bytes_.size() - pos_) {
            return false;
        }
        std::memcpy(dst, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    size_t Remaining() const override { return bytes_.size() - pos_; }
    size_t Consumed() const { return pos_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

bool Decode(ByteSource& in, TreeContents& out)
{
    char magic[kSerializedTreeMagic.size()];
    int32_t version = 0;
    char linked = 0;
    int32_t count = 0;
    if (!in.Read(magic, sizeof magic) || std::string_view(magic, sizeof magic) != kSerializedTreeMagic ||
        !in.Word(version) || version != kSerializedTreeVersion || !in.Read(&linked, 1) ||
        (linked != 0 && linked != 1) || !in.Word(count) || count < 1) {
        return false;
    }
    // The records and at least the string count must still be there before any room is
    // made for them.
    if (in.Remaining() < 4 || static_cast<size_t>(count) > (in.Remaining() - 4) / kRecordSize ||
        !out.nodes.Reserve(count)) {
        return false;
    }
    std::vector<char> chunk(kRecordsPerChunk * kRecordSize);
    for (size_t done = 0; done < static_cast<size_t>(count);) {
        const size_t records = std::min(kRecordsPerChunk, static_cast<size_t>(count) - done);
        if (!in.Read(chunk.data(), records * kRecordSize)) {
            return false;
        }
        for (size_t r = 0; r < records; ++r) {
            out.nodes.Append(DecodeRecord(chunk.data() + r * kRecordSize));
        }
        done += records;
    }

    int32_t stringCount = 0;
    if (!in.Word(stringCount) || stringCount < 1 || static_cast<size_t>(stringCount) > in.Remaining() / 4) {
        return false;
    }
    for (int32_t i = 0; i < stringCount; ++i) {
        int32_t length = 0;
        if (!in.Word(length) || length < 0 || static_cast<size_t>(length) > in.Remaining()) {
            return false;
        }
        std::string& text = out.strings.emplace_back(static_cast<size_t>(length), '\0');
        // Strings are NUL-terminated in the tree: a NUL inside one would hide its end.
        if (!in.Read(text.data(), text.size()) || text.find('\0') != std::string::npos) {
            return false;
        }
    }
    out.linked = linked == 1;
    return IsValidTree(out);
}

bool DecodeGuarded(ByteSource& in, TreeContents& out)
{
    try {
        return Decode(in, out);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool ValidNode(const NodeEntry& e, long index, long stringCount)
{
    if (e.parent < 0 || e.parent >= index) {
        return false;
    }
    if (e.kind == kAttributeNode) {
        return e.symbol >= 0 && e.symbol < stringCount && e.position >= 0 && e.position < stringCount && e.length == 0;
    }
    return e.kind >= kContextNode && e.symbol >= 0 && e.position >= 0 && e.length >= 0 &&
           e.length <= std::numeric_limits<int32_t>::max() - e.position;
}

}  // namespace

bool IsValidTree(const TreeContents& contents)
{
    const NodeArray& nodes = contents.nodes;
    const long count = nodes.Size();
    const long stringCount = static_cast<long>(contents.strings.size());
    if (count < 1 || stringCount < 1) {
        return false;
    }
    const NodeEntry& sentinel = nodes[0];
    if (sentinel.parent != -1 || sentinel.kind != 0 || sentinel.symbol != 0 || sentinel.position != 0 ||
        sentinel.length != 0 || sentinel.nextSibling != 0) {
        return false;
    }
    // Depth-first order: each node's parent is on the way up from the node before it.
    std::vector<int32_t> way{0};
    for (long j = 1; j < count; ++j) {
        if (!ValidNode(nodes[j], j, stringCount)) {
            return false;
        }
        while (way.back() != nodes[j].parent) {
            way.pop_back();
            if (way.empty()) {
                return false;
            }
        }
        way.push_back(static_cast<int32_t>(j));
    }
    // The sibling links are exactly what linking gives (none before linking).
    std::vector<int32_t> links(static_cast<size_t>(count), 0);
    if (contents.linked) {
        for (long j = 2; j < count; ++j) {
            const int32_t parent = nodes[j].parent;
            if (parent == j - 1) {
                continue;
            }
            long previous = j - 1;
            while (nodes[previous].parent > parent) {
                previous = nodes[previous].parent;
            }
            links[static_cast<size_t>(previous)] = static_cast<int32_t>(j);
        }
    }
    for (long j = 0; j < count; ++j) {
        if (nodes[j].nextSibling != links[static_cast<size_t>(j)]) {
            return false;
        }
    }
    return true;
}

bool WriteSerializedTree(std::FILE* file, const TreeContents& contents)
{
    char word[4];
    const auto writeWord = [&](int32_t value) {
        kit::unchecked::StoreLe<int32_t>(word, value);
        return std::fwrite(word, 1, sizeof word, file) == sizeof word;
    };
    const char linked = contents.linked ? 1 : 0;
    const long count = contents.nodes.Size();
    if (std::fwrite(kSerializedTreeMagic.data(), 1, kSerializedTreeMagic.size(), file) != kSerializedTreeMagic.size() ||
        !writeWord(kSerializedTreeVersion) || std::fwrite(&linked, 1, 1, file) != 1 ||
        !writeWord(static_cast<int32_t>(count))) {
        return false;
    }
    std::vector<char> chunk(kRecordsPerChunk * kRecordSize);
    for (long done = 0; done < count;) {
        const long records = std::min(static_cast<long>(kRecordsPerChunk), count - done);
        for (long r = 0; r < records; ++r) {
            EncodeRecord(contents.nodes[done + r], chunk.data() + r * kRecordSize);
        }
        const size_t bytes = static_cast<size_t>(records) * kRecordSize;
        if (std::fwrite(chunk.data(), 1, bytes, file) != bytes) {
            return false;
        }
        done += records;
    }
    if (!writeWord(static_cast<int32_t>(contents.strings.size()))) {
        return false;
    }
    for (const std::string& text : contents.strings) {
        if (!writeWord(static_cast<int32_t>(text.size())) ||
            std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
            return false;
        }
    }
    return true;
}

bool ReadSerializedTree(std::FILE* file, size_t available, TreeContents& out)
{
    FileSource source(file, available);
    return DecodeGuarded(source, out);
}

bool DecodeSerializedTree(std::string_view bytes, TreeContents& out, size_t& consumed)
{
    MemorySource source(bytes);
    const bool ok = DecodeGuarded(source, out);
    consumed = source.Consumed();
    return ok;
}

}  // namespace lxra
