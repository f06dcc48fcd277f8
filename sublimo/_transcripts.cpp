#include "sublimo/_transcripts.hpp"
