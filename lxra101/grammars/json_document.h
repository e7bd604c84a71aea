// A generated JSON document of about a given size, the same on every call: objects,
// arrays, strings (some with escaped quotes), integers, fractions and exponents, true,
// false and null, nested a few levels deep and laid out on lines. The parse benchmark
// parses one of 10 MB; tests parse smaller ones.
#pragma once

#include <cstddef>
#include <string>

namespace lxra::grammars {

// At least `bytes` long: values are added until it is, so it ends a few kilobytes beyond at most.
std::string GenerateJsonDocument(size_t bytes);

}  // namespace lxra::grammars
