// The package's internal entries that test programs outside the library
// call directly: character-reference decoding and the timed-text parser.
// Reached by linking the sublimo_internals target; not installed.
#pragma once

#include "text/character_references.hpp"  // sublimo::detail::unescape
#include "youtube/timed_text.hpp"         // sublimo::detail::TranscriptParser
