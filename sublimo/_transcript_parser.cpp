#include "sublimo/_transcript_parser.hpp"
