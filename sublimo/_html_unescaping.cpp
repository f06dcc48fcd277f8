#include "sublimo/_html_unescaping.hpp"
