#include "front_end/srt_writer.hpp"
