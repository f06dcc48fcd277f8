// sublimo: retrieval of YouTube video transcripts. This header is the
// package's top level: Sublimo, TranscriptList, Transcript, the failure
// family (CouldNotRetrieveTranscript and its subclasses), and the records
// their signatures use.
#pragma once

#include "sublimo/_api.hpp"
#include "sublimo/_errors.hpp"
#include "sublimo/_transcripts.hpp"
#include "sublimo/_types.hpp"
