#include "sublimo/_regex.hpp"
