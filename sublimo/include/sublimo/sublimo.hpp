// sublimo: retrieval of YouTube video transcripts. This header is the
// package's top level: Sublimo and Client, TranscriptList, Transcript, the
// failure family (CouldNotRetrieveTranscript and its subclasses) and the
// failures beneath it (sublimo/failures.hpp), and the records their
// signatures use (Playlist and PlaylistVideo among them).
#pragma once

#include "sublimo/client.hpp"
#include "sublimo/errors.hpp"
#include "sublimo/facade.hpp"
#include "sublimo/failures.hpp"
#include "sublimo/playlist.hpp"
#include "sublimo/transcripts.hpp"
#include "sublimo/types.hpp"
