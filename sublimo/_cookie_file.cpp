#include "sublimo/_cookie_file.hpp"
