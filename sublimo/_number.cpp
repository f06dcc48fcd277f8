#include "sublimo/_number.hpp"
