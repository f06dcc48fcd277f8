// How the Windows console writer cuts a long text: WriteConsoleW takes a
// bounded count of UTF-16 units, and a cut between the two halves of a
// surrogate pair (an emoji in a title) would show two replacement signs.
// Pure, so that its test runs on Linux too.
#pragma once

#include <cstddef>
#include <string_view>

namespace front_end::cli {

// The console writer's chunk, in UTF-16 units.
inline constexpr std::size_t CONSOLE_CHUNK = 8192;

// The length of the first chunk of `text` (UTF-16 units): at most `limit`
// (at least 2), all of `text` when it is shorter, one less when the cut
// would fall inside a surrogate pair.
std::size_t chunk_length(std::wstring_view text,
                         std::size_t limit = CONSOLE_CHUNK);

}  // namespace front_end::cli
