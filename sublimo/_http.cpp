#include "sublimo/_http.hpp"
