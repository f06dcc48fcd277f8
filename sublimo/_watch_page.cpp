#include "sublimo/_watch_page.hpp"
