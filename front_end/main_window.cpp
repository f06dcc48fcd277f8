#include "front_end/main_window.hpp"
