#include "sublimo/_api.hpp"
