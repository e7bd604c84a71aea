// Fixed-width integers in byte layouts that leave the process (templates, grammar images,
// packages, frames, PNG chunks, cipher blocks), assembled byte by byte whatever the host's
// order. The type is always named at the call, so a layout reads like its table:
//
//     const auto count = kit::LoadLe<uint32_t>(bytes, 4);
//     kit::StoreBe<uint16_t>(frame, 1, destination);
//
// The span forms check the offset against the span's real size and throw std::out_of_range
// when the field does not lie wholly inside it: reaching past a buffer is a caller's bug,
// and it never touches memory outside. Parsers of outside data use TryLoadLe/TryLoadBe
// (or test Holds() first) and refuse the input. Hot loops that have checked a whole record once use the pointer forms
// in kit::unchecked.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kit {

template <typename T>
concept FixedWidthInteger = std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool>;

template <typename B>
concept ByteType = sizeof(B) == 1 &&
                   (std::same_as<std::remove_cv_t<B>, uint8_t> || std::same_as<std::remove_cv_t<B>, char> ||
                    std::same_as<std::remove_cv_t<B>, signed char> || std::same_as<std::remove_cv_t<B>, std::byte>);

// Whether count bytes from offset lie inside size bytes (without overflowing).
constexpr bool Holds(size_t size, size_t offset, size_t count)
{
    return offset <= size && count <= size - offset;
}

// Text or char buffers seen as bytes.
inline std::span<const uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

template <ByteType B>
std::span<const uint8_t> AsBytes(const B* data, size_t size)
{
    return {reinterpret_cast<const uint8_t*>(data), size};
}

template <ByteType B>
std::span<uint8_t> AsWritableBytes(B* data, size_t size)
{
    return {reinterpret_cast<uint8_t*>(data), size};
}

namespace unchecked {

// The caller has made sure that sizeof(T) bytes from p are inside its buffer. The loops are
// unrolled, so that the compilers merge the bytes into one load or store (with a byte swap
// where the orders differ): hot loops pay nothing for the byte-by-byte form.
template <FixedWidthInteger T, ByteType B>
T LoadLe(const B* p)
{
    using U = std::make_unsigned_t<T>;
    U value = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < sizeof(T); ++i) {
        value = static_cast<U>(value | static_cast<U>(static_cast<U>(static_cast<uint8_t>(p[i])) << (8 * i)));
    }
    return static_cast<T>(value);
}

template <FixedWidthInteger T, ByteType B>
T LoadBe(const B* p)
{
    using U = std::make_unsigned_t<T>;
    U value = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < sizeof(T); ++i) {
        value = static_cast<U>(static_cast<U>(value << 8) | static_cast<uint8_t>(p[i]));
    }
    return static_cast<T>(value);
}

template <FixedWidthInteger T, ByteType B>
void StoreLe(B* p, std::type_identity_t<T> value)
{
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
#pragma GCC unroll 8
    for (size_t i = 0; i < sizeof(T); ++i) {
        p[i] = static_cast<B>(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

template <FixedWidthInteger T, ByteType B>
void StoreBe(B* p, std::type_identity_t<T> value)
{
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
#pragma GCC unroll 8
    for (size_t i = 0; i < sizeof(T); ++i) {
        p[i] = static_cast<B>(static_cast<uint8_t>(bits >> (8 * (sizeof(T) - 1 - i))));
    }
}

}  // namespace unchecked

namespace detail {

inline void CheckField(size_t size, size_t offset, size_t width)
{
    if (!Holds(size, offset, width)) {
        throw std::out_of_range("a " + std::to_string(width) + "-byte field at offset " + std::to_string(offset) +
                                " does not fit in " + std::to_string(size) + " bytes");
    }
}

}  // namespace detail

template <FixedWidthInteger T>
T LoadLe(std::span<const uint8_t> bytes, size_t offset)
{
    detail::CheckField(bytes.size(), offset, sizeof(T));
    return unchecked::LoadLe<T>(bytes.data() + offset);
}

template <FixedWidthInteger T>
T LoadBe(std::span<const uint8_t> bytes, size_t offset)
{
    detail::CheckField(bytes.size(), offset, sizeof(T));
    return unchecked::LoadBe<T>(bytes.data() + offset);
}

template <FixedWidthInteger T>
void StoreLe(std::span<uint8_t> bytes, size_t offset, std::type_identity_t<T> value)
{
    detail::CheckField(bytes.size(), offset, sizeof(T));
    unchecked::StoreLe<T>(bytes.data() + offset, value);
}

template <FixedWidthInteger T>
void StoreBe(std::span<uint8_t> bytes, size_t offset, std::type_identity_t<T> value)
{
    detail::CheckField(bytes.size(), offset, sizeof(T));
    unchecked::StoreBe<T>(bytes.data() + offset, value);
}

// For parsers of outside data: reads the field into value when it lies wholly inside the
// bytes; false, with value untouched, when it does not.
template <FixedWidthInteger T>
bool TryLoadLe(std::span<const uint8_t> bytes, size_t offset, T& value)
{
    if (!Holds(bytes.size(), offset, sizeof(T))) {
        return false;
    }
    value = unchecked::LoadLe<T>(bytes.data() + offset);
    return true;
}

template <FixedWidthInteger T>
bool TryLoadBe(std::span<const uint8_t> bytes, size_t offset, T& value)
{
    if (!Holds(bytes.size(), offset, sizeof(T))) {
        return false;
    }
    value = unchecked::LoadBe<T>(bytes.data() + offset);
    return true;
}

// Appends the value's bytes to a growing layout.
template <FixedWidthInteger T, ByteType B>
void AppendLe(std::vector<B>& out, std::type_identity_t<T> value)
{
    out.resize(out.size() + sizeof(T));
    unchecked::StoreLe<T>(out.data() + out.size() - sizeof(T), value);
}

template <FixedWidthInteger T, ByteType B>
void AppendBe(std::vector<B>& out, std::type_identity_t<T> value)
{
    out.resize(out.size() + sizeof(T));
    unchecked::StoreBe<T>(out.data() + out.size() - sizeof(T), value);
}

}  // namespace kit
