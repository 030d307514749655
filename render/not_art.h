// Files that are surely not art, found by what they start with: pictures, archives,
// programs and documents that sit beside the art in a pack.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace render {

// What the file is, e.g. "a ZIP archive", or empty when it may well be art.
std::string WhatElseItIs(std::span<const std::uint8_t> bytes);

}  // namespace render
