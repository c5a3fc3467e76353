// Rings written as lists of corners in the polygon tests.
#pragma once

#include <initializer_list>

#include "polygon/shape.h"

inline Ring ring(std::initializer_list<LonLat> points) { return Ring{points}; }
