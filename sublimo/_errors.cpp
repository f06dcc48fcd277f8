#include "sublimo/_errors.hpp"
